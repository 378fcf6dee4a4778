// RecordTable: the common shape of a keyed table: records in a map ordered by their 32-bit
// `index`, read from a resource or from keyed sheet rows, written back in key order. The first
// record with a key wins; later ones are logged and dropped.
//
// A record type R provides `int32_t index` and its field list (tables/RecordFields.h), from which
// its resource form, its sheet row and its columns come. The table Derived names itself with
// `static constexpr const char* kClassName` and takes the constructors with
// `using RecordTable::RecordTable;`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/BinaryIO.h"
#include "base/DezovurUtil.h"
#include "platform/Log.h"
#include "tables/Converter.h"
#include "tables/RecordFields.h"

namespace anvil {

// Called before each sheet row is turned into a record, with the row's position (the authoring
// tool uses it to tie log lines to sheet lines).
using RowHook = std::function<void(size_t rowIndex)>;

// A table in its sheet form: the column names and one keyed row per record, in write order.
struct Sheet {
    std::vector<std::string> columns;
    std::vector<Row> rows;
};

// The resource file of a table, whatever its layout: Derived provides ReadDataDelegate and
// WriteDataDelegate.
template <class Derived>
class TableFile {
public:
    bool WriteTable(const std::string& name) const {
        return DezovurUtil::WriteResFile(name, [this](BinaryWriter& w) { self().WriteDataDelegate(w); });
    }
    bool WriteTable(const std::filesystem::path& folder, const std::string& name) const {
        return DezovurUtil::WriteResFile(folder, name,
                                         [this](BinaryWriter& w) { self().WriteDataDelegate(w); });
    }

protected:
    void ReadResource(const std::string& name) {
        DezovurUtil::ReadResFile(name, [this](BinaryReader& r) { self().ReadDataDelegate(r); });
    }

private:
    const Derived& self() const { return static_cast<const Derived&>(*this); }
    Derived& self() { return static_cast<Derived&>(*this); }
};

template <class Derived, class Record>
class RecordTable : public TableFile<Derived> {
public:
    using RecordList = std::map<int32_t, Record>;

    RecordTable() = default;
    explicit RecordTable(const std::string& name) { this->ReadResource(name); }
    explicit RecordTable(const std::vector<Row>& rows, const RowHook& onRow = {}) { ReadRows(rows, onRow); }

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
            Record record = fields::Read<Record>(reader);
            const int32_t key = record.index;
            if (!m_recordList.try_emplace(key, std::move(record)).second)
                platform::Log::Error(std::string(Derived::kClassName) +
                                     "::ReadDataDelegate()[ exist key : " + std::to_string(key));
        }
    }

    void WriteDataDelegate(BinaryWriter& writer) const {
        writer.WriteInt32(static_cast<int32_t>(m_recordList.size()));
        for (const auto& [key, record] : m_recordList) fields::Write(record, writer);
    }

    static const std::vector<std::string>& Columns() { return fields::Columns<Record>(); }
    Sheet ToSheet() const {
        Sheet sheet{Columns(), {}};
        sheet.rows.reserve(m_recordList.size());
        for (const auto& [key, record] : m_recordList) sheet.rows.push_back(fields::ToRow(record));
        return sheet;
    }

protected:
    void ReadRows(const std::vector<Row>& rows, const RowHook& onRow) {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (onRow) onRow(i);
            Record record = fields::FromRow<Record>(rows[i]);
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
