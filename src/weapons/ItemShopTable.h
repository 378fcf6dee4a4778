// ItemShopTable: the item shop's rows, each an item for sale and the best grade that unlocks it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tables/RecordTable.h"

namespace anvil {

class ItemRecord;

class ItemShopRecord {
public:
    int32_t index = 0;  // rows are listed in ascending key order
    int32_t itemIdx = 0;
    int32_t limitStrengthenGrade = 0;  // listed once the best grade is at least this

    ItemShopRecord() = default;
    explicit ItemShopRecord(BinaryReader& reader);
    explicit ItemShopRecord(const Row& row);
    void Write(BinaryWriter& writer) const;
    Row ToRow() const;
    static const std::vector<std::string>& Columns();

    // The item sold, or nothing (logged by the item table).
    const ItemRecord* getItem() const;
};

class ItemShopTable : public RecordTable<ItemShopTable, ItemShopRecord> {
public:
    static constexpr const char* kClassName = "ItemShopTable";

    ItemShopTable() = default;
    explicit ItemShopTable(const std::string& name) { ReadResource(name); }
    explicit ItemShopTable(const std::vector<Row>& rows, const RowHook& onRow = {}) { ReadRows(rows, onRow); }
};

}  // namespace anvil
