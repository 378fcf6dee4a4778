// Event records.
#include "events/EventTable.h"

#include "tables/StringTable.h"
#include "tables/Tables.h"

namespace anvil {

EventRecord::EventRecord(BinaryReader& reader)
    : index(reader.ReadInt32()),
      nameIdx(reader.ReadInt32()),
      destIdx(reader.ReadInt32()),
      icon(reader.ReadString()),
      successRate(reader.ReadInt32()),
      needCost(reader.ReadInt64()),
      rewardCost(reader.ReadInt64()),
      exp(reader.ReadInt32()),
      misstionTime(reader.ReadInt32()),
      successDest(reader.ReadInt32()),
      failedDest(reader.ReadInt32()),
      rewardCost_type(static_cast<eBUY_TYPE>(reader.ReadInt32())) {}

EventRecord::EventRecord(const Row& row) {
    Converter::Convert(index, row, "index");
    Converter::Convert(nameIdx, row, "nameIdx");
    Converter::Convert(destIdx, row, "destIdx");
    Converter::Convert(icon, row, "icon");
    Converter::Convert(successRate, row, "successRate");
    Converter::Convert(needCost, row, "needCost");
    Converter::Convert(rewardCost, row, "rewardCost");
    Converter::Convert(exp, row, "exp");
    Converter::Convert(misstionTime, row, "misstionTime");
    Converter::Convert(successDest, row, "successDest");
    Converter::Convert(failedDest, row, "failedDest");
    Converter::Convert(rewardCost_type, row, "rewardCost_type");
}

void EventRecord::Write(BinaryWriter& writer) const {
    writer.WriteInt32(index);
    writer.WriteInt32(nameIdx);
    writer.WriteInt32(destIdx);
    writer.WriteString(icon);
    writer.WriteInt32(successRate);
    writer.WriteInt64(needCost);
    writer.WriteInt64(rewardCost);
    writer.WriteInt32(exp);
    writer.WriteInt32(misstionTime);
    writer.WriteInt32(successDest);
    writer.WriteInt32(failedDest);
    writer.WriteInt32(static_cast<int32_t>(rewardCost_type));
}

Row EventRecord::ToRow() const {
    return {{"index", convert::ToText(index)},
            {"nameIdx", convert::ToText(nameIdx)},
            {"destIdx", convert::ToText(destIdx)},
            {"icon", icon},
            {"successRate", convert::ToText(successRate)},
            {"needCost", convert::ToText(needCost)},
            {"rewardCost", convert::ToText(rewardCost)},
            {"exp", convert::ToText(exp)},
            {"misstionTime", convert::ToText(misstionTime)},
            {"successDest", convert::ToText(successDest)},
            {"failedDest", convert::ToText(failedDest)},
            {"rewardCost_type", convert::ToText(rewardCost_type)}};
}

const std::vector<std::string>& EventRecord::Columns() {
    static const std::vector<std::string> c = {
        "index",      "nameIdx", "destIdx",      "icon",        "successRate", "needCost",
        "rewardCost", "exp",     "misstionTime", "successDest", "failedDest",  "rewardCost_type"};
    return c;
}

std::string EventRecord::getName() const {
    return Tables::Get<StringTable>().GetText(nameIdx);
}
std::string EventRecord::getDest() const {
    return Tables::Get<StringTable>().GetText(destIdx);
}
std::string EventRecord::getSuccessDest() const {
    return Tables::Get<StringTable>().GetText(successDest);
}
std::string EventRecord::getFailedDest() const {
    return Tables::Get<StringTable>().GetText(failedDest);
}

}  // namespace anvil
