// The dice table: throws and the collected faces.
#include "dice/UIDiceController.h"

#include <algorithm>

#include "dice/DiceObject.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "ui/Binding.h"

namespace anvil {

// Subscribes once to the dice present in diceObjectList at this moment, so the list has to be
// filled before Start runs. The weak call keeps a die from reporting into a controller that is
// gone.
void UIDiceController::Start() {
    for (DiceObject* die : diceObjectList)
        if (die) die->onResult.AddListener(WeakCall(this, &UIDiceController::SetResult));
}

void UIDiceController::Roll() {
    m_resultList.clear();
    m_resultCheck.clear();
    if (positionList.size() < diceObjectList.size()) {
        platform::Log::Error("UIDiceController::Roll()[ fewer throw positions than dice ]");
        return;
    }
    // Markers are drawn from a copy, so each die of a throw gets a marker of its own and
    // positionList stays whole for the next throw.
    std::vector<platform::GameObject*> free = positionList;
    const platform::Vec3 middle = gameObject()->WorldPosition();
    for (DiceObject* die : diceObjectList) {
        if (!die) continue;
        const int k = engine().random().Range(0, static_cast<int>(free.size()));
        platform::GameObject* marker = free[static_cast<size_t>(k)];
        free.erase(free.begin() + k);
        const platform::Vec3 at = marker->WorldPosition();
        die->gameObject()->SetWorldPosition(at);
        die->gameObject()->localRotation = marker->WorldRotation();
        platform::Vec3 dir = middle - at;
        const float length = dir.Length();
        // A marker exactly at the middle has no direction, and the guard avoids dividing by zero.
        // Otherwise an offset of (0, -1.4, 0) becomes (0, -1, 0).
        if (length > 0) dir = dir * (1 / length);
        die->Roll(at, dir, kThrowForceMin, kThrowForceMax);
    }
}

void UIDiceController::SetResult(DiceObject* die, const std::string&, int32_t roll) {
    if (std::find(diceObjectList.begin(), diceObjectList.end(), die) == diceObjectList.end()) return;
    // The first report of a die stands. A second one would lengthen m_resultList and make
    // IsEndResult true while another die is still rolling.
    if (std::find(m_resultCheck.begin(), m_resultCheck.end(), die) != m_resultCheck.end()) return;
    m_resultCheck.push_back(die);
    m_resultList.push_back(roll);
}

int32_t UIDiceController::GetTotalCount() const {
    int32_t total = 0;
    for (int32_t v : m_resultList) total += v;
    return total;
}

}  // namespace anvil
