// DezovurUtil: the game's files on disk. A save file is one length-prefixed string holding the
// Base64 text of an inner buffer; the inner buffer is what a callback writes (a length-prefixed
// JSON text), then the file's check, then zero bytes up to 256 x 2^k. Files are replaced
// atomically. Table resources are the raw bytes of the same growing buffer (tables/ResFile.cpp).
//
// The check lies in the zero tail, where a reader of the JSON text never looks: "AVC1" and the
// SipHash of every byte before it. A copy whose text was damaged but still decodes (one digit of
// the gold) then tells itself apart from a good one. Files from before the check have zeros there.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/BinaryIO.h"

namespace anvil {

class DezovurUtil {
public:
    using ReadCallback = std::function<void(BinaryReader&)>;
    using WriteCallback = std::function<void(BinaryWriter&)>;

    // The private data folder of this run.
    static std::filesystem::path GetPersistentDataPath();
    // "<folder>/<name>.bytes".
    static std::filesystem::path GetSavePath(const std::filesystem::path& folder, const std::string& name);

    // The save file `name` of the data folder. False (a warning) when there is no file; a file
    // that cannot be read or decoded, or an error of the callback, throws (ReadError and the like).
    static bool ReadFile(const std::string& name, const ReadCallback& callback);
    // The same in another folder (the save tool's check).
    static bool ReadFile(const std::filesystem::path& folder, const std::string& name,
                         const ReadCallback& callback);
    // The same for a full path, without the existence test: a missing file throws too.
    static bool ReadFile_org(const std::filesystem::path& path, const ReadCallback& callback);

    // Writes the save file `name` of the data folder. False without a callback or when the file
    // cannot be written (`error` gets the system's reason); an existing file is then unharmed.
    static bool WriteFile(const std::string& name, const WriteCallback& callback,
                          std::string* error = nullptr);
    static bool WriteFile_org(const std::filesystem::path& path, const WriteCallback& callback,
                              std::string* error = nullptr);

    // Keeps the bytes of an unreadable save file as "<file>.corrupt-<ticks>", so that nothing ever
    // throws them away: moved there when a new game takes the file's place, else linked there
    // (once per file) while the file stays until a save replaces it. Nothing when it failed.
    static std::optional<std::filesystem::path> KeepUnreadable(const std::filesystem::path& path,
                                                               bool moveAside);

    // What the tail of an inner buffer says of the text before it.
    enum class Check { None, Valid };
    // The bytes of a whole save file whose inner buffer `callback` writes, with its check.
    static std::string Encode(const WriteCallback& callback);
    // The inner buffer of a save file's bytes, its check tested (throws ReadError when the file
    // does not decode or carries a check that does not match).
    static std::string DecodeInner(std::string_view fileBytes, Check* check = nullptr);
    // Gives `callback` a reader over the inner buffer of a save file's bytes (throws as DecodeInner).
    static Check Decode(std::string_view fileBytes, const ReadCallback& callback);
    // The JSON text at the start of an inner buffer (throws ReadError on a bad length).
    static std::string ReadJsonText(BinaryReader& inner);

    // ---- table resources
    // Reads the packaged resource `name` ("Table/ItemTable"). False for an empty name, a missing
    // resource or a callback that failed; what the callback read before a failure stays read.
    static bool ReadResFile(const std::string& name, const ReadCallback& callback);
    // The same over bytes already in hand (a file given to a tool); `name` only labels the log line.
    static bool ReadBytes(const std::string& name, std::string_view bytes, const ReadCallback& callback);
    // Writes "{data folder}/Resources/{name}.bytes".
    static bool WriteResFile(const std::string& name, const WriteCallback& callback);
    // Writes "{folder}/{name}.bytes" atomically, making the folders it needs. A name that could
    // leave the folder ("..", absolute) is refused.
    static bool WriteResFile(const std::filesystem::path& folder, const std::string& name,
                             const WriteCallback& callback);
    // "{data folder}/Resources": where the game's own authoring path puts its tables.
    static std::filesystem::path DefaultWriteFolder();
};

}  // namespace anvil
