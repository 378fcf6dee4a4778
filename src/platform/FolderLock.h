// FolderLock: one game per data folder. Two games writing the same save files would each
// overwrite the other's progress, so a run holds an exclusive lock on "<folder>/anvil.lock" for as
// long as it lives; a second one finds it taken and writes nothing. The lock is the system's
// (flock): it goes with the process, so a killed game never leaves its folder locked.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class FolderLock {
public:
    static constexpr const char* kFileName = "anvil.lock";

    // Takes the folder's lock (the folder must exist). Nothing, with `error` set, when another
    // run holds it (`inUse` true) or the lock file cannot be opened.
    static std::unique_ptr<FolderLock> Take(const std::filesystem::path& folder, std::string* error,
                                            bool* inUse = nullptr);
    // Whether a run holds the folder's lock now (a tool that is about to change its files asks).
    // `holder` gets the holder's description ("process 1234") when there is one.
    static bool InUse(const std::filesystem::path& folder, std::string* holder = nullptr);

    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int fd) : m_fd(fd) {}
    int m_fd;
};

}  // namespace platform
