// ItemShopTable: the item shop's rows, each an item for sale and the best grade that unlocks it.
#pragma once

#include <cstdint>

#include "tables/RecordTable.h"

namespace anvil {

class ItemRecord;

class ItemShopRecord {
public:
    int32_t index = 0;  // rows are listed in ascending key order
    int32_t itemIdx = 0;
    int32_t limitStrengthenGrade = 0;  // listed once the best grade is at least this

    static void Fields(auto& r, auto&& v) { ANVIL_COLUMNS(v, r, index, itemIdx, limitStrengthenGrade); }

    // The item sold, or nothing (logged by the item table).
    const ItemRecord* getItem() const;
};

class ItemShopTable : public RecordTable<ItemShopTable, ItemShopRecord> {
public:
    static constexpr const char* kClassName = "ItemShopTable";

    using RecordTable::RecordTable;
};

}  // namespace anvil
