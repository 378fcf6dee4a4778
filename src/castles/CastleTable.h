// CastleTable: the fixed list of castles: names, icon, gold yield per second and prices.
#pragma once

#include <cstdint>
#include <string>

#include "tables/RecordTable.h"

namespace anvil {

class CastleRecord {
public:
    int32_t index = 0;  // 1-based; castle position p uses row p + 1
    int32_t nameIdx = 0;
    int32_t destIdx = 0;
    std::string icon;
    int64_t rewardCost = 0;        // gold per second at level 1
    int64_t rewardCost_level = 0;  // gold per second added by each level above 1
    int64_t needGold = 0;          // price of buying and of the first raise
    int64_t needGold_level = 0;    // price step of later raises

    static void Fields(auto& r, auto&& v) {
        ANVIL_COLUMNS(v, r, index, nameIdx, destIdx, icon, rewardCost, rewardCost_level, needGold,
                      needGold_level);
    }

    std::string getName() const;
    std::string getDest() const;
};

class CastleTable : public RecordTable<CastleTable, CastleRecord> {
public:
    static constexpr const char* kClassName = "CastleTable";

    using RecordTable::RecordTable;
};

}  // namespace anvil
