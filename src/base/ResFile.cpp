// Table resource files.
#include "base/DezovurUtil.h"

#include <exception>

#include "base/ResUtil.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/FileUtil.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace anvil {

namespace Log = platform::Log;

bool DezovurUtil::ReadResFile(const std::string& name, const ReadCallback& callback) {
    if (name.empty()) {
        Log::Error("CFileSystem::ReadResFile()[ _path error length ]");
        return false;
    }
    const std::optional<std::string> bytes = ResUtil::LoadRawData(name);
    if (!bytes) return false;  // the loader has said so
    return ReadBytes(name, *bytes, callback);
}

// A ReadError from a short read, like any other std::exception out of the callback, becomes a log
// line and false; what the callback had already stored is not undone. Bytes left unread are no
// error, so a writer's zero tail passes.
bool DezovurUtil::ReadBytes(const std::string& name, std::string_view bytes, const ReadCallback& callback) {
    try {
        BinaryReader reader(bytes);
        callback(reader);
        return true;
    } catch (const std::exception& e) {
        Log::Error("FileSystemUtil::ReadResFile() : ]" + name + "[" + e.what());
        return false;
    }
}

std::filesystem::path DezovurUtil::DefaultWriteFolder() { return GetPersistentDataPath() / "Resources"; }

bool DezovurUtil::WriteResFile(const std::string& name, const WriteCallback& callback) {
    if (!callback) return false;
    return WriteResFile(DefaultWriteFolder(), name, callback);
}

bool DezovurUtil::WriteResFile(const std::filesystem::path& folder, const std::string& name,
                               const WriteCallback& callback) {
    if (!callback) return false;
    // The name is joined to the folder below, where an absolute path would replace it, so it is
    // tested before the callback runs or the disk is touched.
    if (!platform::Resources::IsSafePath(name)) {
        Log::Error("DezovurUtil::WriteResFile()[ unsafe name ] : " + name);
        return false;
    }
    BinaryWriter writer;
    // Runs before any folder or file is made: an exception from the callback reaches the caller
    // with the disk unchanged.
    callback(writer);
    const std::filesystem::path file = folder / (name + ".bytes");
    std::error_code ec;
    // The name may contain subfolders, so the file's parent is created, not just the folder. One
    // that already exists is no error.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        Log::Error("DezovurUtil::WriteResFile()[ cannot make folder ] : " + file.parent_path().string() +
                   " (" + ec.message() + ")");
        return false;
    }
    // Stores the whole buffer, zero tail included: 300 bytes written make a 512-byte file.
    if (auto r = platform::FileUtil::WriteAtomic(file, writer.buffer()); !r) {
        Log::Error("DezovurUtil::WriteResFile()[ write failed ] : " + file.string() + " (" + r.error + ")");
        return false;
    }
    return true;
}

}  // namespace anvil
