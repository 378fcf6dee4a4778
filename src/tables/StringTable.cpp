// Text records, the language rule and the stored language choice.
#include "tables/StringTable.h"

#include <optional>

#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/Prefs.h"

namespace anvil {

namespace {

// Finds the text for a number in the language in effect and keeps the player's language choice.
// Loading or setting a choice also passes it to the device through TellDevice, while saving is a
// separate step.
constexpr const char* kStringTypeKey = "stringType";

}  // namespace

const std::string& StringRecord::strText(eSTRING_TYPE language) const {
    switch (language) {
        case eSTRING_TYPE::JAP: return strText_jap;
        case eSTRING_TYPE::KOR: return strText_kor;
        default: return strText_eng;
    }
}

StringTable::StringTable(const std::string& name) {
    ReadResource(name);
    LoadStringType();
}

std::string StringTable::GetText(int32_t index) const {
    auto it = m_recordList.find(index);
    if (it == m_recordList.end()) return "StringTable::GetText()[ not find  : " + std::to_string(index);
    return it->second.strText(getLanguage());
}

eSTRING_TYPE StringTable::getLanguage() const {
    if (m_hasChoice) return m_stringType;
    switch (platform::Engine::Current().device().language()) {
        case platform::SystemLanguage::Japanese: return eSTRING_TYPE::JAP;
        case platform::SystemLanguage::Korean: return eSTRING_TYPE::KOR;
        default: return eSTRING_TYPE::ENG;
    }
}

void StringTable::SetStringType(eSTRING_TYPE type) {
    m_stringType = type;
    // Without this flag a chosen KOR would look the same as the starting value, and getLanguage
    // would go on asking the device.
    m_hasChoice = true;
    TellDevice();
}

void StringTable::LoadStringType() {
    auto& prefs = platform::Engine::Current().prefs();
    m_hasChoice = prefs.HasKey(kStringTypeKey);
    // An absent key gives 0, which is KOR, but m_hasChoice is then false and the value is not
    // used. A stored 3 has no case of its own and reads as English.
    m_stringType = static_cast<eSTRING_TYPE>(prefs.GetInt(kStringTypeKey, 0));
    TellDevice();
}

void StringTable::TellDevice() const {
    // SetStringType may run without an engine; the choice then lives in the members alone.
    if (!platform::Engine::HasCurrent()) return;
    std::optional<platform::SystemLanguage> drawn;  // none: the device's own language
    if (m_hasChoice) {
        switch (m_stringType) {
            case eSTRING_TYPE::KOR: drawn = platform::SystemLanguage::Korean; break;
            case eSTRING_TYPE::JAP: drawn = platform::SystemLanguage::Japanese; break;
            default: drawn = platform::SystemLanguage::English; break;
        }
    }
    platform::Engine::Current().device().SetTextLanguage(drawn);
}

// Call it once a choice is made: m_stringType is written whatever m_hasChoice says, so an earlier
// call would store KOR as a choice for the next load.
void StringTable::SaveStringType() const {
    auto& prefs = platform::Engine::Current().prefs();
    prefs.SetInt(kStringTypeKey, static_cast<int>(m_stringType));
    prefs.Save();
}

}  // namespace anvil
