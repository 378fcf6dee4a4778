// DezovurUtil: a table resource read through a callback, and one written from the growing
// in-memory buffer (with its zero tail). Failures are logged here; callers look at the result only.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/BinaryIO.h"

namespace anvil {

class DezovurUtil {
public:
    using ReadCallback = std::function<void(BinaryReader&)>;
    using WriteCallback = std::function<void(BinaryWriter&)>;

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
