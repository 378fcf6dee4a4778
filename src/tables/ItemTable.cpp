// Item records.
#include "tables/ItemTable.h"

#include "tables/StringTable.h"
#include "tables/Tables.h"

namespace anvil {

namespace {

template <class Sub>
int32_t SubTypeFrom(const Row& row) {
    Sub sub{};
    Converter::Convert(sub, row, "subType");
    return static_cast<int32_t>(sub);
}

template <class Sub>
std::string SubTypeText(int32_t subType) {
    return convert::ToText(static_cast<Sub>(subType));
}

}  // namespace

ItemRecord::ItemRecord(BinaryReader& reader)
    : index(reader.ReadInt32()),
      nameIdx(reader.ReadInt32()),
      destIdx(reader.ReadInt32()),
      type(static_cast<eITEM_TYPE>(reader.ReadInt32())),
      subType(reader.ReadInt32()),
      path(reader.ReadString()),
      icon(reader.ReadString()),
      buy_type(static_cast<eBUY_TYPE>(reader.ReadInt32())),
      buyCost(reader.ReadInt64()),
      buyCount(reader.ReadInt32()),
      successRate(reader.ReadInt32()) {}

ItemRecord::ItemRecord(const Row& row) {
    Converter::Convert(index, row, "index");
    Converter::Convert(nameIdx, row, "nameIdx");
    Converter::Convert(destIdx, row, "destIdx");
    Converter::Convert(type, row, "type");
    switch (type) {
        case eITEM_TYPE::weapon:
            subType = SubTypeFrom<eWEAPON>(row);
            break;
        case eITEM_TYPE::use:
            subType = SubTypeFrom<eUSE>(row);
            break;
        case eITEM_TYPE::active:
            subType = SubTypeFrom<eACTIVE>(row);
            break;
        default:
            break;
    }
    Converter::Convert(path, row, "path");
    Converter::Convert(icon, row, "icon");
    Converter::Convert(buy_type, row, "buy_type");
    Converter::Convert(buyCost, row, "buyCost");
    Converter::Convert(buyCount, row, "buyCount");
    Converter::Convert(successRate, row, "successRate");
}

void ItemRecord::Write(BinaryWriter& writer) const {
    writer.WriteInt32(index);
    writer.WriteInt32(nameIdx);
    writer.WriteInt32(destIdx);
    writer.WriteInt32(static_cast<int32_t>(type));
    writer.WriteInt32(subType);
    writer.WriteString(path);
    writer.WriteString(icon);
    writer.WriteInt32(static_cast<int32_t>(buy_type));
    writer.WriteInt64(buyCost);
    writer.WriteInt32(buyCount);
    writer.WriteInt32(successRate);
}

Row ItemRecord::ToRow() const {
    std::string sub;
    switch (type) {
        case eITEM_TYPE::weapon:
            sub = SubTypeText<eWEAPON>(subType);
            break;
        case eITEM_TYPE::use:
            sub = SubTypeText<eUSE>(subType);
            break;
        case eITEM_TYPE::active:
            sub = SubTypeText<eACTIVE>(subType);
            break;
        default:
            sub = convert::ToText(subType);
            break;
    }
    return {{"index", convert::ToText(index)},
            {"nameIdx", convert::ToText(nameIdx)},
            {"destIdx", convert::ToText(destIdx)},
            {"type", convert::ToText(type)},
            {"subType", sub},
            {"path", path},
            {"icon", icon},
            {"buy_type", convert::ToText(buy_type)},
            {"buyCost", convert::ToText(buyCost)},
            {"buyCount", convert::ToText(buyCount)},
            {"successRate", convert::ToText(successRate)}};
}

const std::vector<std::string>& ItemRecord::Columns() {
    static const std::vector<std::string> c = {"index",   "nameIdx",  "destIdx",    "type",
                                               "subType", "path",     "icon",       "buy_type",
                                               "buyCost", "buyCount", "successRate"};
    return c;
}

std::string ItemRecord::getName() const {
    return Tables::Get<StringTable>().GetText(nameIdx);
}
std::string ItemRecord::getDest() const {
    return Tables::Get<StringTable>().GetText(destIdx);
}

}  // namespace anvil
