// A fresh run for one test: its own data folder, a seeded headless runtime, no singletons left
// over from the test before (as if the process had just started).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/App.h"
#include "platform/Runtime.h"

namespace testing_support {

std::filesystem::path MakeTempDir(const std::string& tag);

// A folder of the test's own, removed with everything in it when the test is done with it.
struct TempFolder {
    explicit TempFolder(const std::string& tag) : dir(MakeTempDir(tag)) {}
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::filesystem::path dir;
};

// A fixed moment for runs whose clock must not be the machine's (a day in 2022), in date-time ticks.
inline constexpr int64_t kStartTicks = 638'000'000'000'000'000;
// A run that starts in the main scene, as after the intro's Start.
anvil::AppOptions MainOptions();

class TestRun {
public:
    // Unless `dailyCheck`, the run starts as if today's daily check had been paid already (its
    // moment stored as now), so the start sequence changes no purse and writes no save file.
    // Unless `languageDlg`, the language screen counts as offered before ("language" = 1).
    explicit TestRun(anvil::AppOptions options = {}, bool dailyCheck = false, bool languageDlg = false);
    ~TestRun();
    platform::Runtime& rt() { return *m_rt; }
    platform::Engine& engine() { return m_rt->engine(); }
    const std::filesystem::path& dataDir() const { return m_dir; }
    void Frames(int n) { m_rt->RunFrames(n); }
    // The object at `path` ("*/..." as in scripts), or null.
    platform::GameObject* Find(const std::string& path);
    // The text of the label at `path`, or "(missing PATH)".
    std::string Label(const std::string& path);
    // Presses the button or toggle on or under `path` and runs a frame; false (nothing pressed)
    // when there is none, it is hidden or it cannot act.
    bool Press(const std::string& path);

private:
    std::filesystem::path m_dir;
    std::unique_ptr<platform::Runtime> m_rt;
};

// Forget every process-wide object, as at process start.
void ResetProcessState();

// A bare engine-layer run (no game scenes) on its own data folder, for engine tests.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    platform::Engine& e() { return rt->engine(); }
    void Frames(int n) { rt->RunFrames(n); }
    std::filesystem::path dir;
    std::unique_ptr<platform::Runtime> rt;
};

}  // namespace testing_support
