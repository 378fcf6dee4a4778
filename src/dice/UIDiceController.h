// UIDiceController: the dice table of the dice scene. It throws every die from a throw marker
// drawn at random towards the middle of the table, and collects the face each die reports, once
// per die and throw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/XcSingleton.h"
#include "platform/Object.h"

namespace platform {
class GameObject;
}

namespace anvil {

class DiceObject;

class UIDiceController : public MonoSingletonBase<UIDiceController> {
public:
    static constexpr int32_t kThrowForceMin = 13;
    static constexpr int32_t kThrowForceMax = 16;

    // Throw markers; at least as many as dice.
    std::vector<platform::GameObject*> positionList;
    std::vector<DiceObject*> diceObjectList;

    // Starts a throw of every die; what the last throw recorded is forgotten.
    void Roll();
    // A die's report: counted once per die of this table and throw; others are ignored.
    void SetResult(DiceObject* die, const std::string& diceType, int32_t roll);
    // Every die has reported.
    bool IsEndResult() const { return m_resultList.size() >= diceObjectList.size(); }
    // The sum of the reported faces (0 before any report).
    int32_t GetTotalCount() const;
    const std::vector<int32_t>& resultList() const { return m_resultList; }

    // Listens to the reports of every die of diceObjectList.
    void Start() override;

private:
    std::vector<int32_t> m_resultList;
    std::vector<DiceObject*> m_resultCheck;
};

}  // namespace anvil
