// Bad command lines and tool arguments: a clear one-line refusal, and nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/TestRun.h"

namespace {

using testing_support::BuiltProgram;
using testing_support::RunProcess;
namespace fs = std::filesystem;

TEST(CommandLine, RefusalsNameTheFlagAndWriteNothing) {
    const fs::path dir = testing_support::MakeTempDir("cli");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;  // part of the one line on standard error
    };
    const std::vector<Case> cases = {
        {{"--seed", "-1"}, 2, "--seed: a seed is 0 or more"},
        {{"--clock", "-5"}, 2, "--clock: Value -5 not in range"},
        {{"--clock", "99999999999999999999"}, 2, "--clock"},
        {{"--language", "fr"}, 2, "--language"},
        {{"--ads-fill", "some"}, 2, "--ads-fill"},
        {{"--frames", "-3"}, 2, "--frames"},
        {{"--res-dir", dir.string()}, 2, "--res-dir: " + dir.string() + " holds no built tables"},
        {{"--no-such-flag"}, 2, "--no-such-flag"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {BuiltProgram("anvil").string(), "--headless", "--data-dir",
                                         (dir / "data").string()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = RunProcess(argv);
        EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_FALSE(fs::exists(dir / "data")) << c.message;
    }
    const auto empty = RunProcess({BuiltProgram("anvil").string(), "--headless", "--data-dir", ""});
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.err.find("--data-dir: an empty folder name"), std::string::npos) << empty.err;
}

TEST(CommandLine, NamesOfLanguagesAndFillsTakeAnyLetterCase) {
    const fs::path dir = testing_support::MakeTempDir("cli-case");
    const auto r = RunProcess({BuiltProgram("anvil").string(), "--headless", "--data-dir", dir.string(),
                               "--language", "KO", "--ads-fill", "None", "--script", "-"},
                              "frames 3\nprint */textTagline\nquit\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "모루를 두드려라, +3900까지\n");
}

TEST(CommandLine, ScriptRefusalsLeaveTheFilesAlone) {
    const fs::path dir = testing_support::MakeTempDir("cli-script");
    fs::create_directories(dir / "shot.png");  // a folder where the picture would go
    struct Case {
        std::string script;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"store-buy inapp_cash_99\n", "store-buy: unknown product 'inapp_cash_99' (products: inapp_cash_"},
        {"screenshot " + (dir / "shot.png").string() + "\n", "exists and is not a regular file"},
        {"frames 2147483648\n", "frames: at most 5184000 (one day of game time)"},
        {"wait 1e12\n", "wait: at most 86400 seconds"},
        {"clock +1e300\n", "clock: at most +86400 seconds"},
    };
    for (const Case& c : cases) {
        const auto r = RunProcess({BuiltProgram("anvil").string(), "--headless", "--data-dir",
                                   (dir / "data").string(), "--script", "-"},
                                  "frames 2\n" + c.script + "quit\n");
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_TRUE(fs::is_directory(dir / "shot.png"));
}

TEST(CommandLine, ExistsAnswersWithoutFailing) {
    const fs::path dir = testing_support::MakeTempDir("cli-exists");
    const auto r = RunProcess(
        {BuiltProgram("anvil").string(), "--headless", "--data-dir", dir.string(), "--script", "-"},
        "frames 2\nexists */btnStart\nexists */MsgBox/btnOk\nexists\nquit\n");
    EXPECT_EQ(r.status, 1);  // the last line has no path
    EXPECT_EQ(r.out, "true\nfalse\n");
    EXPECT_NE(r.err.find("exists: a path is needed"), std::string::npos) << r.err;
}

TEST(CommandLine, TabletoolRefusesAFileDumpedAsAnotherTable) {
    const fs::path tables = fs::path(ANVIL_DEFAULT_RES_DIR) / "Table";
    const auto r = RunProcess({BuiltProgram("tabletool").string(), "dump",
                               (tables / "ItemTable.bytes").string(), "--table", "EtcTable"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("ItemTable.bytes: does not read as EtcTable"), std::string::npos) << r.err;
}

}  // namespace
