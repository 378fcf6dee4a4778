// The shared rules of the persisted managements.
#include "core/InfoManagement.h"

#include "core/DezovurUtil.h"
#include "core/JsonText.h"
#include "core/ServerMgr.h"
#include "platform/Log.h"

namespace anvil {

// Moves a management's fields to and from a JSON object, and that object to and from a file or a
// text. Both ways in, ReadDataDelegate for files and SetData for texts, parse first and meet in
// ReadObject, which calls the virtual ReadData and undoes a read that throws. The ways out call
// WriteData first, so what is written comes from the fields and not from an older object.
// m_readingText tells Limit whether an out-of-range value may be refused or is clamped.
void InfoManagement::ReadData() { Converter::Convert(m_version, data(), "version"); }

void InfoManagement::WriteData() {
    if (m_jsondataList) {
        m_jsondataList->clear();  // stays an object
    } else {
        // AddData and data() dereference the optional, so the object must exist before the first
        // key is added.
        m_jsondataList.emplace(JsonObject::object());
    }
    AddData("version", std::to_string(m_version));
}

void InfoManagement::ReadObject(JsonObject object) {
    // The present fields as an object, to put back if the read fails halfway.
    std::optional<JsonObject> previous = std::move(m_jsondataList);
    // A moved-from optional still counts as holding a value. After the reset WriteData builds a
    // fresh object, and that becomes the rollback copy.
    m_jsondataList.reset();
    WriteData();
    JsonObject before = std::move(*m_jsondataList);
    m_jsondataList = std::move(object);
    m_clamped.clear();
    try {
        ReadData();
    } catch (...) {
        // Some fields may already hold new values, so the old texts are read back over them. The
        // text flag is off meanwhile, since Limit could otherwise throw a RangeError from inside
        // this handler.
        m_jsondataList = std::move(before);
        const bool text = std::exchange(m_readingText, false);
        ReadData();
        m_readingText = text;
        m_clamped.clear();
        m_jsondataList = std::move(previous);
        throw;
    }
    if (m_clamped.empty()) return;
    std::string list;
    // A purse file with gold -5 and grade 0 is listed as "gold -5 -> 0, strengthenGrade 0 -> 1".
    for (const std::string& c : m_clamped) list += (list.empty() ? "" : ", ") + c;
    m_clamped.clear();
    platform::Log::Warning(
        "InfoManagement::ReadData()[ values outside their ranges, clamped ] : " + m_fileName + ": " + list);
}

void InfoManagement::ReadDataDelegate(BinaryReader& reader) {
    const std::string text = DezovurUtil::ReadJsonText(reader);
    JsonObject parsed = JsonText::Parse(text);
    // A text that is not JSON at all counts as unreadable, so that the backup is tried rather
    // than going on with whatever the fields held.
    if (parsed.is_discarded()) throw ReadError("the JSON text does not parse");
    if (!parsed.is_object())
        throw ReadError(std::string("the JSON text is a JSON ") + parsed.type_name() + ", not an object");
    ReadObject(std::move(parsed));
}

void InfoManagement::WriteDataDelegate(BinaryWriter& writer) {
    WriteData();
    writer.WriteString(JsonText::Write(*m_jsondataList));
}

std::string InfoManagement::GetData() {
    WriteData();
    return JsonText::Write(*m_jsondataList);
}

bool InfoManagement::SetData(const std::string& text) { return SetData(text, nullptr); }

bool InfoManagement::SetData(const std::string& text, std::string* refusal) {
    auto refuse = [&](const std::string& why) {
        if (refusal)
            *refusal = why;
        else
            platform::Log::Error("InfoManagement::SetData()[ " + why + " ] : " + m_fileName);
        return false;
    };
    JsonObject parsed = JsonText::Parse(text);
    if (parsed.is_discarded()) return refuse("not a JSON text");
    if (!parsed.is_object()) return refuse("not a JSON object");
    // Only the management's own keys are taken: the version stays what it is.
    parsed["version"] = std::to_string(m_version);
    m_readingText = true;
    try {
        ReadObject(std::move(parsed));
    } catch (const std::exception& e) {
        // Cleared on both ways out: left set, it would make the next file read refuse values that
        // are to be clamped.
        m_readingText = false;
        return refuse(e.what());
    }
    m_readingText = false;
    // Only a name found among the registry keys is saved; under another name the fields change in
    // memory alone.
    for (const SaveKey& key : save::kAll)
        if (m_fileName == key.key) ServerMgr::Save(key);
    return true;
}

void InfoManagement::LoadFile() {
    const auto path = DezovurUtil::GetSavePath(DezovurUtil::GetPersistentDataPath(), m_fileName);
    try {
        // Only a false result leads to Init; a read that throws goes to the handler and keeps the
        // present fields.
        if (!DezovurUtil::ReadFile(m_fileName, [this](BinaryReader& r) { ReadDataDelegate(r); })) Init();
    } catch (const std::exception& e) {
        // Nothing changed; the unreadable bytes are kept before a later SaveFile replaces them.
        const auto kept = DezovurUtil::KeepUnreadable(path, /*moveAside=*/false);
        platform::Log::Error("InfoManagement::LoadFile()[ unreadable ] : " + path.string() + " (" + e.what() +
                             ") " + (kept ? "kept as " + kept->string() : std::string("could not be kept")));
    }
}

void InfoManagement::SaveFile() {
    std::string error;
    if (!DezovurUtil::WriteFile(
            m_fileName, [this](BinaryWriter& w) { WriteDataDelegate(w); }, &error)) {
        const auto path = DezovurUtil::GetSavePath(DezovurUtil::GetPersistentDataPath(), m_fileName);
        platform::Log::Error("InfoManagement::SaveFile()[ false == DezovurUtil.WriteFile ] : " + m_fileName +
                             " : " + path.string() + " (" + error + ")");
    }
}

}  // namespace anvil
