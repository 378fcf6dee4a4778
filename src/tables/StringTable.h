// StringTable: every text the player sees, by number, in Korean, Japanese and English. Texts and the
// money format follow the player's stored language choice once one is made, the device language before.
#pragma once

#include <cstdint>
#include <string>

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

    // A text row needs its number and all three languages: a missing column or an index that is
    // not a number throws TableRowError.
    static constexpr bool kColumnsRequired = true;
    static void Fields(auto& r, auto&& v) {
        v("index", r.index);
        v("kor_text", r.strText_kor);
        v("jap_text", r.strText_jap);
        v("eng_text", r.strText_eng);
    }

    // The text in `language` (CHA has no column: English). No fallback when empty.
    const std::string& strText(eSTRING_TYPE language) const;
};

class StringTable : public RecordTable<StringTable, StringRecord> {
public:
    static constexpr const char* kClassName = "StringTable";

    // From rows the stored choice is not read: it stays KOR.
    using RecordTable::RecordTable;
    // Reads the resource, then the stored language choice.
    explicit StringTable(const std::string& name);

    // The text of `index` in getLanguage(), or the not-found text itself (nothing is logged).
    std::string GetText(int32_t index) const;

    // The language in effect: the choice once one is made (stored, or set in this run), else the
    // device language (Japanese, Korean, anything else English), read anew at every call.
    eSTRING_TYPE getLanguage() const;
    bool hasChoice() const { return m_hasChoice; }

    eSTRING_TYPE getStringType() const { return m_stringType; }
    // Makes `type` the choice in effect (not stored).
    void SetStringType(eSTRING_TYPE type);
    // A choice counts only once stored: an absent "stringType" leaves the device language in effect.
    void LoadStringType();
    // Stores the choice and flushes the preference store at once.
    void SaveStringType() const;

private:
    // The device draws the texts in the language in effect (its faces and line breaks).
    void TellDevice() const;

    eSTRING_TYPE m_stringType = eSTRING_TYPE::KOR;
    bool m_hasChoice = false;
};

}  // namespace anvil
