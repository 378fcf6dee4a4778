// MisstionData and MisstionManagement: the player's progress on each mission ladder (the level
// now open and the counter), the counting calls of the other screens, and the claim of a reward.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "base/XcSingleton.h"
#include "core/InfoManagement.h"
#include "core/SaveKeys.h"
#include "missions/MisstionTable.h"

namespace anvil {

class MisstionData {
public:
    eMISSTION_TYPE type = eMISSTION_TYPE::strengthen_grade;
    int32_t level = 1;  // the level now open
    int32_t successCount = 0;

    // The table row of this type and level, or nothing.
    const MisstionRecord* getRecord() const;

    // Its save keys, each followed by the entry's number.
    static void Fields(auto& d, auto&& v) {
        v("type_", d.type);
        v("level_", d.level);
        v("successCount_", d.successCount);
    }
};

class MisstionManagement : public FieldManagement<MisstionManagement>,
                           public XcSingleton<MisstionManagement> {
public:
    MisstionManagement() { m_fileName = save::misstionData.key; }

    int32_t GetMisstionLevel(eMISSTION_TYPE type) const;
    // The entry, or nothing (logged) when the type was never counted.
    MisstionData* GetMisstion(eMISSTION_TYPE type);
    void SetSuccessCount(eMISSTION_TYPE type, int32_t n);
    void AddSuccessCount(eMISSTION_TYPE type, int32_t n);
    int32_t GetHaveScucCount(eMISSTION_TYPE type) const;
    // The counter (plus n) has reached the goal of the level now open.
    bool IsSuccessCount(eMISSTION_TYPE type) const;
    bool IsSuccessCount(eMISSTION_TYPE type, int32_t n) const;
    // Some counted type below its last level can be claimed (the claim alarm).
    bool IsExistSuuess() const;
    // The item-reward types count once when the best grade reaches 25, 45 and 65.
    void CheckItemMisstion(int32_t grade);

    enum class eCLAIM { paid, refused };
    // Pays the reward of the type's open level (cash, items, or gold), saves, tells the player
    // and opens the next level. Refused, with the level unchanged, when there is nothing to pay
    // or no room for the items.
    eCLAIM ClaimReward(eMISSTION_TYPE type);

    const std::map<eMISSTION_TYPE, MisstionData>& getDataList() const { return m_dataList; }

    // Only the file's entries remain.
    void ReadData() override;

    // "count" entries in type order; a type the file holds twice keeps its first entry.
    static void Fields(auto& m, auto&& v) {
        v.List(
            "count", MapValues{m.m_dataList}, [](int32_t) { return MisstionData{}; },
            [&m](const MisstionData& d) { m.Keep(d); });
    }

private:
    std::map<eMISSTION_TYPE, MisstionData> m_dataList;
    MisstionData& Entry(eMISSTION_TYPE type);
    void Keep(const MisstionData& read);
    static std::optional<int32_t> GoalOf(eMISSTION_TYPE type, int32_t level);
};

}  // namespace anvil
