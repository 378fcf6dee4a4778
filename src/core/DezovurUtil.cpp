// Save-file reading and writing.
#include "core/DezovurUtil.h"

#include "core/Base64.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/FileUtil.h"
#include "platform/Log.h"

namespace anvil {

// Wraps what a callback writes into a save file's bytes, unwraps it again, and moves those bytes
// to and from disk. Writing runs the callback on a fresh buffer, encodes the result and then
// replaces the file; reading decodes the file and lends the callback a reader. Nothing is
// remembered between calls. Unreadable input surfaces as an exception, a failed disk write as
// false.
std::filesystem::path DezovurUtil::GetPersistentDataPath() {
    return platform::Engine::Current().device().dataFolder();
}

std::filesystem::path DezovurUtil::GetSavePath(const std::filesystem::path& folder, const std::string& name) {
    return folder / (name + ".bytes");
}

std::string DezovurUtil::Encode(const WriteCallback& callback) {
    BinaryWriter inner;
    callback(inner);
    // The whole buffer, zero tail included.
    const std::string text = Base64::Encode(inner.buffer());
    // The prefix counts Base64 characters, not inner bytes: a 256-byte buffer becomes 344
    // characters with padding, so 344 is stored.
    std::string file = EncodeLength(static_cast<uint32_t>(text.size()));
    file += text;
    return file;
}

void DezovurUtil::Decode(std::string_view fileBytes, const ReadCallback& callback) {
    BinaryReader outer(fileBytes);
    std::string text;
    try {
        text = outer.ReadString();
    } catch (const ReadError& e) {
        throw ReadError(std::string("bad length of the Base64 text: ") + e.what());
    }
    const std::string inner = Base64::Decode(text);
    // Both the buffer and the reader end with this call, so the callback must copy out what it
    // keeps.
    BinaryReader reader(inner);
    callback(reader);
}

std::string DezovurUtil::ReadJsonText(BinaryReader& inner) {
    try {
        // Takes only the length the prefix gives, which leaves the zero tail unread.
        return inner.ReadString();
    } catch (const ReadError& e) {
        throw ReadError(std::string("bad length of the JSON text: ") + e.what());
    }
}

bool DezovurUtil::ReadFile(const std::string& name, const ReadCallback& callback) {
    return ReadFile(GetPersistentDataPath(), name, callback);
}

bool DezovurUtil::ReadFile(const std::filesystem::path& folder, const std::string& name,
                           const ReadCallback& callback) {
    const auto path = GetSavePath(folder, name);
    std::string error;
    bool missing = false;
    auto bytes = platform::FileUtil::Read(path, &error, &missing);
    if (!bytes) {
        if (missing) {
            // A new data folder has no saves yet: nothing is wrong, so no warning.
            platform::Log::Info("BinaryUtil::ReadFile()[ no Exists path :" + path.string());
            // The callback has not run here, so the caller can still apply its new-game state.
            return false;
        }
        throw ReadError("cannot read " + path.string() + ": " + error);
    }
    Decode(*bytes, callback);
    return true;
}

bool DezovurUtil::ReadFile_org(const std::filesystem::path& path, const ReadCallback& callback) {
    std::string error;
    auto bytes = platform::FileUtil::Read(path, &error);
    if (!bytes) throw ReadError("cannot read " + path.string() + ": " + error);
    Decode(*bytes, callback);
    return true;
}

std::optional<std::filesystem::path> DezovurUtil::KeepUnreadable(const std::filesystem::path& path,
                                                                 bool moveAside) {
    const std::string suffix = ".corrupt-" + std::to_string(platform::Engine::Current().device().NowTicks());
    if (moveAside) return platform::FileUtil::KeepAside(path, suffix);
    // The same unreadable file met at an earlier start is already kept.
    std::error_code ec;
    const std::string prefix = path.filename().string() + ".corrupt-";
    // With `ec`, a folder that cannot be opened gives an empty loop, and a copy is still attempted
    // below.
    for (const auto& e : std::filesystem::directory_iterator(path.parent_path(), ec)) {
        // Compares file identity, not content. The prefix test comes first because `path` is in
        // this folder too and would match itself.
        if (e.path().filename().string().starts_with(prefix) &&
            std::filesystem::equivalent(e.path(), path, ec))
            return e.path();
    }
    return platform::FileUtil::KeepCopy(path, suffix);
}

bool DezovurUtil::WriteFile(const std::string& name, const WriteCallback& callback, std::string* error) {
    return WriteFile_org(GetSavePath(GetPersistentDataPath(), name), callback, error);
}

bool DezovurUtil::WriteFile_org(const std::filesystem::path& path, const WriteCallback& callback,
                                std::string* error) {
    if (!callback) {
        if (error) *error = "nothing to write";
        return false;
    }
    // Encoding finishes before the disk is touched, so a callback that throws leaves the old file
    // in place.
    const auto r = platform::FileUtil::WriteAtomic(path, Encode(callback));
    if (!r && error) *error = r.error;
    return r.ok;
}

}  // namespace anvil
