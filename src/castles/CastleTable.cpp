// Castle records.
#include "castles/CastleTable.h"

#include "tables/StringTable.h"
#include "tables/Tables.h"

namespace anvil {

CastleRecord::CastleRecord(BinaryReader& reader)
    : index(reader.ReadInt32()),
      nameIdx(reader.ReadInt32()),
      destIdx(reader.ReadInt32()),
      icon(reader.ReadString()),
      rewardCost(reader.ReadInt64()),
      rewardCost_level(reader.ReadInt64()),
      needGold(reader.ReadInt64()),
      needGold_level(reader.ReadInt64()) {}

CastleRecord::CastleRecord(const Row& row) {
    Converter::Convert(index, row, "index");
    Converter::Convert(nameIdx, row, "nameIdx");
    Converter::Convert(destIdx, row, "destIdx");
    Converter::Convert(icon, row, "icon");
    Converter::Convert(rewardCost, row, "rewardCost");
    Converter::Convert(rewardCost_level, row, "rewardCost_level");
    Converter::Convert(needGold, row, "needGold");
    Converter::Convert(needGold_level, row, "needGold_level");
}

void CastleRecord::Write(BinaryWriter& writer) const {
    writer.WriteInt32(index);
    writer.WriteInt32(nameIdx);
    writer.WriteInt32(destIdx);
    writer.WriteString(icon);
    writer.WriteInt64(rewardCost);
    writer.WriteInt64(rewardCost_level);
    writer.WriteInt64(needGold);
    writer.WriteInt64(needGold_level);
}

Row CastleRecord::ToRow() const {
    return {
        {"index", convert::ToText(index)},           {"nameIdx", convert::ToText(nameIdx)},
        {"destIdx", convert::ToText(destIdx)},       {"icon", icon},
        {"rewardCost", convert::ToText(rewardCost)}, {"rewardCost_level", convert::ToText(rewardCost_level)},
        {"needGold", convert::ToText(needGold)},     {"needGold_level", convert::ToText(needGold_level)}};
}

const std::vector<std::string>& CastleRecord::Columns() {
    static const std::vector<std::string> c = {"index",    "nameIdx",       "destIdx",
                                               "icon",     "rewardCost",    "rewardCost_level",
                                               "needGold", "needGold_level"};
    return c;
}

std::string CastleRecord::getName() const {
    return Tables::Get<StringTable>().GetText(nameIdx);
}
std::string CastleRecord::getDest() const {
    return Tables::Get<StringTable>().GetText(destIdx);
}

}  // namespace anvil
