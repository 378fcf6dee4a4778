// Dialogue lines.
#include "ui/TalkTable.h"

#include "tables/StringTable.h"
#include "tables/Tables.h"

namespace anvil {

// Dialogue lines come from binary data or from sheet rows, and both ways end in Add, which files a
// record under its group and then its line number. The nested ordered maps give the binary and
// sheet output the same order, whatever order the lines came in.
std::string TalkRecord::getDest() const { return Tables::Get<StringTable>().GetText(destIdx); }

TalkTable::TalkTable(const std::string& name) { ReadResource(name); }

TalkTable::TalkTable(const std::vector<Row>& rows, const RowHook& onRow) {
    for (size_t i = 0; i < rows.size(); ++i) {
        // The hook gets the row's position, counted from 0, before the row is converted.
        if (onRow) onRow(i);
        Add(fields::FromRow<TalkRecord>(rows[i]), "TalkTable::TalkTable()[ exist index: ");
    }
}

void TalkTable::Add(const TalkRecord& record, const char* where) {
    Group& group = m_recordList[record.groupIndex];
    const int32_t index = record.index;
    if (group.try_emplace(index, record).second)
        ++m_count;
    else
        platform::Log::Error(where + std::to_string(index));
}

const TalkTable::Group* TalkTable::GetRecord(int32_t groupIdx) const {
    auto it = m_recordList.find(groupIdx);
    if (it != m_recordList.end()) return &it->second;
    platform::Log::Error("TalkTable::GetRecord()[ not find : " + std::to_string(groupIdx));
    return nullptr;
}

void TalkTable::ReadDataDelegate(BinaryReader& reader) {
    const int32_t count = reader.ReadInt32();
    for (int32_t i = 0; i < count; ++i)
        Add(fields::Read<TalkRecord>(reader), "TalkTable::ReadDataDelegate()[ exist index: ");
}

void TalkTable::WriteDataDelegate(BinaryWriter& writer) const {
    // Must equal the number of records written below, since ReadDataDelegate reads exactly that
    // many. Add keeps it so by counting stored lines only.
    writer.WriteInt32(static_cast<int32_t>(m_count));
    for (const auto& [groupIndex, group] : m_recordList)
        for (const auto& [index, record] : group) fields::Write(record, writer);
}

Sheet TalkTable::ToSheet() const {
    Sheet sheet{Columns(), {}};
    sheet.rows.reserve(m_count);
    for (const auto& [groupIndex, group] : m_recordList)
        for (const auto& [index, record] : group) sheet.rows.push_back(fields::ToRow(record));
    return sheet;
}

}  // namespace anvil
