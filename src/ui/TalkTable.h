// TalkTable: the dialogue lines, grouped by conversation and ordered by line number.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tables/RecordTable.h"

namespace anvil {

class TalkRecord {
public:
    int32_t groupIndex = 0;  // conversation
    int32_t index = 0;       // line within it, played from 1 up
    int32_t destIdx = 0;     // text of the line
    std::string aniName;     // character animation; one character or less is none
    bool aniLoop = false;

    static void Fields(auto& r, auto&& v) {
        ANVIL_COLUMNS(v, r, groupIndex, index, destIdx, aniName, aniLoop);
    }

    std::string getDest() const;
};

class TalkTable : public TableFile<TalkTable> {
public:
    static constexpr const char* kClassName = "TalkTable";
    using Group = std::map<int32_t, TalkRecord>;
    using RecordList = std::map<int32_t, Group>;

    TalkTable() = default;
    explicit TalkTable(const std::string& name);
    explicit TalkTable(const std::vector<Row>& rows, const RowHook& onRow = {});

    const RecordList& getRecordList() const { return m_recordList; }
    // The group's lines by number, or nothing (logged).
    const Group* GetRecord(int32_t groupIdx) const;

    // Count of all lines, then the lines; a line number already in its group is dropped.
    void ReadDataDelegate(BinaryReader& reader);
    // Group by group, each in line order.
    void WriteDataDelegate(BinaryWriter& writer) const;

    static const std::vector<std::string>& Columns() { return fields::Columns<TalkRecord>(); }
    Sheet ToSheet() const;

private:
    RecordList m_recordList;
    size_t m_count = 0;

    void Add(const TalkRecord& record, const char* where);
};

}  // namespace anvil
