// The automation script: commands, paths, errors with line numbers, and the executable itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/Automation.h"
#include "platform/Widgets.h"
#include "support/TestRun.h"

using testing_support::TestRun;

namespace {

// What one script left behind. From RunScript the status is what the runner returned; from
// RunAnvil it is the process's exit status, or -1 when there is none, and err stays empty because
// standard error is discarded.
struct Result {
    int status;
    std::string out, err;
};

// Each call makes a new runner over the same run, so objects, clock and clipboard carry over from
// one call to the next while line numbers in messages start again at 1.
Result RunScript(TestRun& run, const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    platform::ScriptRunner runner(run.rt(), {}, out, err);
    const int status = runner.Run(in);
    return {status, out.str(), err.str()};
}

// Runs the real executable through the shell; returns status and standard output.
Result RunAnvil(const std::string& args, const std::string& stdinText = "") {
    // The text is printf's format inside single quotes, so callers write \\n in C++ for printf to
    // turn into a line break; a single quote or a percent sign in it would change the command. The
    // pipe's status is that of its last command, the executable.
    const std::string cmd = "printf '" + stdinText + "' | " + ANVIL_EXE + " " + args + " 2>/dev/null";
    std::array<char, 4096> buf{};
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {-1, "", ""};
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    // pclose waits for the shell and returns an encoded wait status, so the exit code has to be
    // taken out of it before it can be compared with 2, for example.
    const int st = pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out, ""};
}

TEST(Automation, PrintsOneLinePerQuestion) {
    TestRun run;
    auto r = RunScript(run,
                       "frames 2   # build the intro\n"
                       "scene\n"
                       "print */introDlg/btnStart/text\n"
                       "visible UIRoot/introDlg/btnStart\n"
                       "interactable */btnStart\n"
                       "expect */btnStart/text ▶\n"
                       "pref sound\n"
                       "clipboard\n"
                       "quit\n"
                       "scene\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // The expect that holds prints nothing, the empty clipboard gives the blank last line, and the
    // scene after quit is not run.
    EXPECT_EQ(r.out, "IntroScene\n▶\ntrue\ntrue\n(missing)\n\n");
    // Headless has no system clipboard: what the game copies stays in the run, for the script.
    run.rt().device().CopyToClipboard("ABCD-EFGH-JKMN");
    EXPECT_EQ(RunScript(run, "clipboard\n").out, "ABCD-EFGH-JKMN\n");
}

TEST(Automation, TapPressesTheButtonBelowAPathAndTheStartButtonLeadsToTheMainScene) {
    TestRun run;
    auto r = RunScript(run, "frames 2\ntap */introDlg/btnStart\nframes 3\nscene\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "MainScene\n");
}

TEST(Automation, FailuresNameTheLineAndStopTheScript) {
    struct Case {
        std::string script, message;
    };
    const std::vector<Case> cases = {
        {"frames 2\nfly away\nscene\n", "script line 2: unknown command 'fly'"},
        {"frames 2\n\n# comment\ntap */nothing\n", "script line 4: tap: no object at */nothing"},
        {"frames 2\nexpect */btnStart Hammer\n",
         "script line 2: expect: */btnStart reads \"▶\", expected \"Hammer\""},
        {"frames x\n", "script line 1: frames: a count of frames is needed, got 'x'"},
        {"frames 2\ntap */textTitle\n", "script line 2: tap: no button or toggle at */textTitle"},
        {"state gameData\n", "script line 1: state: no management is registered under 'gameData'"},
        {"clipboard now\n", "script line 1: clipboard: takes no argument, got 'now'"},
    };
    for (auto& c : cases) {
        TestRun run;
        auto r = RunScript(run, c.script);
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_EQ(r.err, c.message + "\n") << c.script;
        // Matters for the first script, whose scene command after the failing line would print the
        // name.
        EXPECT_EQ(r.out.find("IntroScene"), std::string::npos) << "stops at the failing line";
    }
}

// Each obstacle is lifted before the next is set up, so every refusal has a single cause.
TEST(Automation, TapRefusesHiddenDisabledAndCoveredButtons) {
    TestRun run;
    RunScript(run, "frames 2\n");
    platform::GameObject* btn = platform::FindPath(run.engine(), "*/btnStart");
    ASSERT_NE(btn, nullptr);
    btn->GetComponent<platform::Button>()->SetInteractable(false);
    EXPECT_EQ(RunScript(run, "tap */btnStart\n").err, "script line 1: tap: */btnStart is not interactable\n");
    btn->GetComponent<platform::Button>()->SetInteractable(true);
    btn->SetActive(false);
    EXPECT_EQ(RunScript(run, "tap */btnStart\n").err, "script line 1: tap: */btnStart is hidden\n");
    btn->SetActive(true);
    platform::GameObject* cover = run.engine().CreateObject("cover", btn->parent());
    cover->localPosition = {0, 0, -1000};
    // As large as the 720 by 1280 canvas, so it lies over the button wherever that sits.
    cover->AddComponent<platform::Image>()->size = {720, 1280};
    EXPECT_EQ(RunScript(run, "tap */btnStart\n").err, "script line 1: tap: */btnStart is covered by cover\n");
}

TEST(Automation, ClockCommandsMoveTheDeviceClock) {
    anvil::AppOptions o;
    o.clock = 630'000'000'000'000'000;
    TestRun run(o);
    RunScript(run, "clock +60\nwait 1\n");
    // A tick is 100 ns, 10,000,000 to the second: 60 seconds from the signed clock command plus 1
    // from wait make 610,000,000 ticks.
    EXPECT_EQ(run.rt().device().NowTicks(), 630'000'000'000'000'000 + 61 * 10'000'000LL);
    RunScript(run, "clock 5\n");
    // Without a sign the number replaces the clock's ticks instead of adding seconds.
    EXPECT_EQ(run.rt().device().NowTicks(), 5);
}

TEST(Automation, TreeShowsActiveFlagsAndLabels) {
    TestRun run;
    RunScript(run, "frames 2\n");
    platform::FindPath(run.engine(), "*/textVersion")->SetActive(false);
    auto r = RunScript(run, "tree UIRoot/introDlg\n");
    EXPECT_NE(r.out.find("introDlg\n"), std::string::npos) << r.out;
    // The line break and spaces in the searched text pin the depth: two spaces for a child of
    // introDlg, four for the label inside its button.
    EXPECT_NE(r.out.find("\n    text \"▶\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n  textVersion [inactive] \"v"), std::string::npos) << r.out;
}

TEST(Executable, ScriptFromStandardInputReachesTheIntro) {
    auto dir = testing_support::MakeTempDir("exe");
    auto r = RunAnvil("--headless --data-dir " + dir.string() + " --script -", "frames 2\\nscene\\nquit\\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "IntroScene\n");
    std::filesystem::remove_all(dir);
}

TEST(Executable, AnUnusableDataFolderIsExitStatusTwoAndNothingIsDeleted) {
    auto dir = testing_support::MakeTempDir("exe");
    std::ofstream(dir / "keep.txt") << "precious";
    ASSERT_EQ(::chmod(dir.c_str(), 0500), 0);
    const bool root = ::geteuid() == 0;  // root writes anywhere: use a path under a file instead
    // A folder cannot be made beneath a regular file, whatever the user's rights.
    const std::string target = root ? (dir / "keep.txt" / "sub").string() : dir.string();
    auto r = RunAnvil("--headless --data-dir " + target + " --script -", "scene\\n");
    EXPECT_EQ(r.status, 2);
    ::chmod(dir.c_str(), 0700);
    EXPECT_TRUE(std::filesystem::exists(dir / "keep.txt"));
    // Removing keep.txt needs write permission on its folder, hence the mode set back to 0700
    // first.
    std::filesystem::remove_all(dir);
}

}  // namespace
