// Bad command lines and tool arguments: a clear one-line refusal, and nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"

namespace {

using testing_support::BuiltProgram;
using testing_support::RunProcess;
namespace fs = std::filesystem;

// Runs the built game once per bad argument and checks three things each time: the exit status,
// the reason on standard error, and that the run left no data folder behind.
TEST(CommandLine, RefusalsNameTheFlagAndWriteNothing) {
    const fs::path dir = testing_support::MakeTempDir("cli");
    struct Case {
        std::vector<std::string> args;
        // Every case here expects 2, the status for a refused command line; a script that fails
        // while running ends with 1 instead, as the script tests below expect.
        int status;
        std::string message;  // part of the one line on standard error
    };
    // Most messages are only the part that matters, so a row with just the flag's name leaves the
    // rest of the wording free. The 20-digit clock is above the 64-bit maximum of
    // 9223372036854775807, while -5 is a readable number that is out of range.
    const std::vector<Case> cases = {
        {{"--seed", "-1"}, 2, "--seed: a seed is 0 or more"},
        {{"--clock", "-5"}, 2, "--clock: Value -5 not in range"},
        {{"--clock", "99999999999999999999"}, 2, "--clock"},
        {{"--language", "fr"}, 2, "--language"},
        {{"--ads-fill", "some"}, 2, "--ads-fill"},
        {{"--frames", "-3"}, 2, "--frames"},
        {{"--frames", "many"}, 2, "--frames: Value many not in range 0 to 2147483647"},
        {{"--quit-after", "-1"}, 2, "--quit-after: a number of seconds above 0"},
        {{"--quit-after", "0"},
         2,
         "--quit-after: a number of seconds above 0 (leave the flag out to keep the window)"},
        {{"--scene", "ForgeScene"}, 2, "--scene: ForgeScene not in {IntroScene,MainScene,DiceScene}"},
        {{"--script", (dir / "none.txt").string()}, 2, "--script: File does not exist"},
        {{"--res-dir", dir.string()}, 2, "--res-dir: " + dir.string() + " holds no built tables"},
        {{"--no-such-flag"}, 2, "--no-such-flag"},
    };
    for (const Case& c : cases) {
        // The valid arguments come first and the case's own are appended, so the bad argument is
        // the only reason to refuse.
        std::vector<std::string> argv = {BuiltProgram("anvil").string(), "--headless", "--data-dir",
                                         (dir / "data").string()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = RunProcess(argv);
        EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The first line break must be the last character, which means exactly one line. Empty
        // output would pass this check too, since npos equals 0 - 1 in size_t; the message check
        // above is what rules that out.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        // The test itself never creates this folder and all cases share it, so one that appears
        // was made by the game, and it would fail the later cases as well.
        EXPECT_FALSE(fs::exists(dir / "data")) << c.message;
    }
    // Stands outside the table because the loop always passes a usable --data-dir of its own.
    const auto empty = RunProcess({BuiltProgram("anvil").string(), "--headless", "--data-dir", ""});
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.err.find("--data-dir: an empty folder name"), std::string::npos) << empty.err;
}

// The flags are given as "KO" and "None". The exact match on standard output shows that the Korean
// text was really chosen, and that nothing but the print command writes there.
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
    // The folder is not empty-handed evidence: the screenshot case names it as its target, and the
    // last check of the test finds it still a folder.
    fs::create_directories(dir / "shot.png");  // a folder where the picture would go
    struct Case {
        std::string script;
        std::string message;
    };
    // The numbers sit beyond different limits. 2147483648 is one more than a signed 32-bit number
    // holds, and the frame limit 5184000 is 86400 seconds at 60 frames each. 1e300 fits no 64-bit
    // integer, whereas 9223372036854775000 still does and is refused only for lying past the last
    // tick of the year 9999.
    const std::vector<Case> cases = {
        {"store-buy inapp_cash_99\n", "store-buy: unknown product 'inapp_cash_99' (products: inapp_cash_"},
        {"screenshot " + (dir / "shot.png").string() + "\n", "exists and is not a regular file"},
        {"screenshot /dev/null\n", "'/dev/null' exists and is not a regular file"},
        {"frames 2147483648\n", "frames: at most 5184000 (one day of game time)"},
        {"wait 1e12\n", "wait: at most 86400 seconds"},
        {"clock +1e300\n", "clock: at most +86400 seconds"},
        {"clock 9223372036854775000\n", "clock: at most 3155378975999999999 ticks (the end of 9999)"},
    };
    for (const Case& c : cases) {
        // Two good frames run before the bad line, so the refusal comes from a game already
        // started, hence status 1 and not 2.
        const auto r = RunProcess({BuiltProgram("anvil").string(), "--headless", "--data-dir",
                                   (dir / "data").string(), "--script", "-"},
                                  "frames 2\n" + c.script + "quit\n");
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_TRUE(fs::is_directory(dir / "shot.png"));
}

// A path that matches nothing prints "false" and the script goes on; only the command without a
// path is an error.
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
    // A refused dump must not leave partial rows on standard output, where they could be taken for
    // a table.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("ItemTable.bytes: does not read as EtcTable"), std::string::npos) << r.err;
}

// Every tabletool refusal fails with its reason on standard error and writes no table. The
// build cases start from a copy of the game's own sheets with one sheet spoiled.
TEST(CommandLine, TabletoolRefusals) {
    const fs::path dir = testing_support::MakeTempDir("tabletool");
    const fs::path tables = fs::path(ANVIL_DEFAULT_RES_DIR) / "Table";
    // 100 characters of three bytes each: the message quotes the first 80 and marks the cut.
    std::string wide;
    // The two characters differ on purpose: finding the second one in the message would mean that
    // the cut came after the 80th character.
    for (int i = 0; i < 100; ++i) wide += i < 80 ? "\xEB\xAC\xB4" : "\xEA\xB8\xB0";  // "무", then "기"
    std::string first80;
    for (int i = 0; i < 80; ++i) first80 += "\xEB\xAC\xB4";
    // Empty args select a build case, which uses sheet and text; otherwise the arguments go to the
    // tool as they are and both sheet fields are ignored.
    struct Case {
        std::string what;
        std::string sheet;              // the spoiled sheet, NAME.csv
        std::string text;               // its text; empty: the sheet is left out
        std::vector<std::string> args;  // dump cases: the arguments after "tabletool"
        std::string message;
        std::string notInMessage;
    };
    const std::vector<Case> cases = {
        {"a missing sheet", "TalkTable.csv", "", {}, "no sheet TalkTable.csv", ""},
        {"a long bad field",
         "EtcTable.csv",
         "index,value\n1," + wide + "\n",
         {},
         "EtcTable.csv:2: Converter::Convert() catch : System.Int64> - [value] : " + first80 +
             "\xE2\x80\xA6\n",
         "\xEA\xB8\xB0"},
        {"a long bad key",
         "StringTable.csv",
         "index,kor_text,jap_text,eng_text\n" + std::string(200, '7') + ",a,b,c\n",
         {},
         "StringTable.csv:2: TableMgr::Load()[ StringTable not built ] : index is not a 32-bit number: \"" +
             std::string(80, '7') + "\"\xE2\x80\xA6\n",
         ""},
        {"a repeated key",
         "EtcTable.csv",
         "index,value\n1,2\n1,3\n",
         {},
         "EtcTable.csv:3: EtcTable: repeated key 1 (the first row with it is kept)",
         "StringTable"},
        {"a repeated line number",
         "TalkTable.csv",
         "groupIndex,index,destIdx,aniName,aniLoop\n1,1,5,,False\n1,1,6,,False\n",
         {},
         "TalkTable.csv:3: TalkTable: repeated index 1 (the first row with it is kept)",
         ""},
        {"a file dumped as another table",
         "",
         "",
         {"dump", (tables / "ItemTable.bytes").string(), "--table", "EtcTable"},
         "ItemTable.bytes: does not read as EtcTable",
         ""},
        {"an unknown table",
         "",
         "",
         {"dump", (tables / "ItemTable.bytes").string(), "--table", "DiceTable"},
         "unknown table \"DiceTable\"",
         ""},
        {"a missing file",
         "",
         "",
         {"dump", (dir / "none.bytes").string(), "--table", "EtcTable"},
         "none.bytes",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> argv = {BuiltProgram("tabletool").string()};
        const fs::path sheets = dir / "sheets", out = dir / "out";
        if (c.args.empty()) {
            // Each build case starts from fresh sheets, so an earlier spoiled one cannot cause the
            // failure. The removal is also needed because fs::copy without options fails on files
            // that already exist.
            fs::remove_all(sheets);
            fs::copy(fs::path(ANVIL_SOURCE_DIR) / "data" / "tables", sheets);
            // Removed first in every build case; with an empty text nothing is written back, which
            // gives the missing sheet.
            fs::remove(sheets / c.sheet);
            if (!c.text.empty()) testing_support::WriteBytes(sheets / c.sheet, c.text);
            argv.insert(argv.end(), {"build", sheets.string(), out.string()});
        } else {
            argv.insert(argv.end(), c.args.begin(), c.args.end());
        }
        const auto r = RunProcess(argv);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The guard is needed because searching for an empty string succeeds at position 0, which
        // would fail the check.
        if (!c.notInMessage.empty()) {
            EXPECT_EQ(r.err.find(c.notInMessage), std::string::npos) << r.err;
        }
        // The output folder is never cleared between cases, so anything a refused build wrote
        // would show here.
        EXPECT_FALSE(fs::exists(out)) << "nothing is written";
    }
}

}  // namespace
