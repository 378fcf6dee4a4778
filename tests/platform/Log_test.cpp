// The log file of a long-lived install stays within a few megabytes: it moves to "anvil.1.log"
// (and on) past its size, keeping two older files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Log.h"
#include "support/TestRun.h"

namespace fs = std::filesystem;

TEST(Log, TheFileStartsOverPastItsSizeKeepingTwoOlderOnes) {
    const fs::path dir = testing_support::MakeTempDir("log");
    platform::Log::SetConsoleEnabled(false);
    platform::Log::SetFile(dir / "anvil.log");
    const std::string line(1000, 'x');
    for (size_t i = 0; i < 4 * platform::Log::kFileBytes / line.size(); ++i) platform::Log::Info(line);
    platform::Log::SetFile("/dev/null");  // lets go of the files
    platform::Log::SetConsoleEnabled(true);
    EXPECT_TRUE(fs::exists(dir / "anvil.1.log"));
    EXPECT_TRUE(fs::exists(dir / "anvil.2.log"));
    EXPECT_FALSE(fs::exists(dir / "anvil.3.log"));
    for (const char* name : {"anvil.log", "anvil.1.log", "anvil.2.log"})
        EXPECT_LE(fs::file_size(dir / name), platform::Log::kFileBytes) << name;
    fs::remove_all(dir);
}
