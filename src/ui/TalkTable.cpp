// Dialogue lines.
#include "ui/TalkTable.h"

#include "tables/StringTable.h"
#include "tables/Tables.h"

namespace anvil {

TalkRecord::TalkRecord(BinaryReader& reader)
    : groupIndex(reader.ReadInt32()),
      index(reader.ReadInt32()),
      destIdx(reader.ReadInt32()),
      aniName(reader.ReadString()),
      aniLoop(reader.ReadBool()) {}

TalkRecord::TalkRecord(const Row& row) {
    Converter::Convert(groupIndex, row, "groupIndex");
    Converter::Convert(index, row, "index");
    Converter::Convert(destIdx, row, "destIdx");
    Converter::Convert(aniName, row, "aniName");
    Converter::Convert(aniLoop, row, "aniLoop");
}

void TalkRecord::Write(BinaryWriter& writer) const {
    writer.WriteInt32(groupIndex);
    writer.WriteInt32(index);
    writer.WriteInt32(destIdx);
    writer.WriteString(aniName);
    writer.WriteBool(aniLoop);
}

Row TalkRecord::ToRow() const {
    return {{"groupIndex", convert::ToText(groupIndex)},
            {"index", convert::ToText(index)},
            {"destIdx", convert::ToText(destIdx)},
            {"aniName", aniName},
            {"aniLoop", convert::ToText(aniLoop)}};
}

const std::vector<std::string>& TalkRecord::Columns() {
    static const std::vector<std::string> c = {"groupIndex", "index", "destIdx", "aniName", "aniLoop"};
    return c;
}

std::string TalkRecord::getDest() const {
    return Tables::Get<StringTable>().GetText(destIdx);
}

TalkTable::TalkTable(const std::string& name) {
    DezovurUtil::ReadResFile(name, [this](BinaryReader& r) { ReadDataDelegate(r); });
}

TalkTable::TalkTable(const std::vector<Row>& rows, const RowHook& onRow) {
    for (size_t i = 0; i < rows.size(); ++i) {
        if (onRow) onRow(i);
        Add(TalkRecord(rows[i]), "TalkTable::TalkTable()[ exist index: ");
    }
}

void TalkTable::Add(TalkRecord record, const char* where) {
    Group& group = m_recordList[record.groupIndex];
    const int32_t index = record.index;
    if (group.try_emplace(index, std::move(record)).second)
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
        Add(TalkRecord(reader), "TalkTable::ReadDataDelegate()[ exist index: ");
}

void TalkTable::WriteDataDelegate(BinaryWriter& writer) const {
    writer.WriteInt32(static_cast<int32_t>(m_count));
    for (const auto& [groupIndex, group] : m_recordList)
        for (const auto& [index, record] : group) record.Write(writer);
}

bool TalkTable::WriteTable(const std::string& name) const {
    return DezovurUtil::WriteResFile(name, [this](BinaryWriter& w) { WriteDataDelegate(w); });
}

bool TalkTable::WriteTable(const std::filesystem::path& folder, const std::string& name) const {
    return DezovurUtil::WriteResFile(folder, name, [this](BinaryWriter& w) { WriteDataDelegate(w); });
}

Sheet TalkTable::ToSheet() const {
    Sheet sheet{Columns(), {}};
    sheet.rows.reserve(m_count);
    for (const auto& [groupIndex, group] : m_recordList)
        for (const auto& [index, record] : group) sheet.rows.push_back(record.ToRow());
    return sheet;
}

}  // namespace anvil
