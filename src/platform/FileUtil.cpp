// POSIX implementation of the atomic write and its companions.
#include "platform/FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform::FileUtil {

namespace {

// Writes, reads and sets aside whole files through POSIX calls. New bytes go to a uniquely named
// temporary file in the target's folder, are synced, and only then take the final name by rename.
// The side-name helpers first look for an unused name, then rename, link or copy the file there.
// Most failures come back as the system's error text or an empty optional, but a failed folder
// sync after a rename or link is not reported.
std::string Reason(int err) { return std::strerror(err); }

bool SyncDir(const std::filesystem::path& dir) {
    // A path such as "save.dat" has an empty parent_path, which here means the current folder.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool SyncFolder(const std::filesystem::path& dir) { return SyncDir(dir); }

std::filesystem::path TemporaryPath(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path tmp = path;
    // The process id separates processes and the counter separates calls: in process 41 the first
    // two names for "a" are "a.tmp-41-0" and "a.tmp-41-1".
    tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    return tmp;
}

IoResult WriteAtomic(const std::filesystem::path& path, std::string_view bytes, WriteOptions options) {
    const std::filesystem::path tmp = TemporaryPath(path);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return {false, Reason(errno)};
    // The error number is passed by value, so close and unlink cannot overwrite the reason through
    // errno.
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return IoResult{false, Reason(err)};
    };
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the data. If 6 of 10 bytes go out, the next round starts at
        // offset 6 with 4 left.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        done += static_cast<size_t>(n);
    }
    // The bytes must be on disk before the rename; otherwise a power cut could leave the new name
    // on an incomplete file.
    if (::fsync(fd) != 0) return fail(errno);
    // This path does not use fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return {false, Reason(err)};
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return {false, Reason(err)};
    }
    // The rename itself must survive a power cut.
    if (options.syncFolder) SyncDir(path.parent_path());
    return {};
}

std::optional<std::string> Read(const std::filesystem::path& path, std::string* error, bool* missing) {
    if (missing) *missing = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only ENOENT counts as missing, so a caller can tell an absent file from one that cannot
        // be opened.
        if (missing) *missing = errno == ENOENT;
        if (error) *error = Reason(errno);
        return std::nullopt;
    }
    std::string out;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (error) *error = Reason(errno);
            ::close(fd);
            return std::nullopt;
        }
        // Zero means end of file. An empty file therefore gives an empty string, not an empty
        // optional.
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

IoResult PrepareDir(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return {false, ec.message()};
    if (!std::filesystem::is_directory(dir, ec)) return {false, "Not a directory"};
    // Creating a real file also catches cases that permission bits do not show, such as a
    // read-only mount.
    const auto probe = dir / (".write-test-" + std::to_string(::getpid()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return {false, Reason(errno)};
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

std::filesystem::path FreeSidePath(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path p = path;
    p += std::string(suffix);
    std::error_code ec;
    // With "a.bad" and "a.bad-2" taken, the path "a" and suffix ".bad" give "a.bad-3".
    for (int n = 2; std::filesystem::exists(p, ec); ++n) {
        p = path;
        p += std::string(suffix) + "-" + std::to_string(n);
    }
    return p;
}

std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& path, std::string_view suffix) {
    const auto target = FreeSidePath(path, suffix);
    if (::rename(path.c_str(), target.c_str()) != 0) return std::nullopt;
    SyncDir(path.parent_path());
    return target;
}

std::optional<std::filesystem::path> KeepCopy(const std::filesystem::path& path, std::string_view suffix) {
    const auto target = FreeSidePath(path, suffix);
    // link() never replaces an existing name, unlike rename().
    if (::link(path.c_str(), target.c_str()) == 0) {
        SyncDir(path.parent_path());
        return target;
    }
    auto bytes = Read(path);
    if (!bytes || !WriteAtomic(target, *bytes)) return std::nullopt;
    return target;
}

}  // namespace platform::FileUtil
