// A folder of its own for each benchmark run, removed when the run ends. It lies beside the
// benchmark program, in the build folder, on the disk the game's files would be on: /tmp may be
// memory-backed, and a save measured there never touches storage. ANVIL_BENCH_DIR picks another
// parent folder; a memory-backed one is said once on standard error.
#pragma once

#include <sys/vfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace anvil_bench {

class RunDir {
public:
    explicit RunDir(const std::string& tag) {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path base;
        if (const char* asked = std::getenv("ANVIL_BENCH_DIR"); asked && *asked)
            base = asked;
        else
            base = fs::read_symlink("/proc/self/exe", ec).parent_path();
        if (base.empty()) base = fs::current_path();
        fs::create_directories(base, ec);
        std::string pattern = (base / ("anvil-bench-" + tag + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data())) m_path = pattern;
        struct statfs fs_info {};
        constexpr long kTmpfs = 0x01021994;
        static bool told = false;
        if (!told && !m_path.empty() && ::statfs(m_path.c_str(), &fs_info) == 0 && fs_info.f_type == kTmpfs) {
            told = true;
            std::fprintf(stderr, "benchmark folder %s is memory-backed: file writes do not reach storage\n",
                         base.c_str());
        }
        if (m_path.empty()) std::fprintf(stderr, "cannot make a benchmark folder in %s\n", base.c_str());
    }
    ~RunDir() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    RunDir(const RunDir&) = delete;
    RunDir& operator=(const RunDir&) = delete;
    // Empty when no folder could be made.
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace anvil_bench
