// Item shop rows.
#include "weapons/ItemShopTable.h"

#include "tables/ItemTable.h"
#include "tables/Tables.h"

namespace anvil {

ItemShopRecord::ItemShopRecord(BinaryReader& reader)
    : index(reader.ReadInt32()), itemIdx(reader.ReadInt32()), limitStrengthenGrade(reader.ReadInt32()) {}

ItemShopRecord::ItemShopRecord(const Row& row) {
    Converter::Convert(index, row, "index");
    Converter::Convert(itemIdx, row, "itemIdx");
    Converter::Convert(limitStrengthenGrade, row, "limitStrengthenGrade");
}

void ItemShopRecord::Write(BinaryWriter& writer) const {
    writer.WriteInt32(index);
    writer.WriteInt32(itemIdx);
    writer.WriteInt32(limitStrengthenGrade);
}

Row ItemShopRecord::ToRow() const {
    return {{"index", convert::ToText(index)},
            {"itemIdx", convert::ToText(itemIdx)},
            {"limitStrengthenGrade", convert::ToText(limitStrengthenGrade)}};
}

const std::vector<std::string>& ItemShopRecord::Columns() {
    static const std::vector<std::string> c = {"index", "itemIdx", "limitStrengthenGrade"};
    return c;
}

const ItemRecord* ItemShopRecord::getItem() const {
    return Tables::Get<ItemTable>().GetRecord(itemIdx);
}

}  // namespace anvil
