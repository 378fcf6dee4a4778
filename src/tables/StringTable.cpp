// Text records, the language rule and the stored language choice.
#include "tables/StringTable.h"

#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Prefs.h"

namespace anvil {

namespace {

constexpr const char* kStringTypeKey = "stringType";

const std::string& Column(const Row& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end()) throw TableRowError(std::string("no column \"") + key + "\"");
    return it->second;
}

}  // namespace

StringRecord::StringRecord(BinaryReader& reader)
    : index(reader.ReadInt32()),
      strText_kor(reader.ReadString()),
      strText_jap(reader.ReadString()),
      strText_eng(reader.ReadString()) {}

StringRecord::StringRecord(const Row& row) {
    const std::string& idx = Column(row, "index");
    auto n = convert::ParseInt32(idx);
    if (!n) throw TableRowError("index is not a 32-bit number: \"" + idx + "\"");
    index = *n;
    strText_kor = Column(row, "kor_text");
    strText_jap = Column(row, "jap_text");
    strText_eng = Column(row, "eng_text");
}

void StringRecord::Write(BinaryWriter& writer) const {
    writer.WriteInt32(index);
    writer.WriteString(strText_kor);
    writer.WriteString(strText_jap);
    writer.WriteString(strText_eng);
}

Row StringRecord::ToRow() const {
    return {{"index", convert::ToText(index)},
            {"kor_text", strText_kor},
            {"jap_text", strText_jap},
            {"eng_text", strText_eng}};
}

const std::vector<std::string>& StringRecord::Columns() {
    static const std::vector<std::string> c = {"index", "kor_text", "jap_text", "eng_text"};
    return c;
}

const std::string& StringRecord::strText() const {
    switch (platform::Engine::Current().device().language()) {
        case platform::SystemLanguage::Japanese:
            return strText_jap;
        case platform::SystemLanguage::Korean:
            return strText_kor;
        default:
            return strText_eng;
    }
}

StringTable::StringTable(const std::string& name) {
    ReadResource(name);
    LoadStringType();
}

StringTable::StringTable(const std::vector<Row>& rows, const RowHook& onRow) {
    ReadRows(rows, onRow);
}

std::string StringTable::GetText(int32_t index) const {
    auto it = m_recordList.find(index);
    if (it == m_recordList.end()) return "StringTable::GetText()[ not find  : " + std::to_string(index);
    return it->second.strText();
}

void StringTable::LoadStringType() {
    m_stringType = static_cast<eSTRING_TYPE>(platform::Engine::Current().prefs().GetInt(kStringTypeKey, 0));
}

void StringTable::SaveStringType() const {
    auto& prefs = platform::Engine::Current().prefs();
    prefs.SetInt(kStringTypeKey, static_cast<int>(m_stringType));
    prefs.Save();
}

}  // namespace anvil
