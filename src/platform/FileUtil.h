// File helpers: atomic whole-file writes (temporary file, sync, rename, sync the folder), whole
// file reads, and the data-folder check. A crash at any moment leaves a file old or new.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct IoResult {
    bool ok = true;
    std::string error;  // the system's reason when !ok
    explicit operator bool() const { return ok; }
};

namespace FileUtil {
struct WriteOptions {
    // Sync the folder after the rename, so that the new name is on disk when the call returns.
    // Without it the file is still old or new after any crash or power cut, never torn; only the
    // moment the new name becomes durable is left to the file system (its next commit).
    bool syncFolder = true;
};
// A fresh temporary name beside `path`: "<path>.tmp-<process id>-<n>". A start removes those a
// killed process left (RecoverSaveSets).
std::filesystem::path TemporaryPath(const std::filesystem::path& path);
// Writes `bytes` to `path` so that readers see either the old or the new file, never a mix.
IoResult WriteAtomic(const std::filesystem::path& path, std::string_view bytes, WriteOptions options = {});
// Makes the folder's entries (recent renames) durable.
bool SyncFolder(const std::filesystem::path& dir);
// The whole file, or nothing (with the reason in `error` when given). Missing: `missing` true.
std::optional<std::string> Read(const std::filesystem::path& path, std::string* error = nullptr,
                                bool* missing = nullptr);
// Creates the folder when needed and proves it can be written to.
IoResult PrepareDir(const std::filesystem::path& dir);
// `path` + `suffix`, or + `suffix` + "-2", "-3" ... so nothing already there is overwritten.
std::filesystem::path FreeSidePath(const std::filesystem::path& path, std::string_view suffix);
// Renames a file aside (keeps it) and returns where it went, or nothing on failure.
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& path, std::string_view suffix);
// Keeps the file's present bytes under a free side name while `path` stays where it is (a hard
// link, so a later atomic write to `path` leaves the kept bytes alone; a copy where links fail).
std::optional<std::filesystem::path> KeepCopy(const std::filesystem::path& path, std::string_view suffix);
}  // namespace FileUtil

}  // namespace platform
