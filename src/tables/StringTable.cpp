// Text records, the language rule and the stored language choice.
#include "tables/StringTable.h"

#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Prefs.h"

namespace anvil {

namespace {

constexpr const char* kStringTypeKey = "stringType";

}  // namespace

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
