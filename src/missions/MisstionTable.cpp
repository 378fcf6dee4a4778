// Mission rows, grouped by type.
#include "missions/MisstionTable.h"

#include "tables/ItemTable.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"

namespace anvil {

// Keeps the mission rows in one list per type and finds the row that stands for a player's level.
// Rows arrive from sheet rows or a binary reader, and both ways append to the list of the row's
// own type. The lookups rely on the length of that list as well as on the level, so a missing or
// doubled row shifts where a ladder ends.
std::string MisstionRecord::getDest() const { return Tables::Get<StringTable>().GetText(destIdx); }

const ItemRecord* MisstionRecord::getRewardItemRecord() const {
    int32_t item = 0;
    switch (type) {
        case eMISSTION_TYPE::shiledItem_reward: item = 1000; break;
        case eMISSTION_TYPE::speedStrItem_reward: item = 1001; break;
        case eMISSTION_TYPE::strRateUpItem_reward: item = 1004; break;
        default: break;
    }
    return Tables::Get<ItemTable>().GetRecord(item);
}

MisstionTable::MisstionTable(const std::string& name) { ReadResource(name); }

MisstionTable::MisstionTable(const std::vector<Row>& rows, const RowHook& onRow) {
    for (size_t i = 0; i < rows.size(); ++i) {
        // The hook hears the index before the row is converted, so it already knows which row is
        // at hand if the conversion fails.
        if (onRow) onRow(i);
        const MisstionRecord record = fields::FromRow<MisstionRecord>(rows[i]);
        m_recordList[record.type].push_back(record);
    }
}

const MisstionRecord* MisstionTable::GetRecord(eMISSTION_TYPE type, int32_t level) const {
    auto it = m_recordList.find(type);
    if (it == m_recordList.end()) {  // a type's list is never empty
        platform::Log::Error("MisstionTable::GetRecord()[ not find : " + convert::ToText(type));
        return nullptr;
    }
    const std::vector<MisstionRecord>& list = it->second;
    // Taken by position, so a finished ladder still yields its last row: with 5 rows, levels 5 and
    // 6 both return the fifth. The signed cast keeps a negative level from comparing as a huge
    // number.
    if (level >= static_cast<int64_t>(list.size())) return &list.back();
    for (const MisstionRecord& r : list)
        if (r.level == level) return &r;
    return nullptr;
}

bool MisstionTable::IsMaxLevel(eMISSTION_TYPE type, int32_t level) const {
    auto it = m_recordList.find(type);
    // A level equal to the row count is still open: with 5 rows, level 5 gives false and level 6
    // true.
    return it != m_recordList.end() && static_cast<int64_t>(it->second.size()) < level;
}

void MisstionTable::ReadDataDelegate(BinaryReader& reader) {
    const int32_t groups = reader.ReadInt32();
    for (int32_t g = 0; g < groups; ++g) {
        const int32_t count = reader.ReadInt32();
        for (int32_t i = 0; i < count; ++i) {
            const MisstionRecord record = fields::Read<MisstionRecord>(reader);
            m_recordList[record.type].push_back(record);
        }
    }
}

void MisstionTable::WriteDataDelegate(BinaryWriter& writer) const {
    writer.WriteInt32(static_cast<int32_t>(m_recordList.size()));
    for (const auto& [type, list] : m_recordList) {
        writer.WriteInt32(static_cast<int32_t>(list.size()));
        for (const MisstionRecord& r : list) fields::Write(r, writer);
    }
}

Sheet MisstionTable::ToSheet() const {
    Sheet sheet{Columns(), {}};
    for (const auto& [type, list] : m_recordList)
        for (const MisstionRecord& r : list) sheet.rows.push_back(fields::ToRow(r));
    return sheet;
}

}  // namespace anvil
