// StringTable: every text the player sees, by number, in Korean, Japanese and English. The text
// shown follows the device language; the stored language choice only decides how money is written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tables/RecordTable.h"

namespace anvil {

// The stored language choice ("stringType"). CHA has no text column and no screen.
enum class eSTRING_TYPE : int32_t { KOR = 0, JAP = 1, ENG = 2, CHA = 3 };

class StringRecord {
public:
    int32_t index = 0;
    std::string strText_kor;
    std::string strText_jap;
    std::string strText_eng;

    StringRecord() = default;
    explicit StringRecord(BinaryReader& reader);
    // Reads its columns directly: a missing column or an index that is not a number throws
    // TableRowError.
    explicit StringRecord(const Row& row);
    void Write(BinaryWriter& writer) const;
    Row ToRow() const;
    static const std::vector<std::string>& Columns();

    // The text in the device language: Japanese, Korean, else English. No fallback when empty.
    const std::string& strText() const;
};

class StringTable : public RecordTable<StringTable, StringRecord> {
public:
    static constexpr const char* kClassName = "StringTable";

    StringTable() = default;
    // Reads the resource, then the stored language choice.
    explicit StringTable(const std::string& name);
    // The stored choice is not read: it stays KOR.
    explicit StringTable(const std::vector<Row>& rows, const RowHook& onRow = {});

    // The text of `index`, or the not-found text itself (nothing is logged).
    std::string GetText(int32_t index) const;

    eSTRING_TYPE getStringType() const { return m_stringType; }
    void SetStringType(eSTRING_TYPE type) { m_stringType = type; }
    void LoadStringType();
    // Stores the choice and flushes the preference store at once.
    void SaveStringType() const;

private:
    eSTRING_TYPE m_stringType = eSTRING_TYPE::KOR;
};

}  // namespace anvil
