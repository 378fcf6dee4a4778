/*
 * Starts each test as if nothing had run before it: process-wide objects are cleared, a new
 * temporary folder is made, and the game or the bare engine layer is started, with a fixed seed
 * unless the options bring one. TestRun fills in preferences before the first frame, so the start
 * sequence already finds them. Teardown ends the runtime first, then the singletons, and removes
 * the folder last.
 */
#include "support/TestRun.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

#include "base/XcSingleton.h"
#include "core/ServerMgr.h"
#include "platform/Automation.h"
#include "platform/GameObject.h"
#include "platform/Widgets.h"

namespace testing_support {

std::filesystem::path MakeTempDir(const std::string& tag) {
    static std::atomic<int> n{0};
    // Process id and counter keep names apart between parallel processes and within one, as in
    // anvil-test-run-4321-0. The removal below clears a folder left by an earlier process that had
    // the same id.
    auto dir = std::filesystem::temp_directory_path() /
               ("anvil-test-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void ResetProcessState() {
    anvil::SingletonRegistry::DestroyAll();
    anvil::ServerMgr::isLogin = false;
    anvil::ServerMgr::loadCount = 0;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

anvil::AppOptions MainOptions() {
    anvil::AppOptions o;
    o.scene = "MainScene";
    return o;
}

TestRun::TestRun(anvil::AppOptions options, bool dailyCheck, bool languageDlg) {
    ResetProcessState();
    m_dir = MakeTempDir("run");
    // A folder the caller names is used as it is and not removed at the end; only m_dir is.
    if (options.dataDir.empty()) options.dataDir = m_dir.string();
    if (!options.seed) options.seed = 1234;
    std::string error;
    m_rt = anvil::StartGame(options, &error);
    if (!m_rt) {
        // gtest's fatal assertions cannot be used in a constructor, so the failure is recorded and
        // m_rt stays null.
        ADD_FAILURE() << error;
        return;
    }
    bool changed = false;
    if (!dailyCheck) {
        m_rt->prefs().SetString("lastDate", std::to_string(m_rt->device().NowTicks()));
        changed = true;
    }
    if (!languageDlg && !m_rt->prefs().HasKey("language")) {
        m_rt->prefs().SetInt("language", 1);
        changed = true;
    }
    if (changed) m_rt->prefs().Save();
}

platform::GameObject* TestRun::Find(const std::string& path) { return platform::FindPath(engine(), path); }

std::string TestRun::Label(const std::string& path) {
    platform::GameObject* o = Find(path);
    auto* t = o ? o->GetComponent<platform::Text>() : nullptr;
    return t ? t->text : "(missing " + path + ")";
}

bool TestRun::Press(const std::string& path) {
    platform::GameObject* o = Find(path);
    auto* s = o ? o->GetComponentInChildren<platform::Selectable>() : nullptr;
    if (!s || !s->CanAct() || !s->gameObject()->activeInHierarchy()) return false;
    s->Click();
    Frames(1);
    return true;
}

TestRun::~TestRun() {
    m_rt.reset();
    ResetProcessState();
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

void PlatformTest::SetUp() {
    ResetProcessState();
    dir = MakeTempDir("platform");
    platform::RuntimeOptions o;
    o.dataDir = dir;
    // The fixture does not create this folder, so engine tests start without resource files.
    o.resDir = dir / "res";
    o.seeded = true;
    o.seed = 99;
    o.logToFile = false;
    std::string error;
    rt = platform::Runtime::Create(std::move(o), &error);
    ASSERT_TRUE(rt) << error;
}

void PlatformTest::TearDown() {
    rt.reset();
    ResetProcessState();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace testing_support
