// The data folder's lock on flock(2).
#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// "process N" from the holder's lock file, or nothing.
std::string HolderOf(int fd) {
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    std::string pid;
    for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) pid += buf[i];
    return pid.empty() ? std::string() : "process " + pid;
}

}  // namespace

std::unique_ptr<FolderLock> FolderLock::Take(const std::filesystem::path& folder, std::string* error,
                                             bool* inUse) {
    if (inUse) *inUse = false;
    const std::filesystem::path path = folder / kFileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = "cannot open " + path.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (error) {
            if (err == EWOULDBLOCK) {
                const std::string holder = HolderOf(fd);
                *error = "another game is running on it" + (holder.empty() ? "" : " (" + holder + ")");
            } else {
                *error = "cannot lock " + path.string() + ": " + std::strerror(err);
            }
        }
        if (inUse) *inUse = err == EWOULDBLOCK;
        ::close(fd);
        return nullptr;
    }
    // Who holds it, for the message a second game shows; the lock itself is what counts.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

bool FolderLock::InUse(const std::filesystem::path& folder, std::string* holder) {
    const std::filesystem::path path = folder / kFileName;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;  // no lock file: no game has run here
    const bool busy = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (busy && holder) *holder = HolderOf(fd);
    ::close(fd);
    return busy;
}

FolderLock::~FolderLock() { ::close(m_fd); }

}  // namespace platform
