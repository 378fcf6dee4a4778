// MisstionTable: the mission ladders: for each mission type, its rows level by level (goal and
// reward), in sheet order. Grouped by type, so it has its own resource layout and lookups.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tables/RecordTable.h"

namespace anvil {

class ItemRecord;

enum class eMISSTION_TYPE : int32_t {
    strengthen_grade = 0,      // best strengthening grade (set)
    shiled_buy = 1,            // shields bought with gold (added)
    strengthen_make = 2,       // strengthening attempts (added)
    rank_show = 3,             // nothing raises it
    shiledItem_reward = 4,     // 1 once the best grade reaches 25
    speedStrItem_reward = 5,   // 1 once the best grade reaches 45
    strRateUpItem_reward = 6,  // 1 once the best grade reaches 65
};
enum class eMISSTION_REWARD : int32_t { cash = 0, gold = 1, item = 2 };

ANVIL_ENUM_INFO(eMISSTION_TYPE, "eMISSTION_TYPE", {"strengthen_grade", 0}, {"shiled_buy", 1},
                {"strengthen_make", 2}, {"rank_show", 3}, {"shiledItem_reward", 4},
                {"speedStrItem_reward", 5}, {"strRateUpItem_reward", 6});
ANVIL_ENUM_INFO(eMISSTION_REWARD, "eMISSTION_REWARD", {"cash", 0}, {"gold", 1}, {"item", 2});

class MisstionRecord {
public:
    eMISSTION_TYPE type = eMISSTION_TYPE::strengthen_grade;
    int32_t destIdx = 0;  // text with {0} = count reached, {1} = goal
    int32_t level = 0;    // from 1
    int32_t count = 0;    // goal
    eMISSTION_REWARD rewardType = eMISSTION_REWARD::cash;
    int32_t rewardCost = 0;  // cash, or number of items

    static void Fields(auto& r, auto&& v) {
        ANVIL_COLUMNS(v, r, type, destIdx, level, count, rewardType, rewardCost);
    }

    std::string getDest() const;
    // The fixed reward item of the row's type (1000, 1001, 1004); other types ask for item 0,
    // which does not exist.
    const ItemRecord* getRewardItemRecord() const;
};

class MisstionTable : public TableFile<MisstionTable> {
public:
    static constexpr const char* kClassName = "MisstionTable";
    using RecordList = std::map<eMISSTION_TYPE, std::vector<MisstionRecord>>;

    MisstionTable() = default;
    explicit MisstionTable(const std::string& name);
    // Each row joins the list of its own type, in row order.
    explicit MisstionTable(const std::vector<Row>& rows, const RowHook& onRow = {});

    const RecordList& getRecordList() const { return m_recordList; }
    // Nothing (logged) when the type has no rows; its last row when `level` is at least the
    // number of rows; else its first row of that level, or nothing.
    const MisstionRecord* GetRecord(eMISSTION_TYPE type, int32_t level) const;
    // Every level of the type has been claimed.
    bool IsMaxLevel(eMISSTION_TYPE type, int32_t level) const;

    // Group count; per group a row count and its rows. A row joins its own type's list
    // whatever group it came in.
    void ReadDataDelegate(BinaryReader& reader);
    // One group per type, in type order.
    void WriteDataDelegate(BinaryWriter& writer) const;

    static const std::vector<std::string>& Columns() { return fields::Columns<MisstionRecord>(); }
    Sheet ToSheet() const;

private:
    RecordList m_recordList;
};

}  // namespace anvil
