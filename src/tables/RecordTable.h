// RecordTable: the common shape of a keyed table: records in a map ordered by their 32-bit
// `index`, read from a resource or from keyed sheet rows, written back in key order. The first
// record with a key wins; later ones are logged and dropped.
//
// A record type R provides: `int32_t index`; R(BinaryReader&); R(const Row&); Write(BinaryWriter&);
// ToRow() (its sheet row) and static Columns() (its sheet's column names, in order).
// The table Derived names itself with `static constexpr const char* kClassName`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/BinaryIO.h"
#include "platform/Log.h"
#include "tables/Converter.h"
#include "core/DezovurUtil.h"

namespace anvil {

// Called before each sheet row is turned into a record, with the row's position (the authoring
// tool uses it to tie log lines to sheet lines).
using RowHook = std::function<void(size_t rowIndex)>;

// A sheet row that cannot become a record at all (the text table's row form). It ends the
// building of that table; TableMgr::Load catches it.
class TableRowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A table in its sheet form: the column names and one keyed row per record, in write order.
struct Sheet {
    std::vector<std::string> columns;
    std::vector<Row> rows;
};

template <class Derived, class Record>
class RecordTable {
public:
    using RecordList = std::map<int32_t, Record>;

    const RecordList& getRecordList() const { return m_recordList; }

    // The record, or nothing with the table's not-found line.
    const Record* GetRecord(int32_t key) const {
        auto it = m_recordList.find(key);
        if (it != m_recordList.end()) return &it->second;
        platform::Log::Error(std::string(Derived::kClassName) +
                             "::GetRecord()[ not find : " + std::to_string(key));
        return nullptr;
    }

    // Count, then that many records; a count of 0 or less is an empty table.
    void ReadDataDelegate(BinaryReader& reader) {
        const int32_t count = reader.ReadInt32();
        for (int32_t i = 0; i < count; ++i) {
            Record record(reader);
            const int32_t key = record.index;
            if (!m_recordList.try_emplace(key, std::move(record)).second)
                platform::Log::Error(std::string(Derived::kClassName) +
                                     "::ReadDataDelegate()[ exist key : " + std::to_string(key));
        }
    }

    void WriteDataDelegate(BinaryWriter& writer) const {
        writer.WriteInt32(static_cast<int32_t>(m_recordList.size()));
        for (const auto& [key, record] : m_recordList) record.Write(writer);
    }

    bool WriteTable(const std::string& name) const {
        return DezovurUtil::WriteResFile(name, [this](BinaryWriter& w) { WriteDataDelegate(w); });
    }
    bool WriteTable(const std::filesystem::path& folder, const std::string& name) const {
        return DezovurUtil::WriteResFile(folder, name, [this](BinaryWriter& w) { WriteDataDelegate(w); });
    }

    static const std::vector<std::string>& Columns() { return Record::Columns(); }
    Sheet ToSheet() const {
        Sheet sheet{Record::Columns(), {}};
        sheet.rows.reserve(m_recordList.size());
        for (const auto& [key, record] : m_recordList) sheet.rows.push_back(record.ToRow());
        return sheet;
    }

protected:
    RecordTable() = default;

    void ReadResource(const std::string& name) {
        DezovurUtil::ReadResFile(name, [this](BinaryReader& r) { ReadDataDelegate(r); });
    }

    void ReadRows(const std::vector<Row>& rows, const RowHook& onRow) {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (onRow) onRow(i);
            Record record(rows[i]);
            const int32_t key = record.index;
            // Every table's row-duplicate text says StringTable: one message shared by all of them.
            if (!m_recordList.try_emplace(key, std::move(record)).second)
                platform::Log::Error(std::string(Derived::kClassName) +
                                     "::StringTable()[ exist key : " + std::to_string(key));
        }
    }

    RecordList m_recordList;
};

}  // namespace anvil
