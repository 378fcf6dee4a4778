// Mission rows, grouped by type.
#include "missions/MisstionTable.h"

#include "tables/ItemTable.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"

namespace anvil {

MisstionRecord::MisstionRecord(BinaryReader& reader)
    : type(static_cast<eMISSTION_TYPE>(reader.ReadInt32())),
      destIdx(reader.ReadInt32()),
      level(reader.ReadInt32()),
      count(reader.ReadInt32()),
      rewardType(static_cast<eMISSTION_REWARD>(reader.ReadInt32())),
      rewardCost(reader.ReadInt32()) {}

MisstionRecord::MisstionRecord(const Row& row) {
    Converter::Convert(type, row, "type");
    Converter::Convert(destIdx, row, "destIdx");
    Converter::Convert(level, row, "level");
    Converter::Convert(count, row, "count");
    Converter::Convert(rewardType, row, "rewardType");
    Converter::Convert(rewardCost, row, "rewardCost");
}

void MisstionRecord::Write(BinaryWriter& writer) const {
    writer.WriteInt32(static_cast<int32_t>(type));
    writer.WriteInt32(destIdx);
    writer.WriteInt32(level);
    writer.WriteInt32(count);
    writer.WriteInt32(static_cast<int32_t>(rewardType));
    writer.WriteInt32(rewardCost);
}

Row MisstionRecord::ToRow() const {
    return {{"type", convert::ToText(type)},
            {"destIdx", convert::ToText(destIdx)},
            {"level", convert::ToText(level)},
            {"count", convert::ToText(count)},
            {"rewardType", convert::ToText(rewardType)},
            {"rewardCost", convert::ToText(rewardCost)}};
}

const std::vector<std::string>& MisstionRecord::Columns() {
    static const std::vector<std::string> c = {"type",  "destIdx",    "level",
                                               "count", "rewardType", "rewardCost"};
    return c;
}

std::string MisstionRecord::getDest() const {
    return Tables::Get<StringTable>().GetText(destIdx);
}

const ItemRecord* MisstionRecord::getRewardItemRecord() const {
    int32_t item = 0;
    switch (type) {
        case eMISSTION_TYPE::shiledItem_reward:
            item = 1000;
            break;
        case eMISSTION_TYPE::speedStrItem_reward:
            item = 1001;
            break;
        case eMISSTION_TYPE::strRateUpItem_reward:
            item = 1004;
            break;
        default:
            break;
    }
    return Tables::Get<ItemTable>().GetRecord(item);
}

MisstionTable::MisstionTable(const std::string& name) {
    DezovurUtil::ReadResFile(name, [this](BinaryReader& r) { ReadDataDelegate(r); });
}

MisstionTable::MisstionTable(const std::vector<Row>& rows, const RowHook& onRow) {
    for (size_t i = 0; i < rows.size(); ++i) {
        if (onRow) onRow(i);
        MisstionRecord record(rows[i]);
        m_recordList[record.type].push_back(std::move(record));
    }
}

const MisstionRecord* MisstionTable::GetRecord(eMISSTION_TYPE type, int32_t level) const {
    auto it = m_recordList.find(type);
    if (it == m_recordList.end()) {  // a type's list is never empty
        platform::Log::Error("MisstionTable::GetRecord()[ not find : " + convert::ToText(type));
        return nullptr;
    }
    const std::vector<MisstionRecord>& list = it->second;
    if (level >= static_cast<int64_t>(list.size())) return &list.back();
    for (const MisstionRecord& r : list)
        if (r.level == level) return &r;
    return nullptr;
}

bool MisstionTable::IsMaxLevel(eMISSTION_TYPE type, int32_t level) const {
    auto it = m_recordList.find(type);
    return it != m_recordList.end() && static_cast<int64_t>(it->second.size()) < level;
}

void MisstionTable::ReadDataDelegate(BinaryReader& reader) {
    const int32_t groups = reader.ReadInt32();
    for (int32_t g = 0; g < groups; ++g) {
        const int32_t count = reader.ReadInt32();
        for (int32_t i = 0; i < count; ++i) {
            MisstionRecord record(reader);
            m_recordList[record.type].push_back(std::move(record));
        }
    }
}

void MisstionTable::WriteDataDelegate(BinaryWriter& writer) const {
    writer.WriteInt32(static_cast<int32_t>(m_recordList.size()));
    for (const auto& [type, list] : m_recordList) {
        writer.WriteInt32(static_cast<int32_t>(list.size()));
        for (const MisstionRecord& r : list) r.Write(writer);
    }
}

bool MisstionTable::WriteTable(const std::string& name) const {
    return DezovurUtil::WriteResFile(name, [this](BinaryWriter& w) { WriteDataDelegate(w); });
}

bool MisstionTable::WriteTable(const std::filesystem::path& folder, const std::string& name) const {
    return DezovurUtil::WriteResFile(folder, name, [this](BinaryWriter& w) { WriteDataDelegate(w); });
}

Sheet MisstionTable::ToSheet() const {
    Sheet sheet{Columns(), {}};
    for (const auto& [type, list] : m_recordList)
        for (const MisstionRecord& r : list) sheet.rows.push_back(r.ToRow());
    return sheet;
}

}  // namespace anvil
