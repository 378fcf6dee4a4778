// EventTable: the event slots: names, running time, cost, success chance and reward.
#pragma once

#include <cstdint>
#include <string>

#include "tables/ItemTable.h"
#include "tables/RecordTable.h"

namespace anvil {

class EventRecord {
public:
    int32_t index = 0;  // 1-based; slot s uses row s + 1
    int32_t nameIdx = 0;
    int32_t destIdx = 0;
    std::string icon;
    int32_t successRate = 0;  // percent
    int64_t needCost = 0;     // gold the purse must hold to start
    int64_t rewardCost = 0;
    int32_t exp = 0;
    int32_t misstionTime = 0;  // seconds
    int32_t successDest = 0;   // text; {0} receives the reward
    int32_t failedDest = 0;
    eBUY_TYPE rewardCost_type = eBUY_TYPE::gold;

    static void Fields(auto& r, auto&& v) {
        ANVIL_COLUMNS(v, r, index, nameIdx, destIdx, icon, successRate, needCost, rewardCost, exp,
                      misstionTime, successDest, failedDest, rewardCost_type);
    }

    std::string getName() const;
    std::string getDest() const;
    std::string getSuccessDest() const;
    std::string getFailedDest() const;
};

class EventTable : public RecordTable<EventTable, EventRecord> {
public:
    static constexpr const char* kClassName = "EventTable";

    using RecordTable::RecordTable;
};

}  // namespace anvil
