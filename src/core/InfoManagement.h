// InfoManagement: the base of the persisted state managements (one save file each). A management
// turns its fields into a JSON object of texts and back; the file servers carry that object to
// disk (FileServer), and GetData/SetData give the same object as text.
#pragma once

#include <optional>
#include <string>

#include "core/BinaryIO.h"
#include "tables/Converter.h"

namespace anvil {

class InfoManagement {
public:
    virtual ~InfoManagement() = default;
    // The new-game state; only the load path calls it, when the save file is missing.
    virtual void Init() {}
    // Reads one length-prefixed JSON text and takes it as the management's object. Throws
    // (ReadError, ConvertError) when it is not a JSON object or a member read is not a text; a
    // read that fails leaves every field as it was.
    virtual void ReadDataDelegate(BinaryReader& reader);
    // Rebuilds the object and writes its JSON text as one length-prefixed string.
    virtual void WriteDataDelegate(BinaryWriter& writer);
    // Copies the fields out of the object: the base reads "version"; a subclass calls it first,
    // then reads each of its keys by the conversion rules.
    virtual void ReadData();
    // Rebuilds the object: the base empties it and adds "version"; a subclass calls it first,
    // then adds each of its keys as text.
    virtual void WriteData();

    // The management alone under its own name ("<data>/gameData.bytes"), no backup. A missing
    // file gives the new-game state; an unreadable one is logged, its bytes kept, nothing changed.
    void LoadFile();
    // Logs a failed write with its path and reason.
    void SaveFile();

    // The JSON text the save file carries, rebuilt from the fields.
    std::string GetData();
    // Takes the management's own keys (not "version") from a JSON object text, then saves its
    // file through the registry. Text that is not a JSON object, or a key whose value is not a
    // text, is logged and changes nothing (false).
    bool SetData(const std::string& text);

    const std::string& fileName() const { return m_fileName; }
    int version() const { return m_version; }

protected:
    int m_version = 1;
    // The JSON object last read or built; absent until then.
    std::optional<JsonObject> m_jsondataList;
    std::string m_fileName;

    // The object being read (ReadData) or built (WriteData).
    JsonObject& data() { return *m_jsondataList; }
    // Adds a member to the object being built.
    void AddData(const std::string& key, std::string text) { (*m_jsondataList)[key] = std::move(text); }

private:
    // Makes `object` the data and reads it; on an error the fields go back to what they were.
    void ReadObject(JsonObject object);
};

}  // namespace anvil
