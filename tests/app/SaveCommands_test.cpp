// The game's save files seen from its command line: the plain run's purse line and the script's
// state, setstate, savefile and loadfile commands.
#include <gtest/gtest.h>

#include "support/Process.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// A Folder shared by two Anvil calls is how one run's saves reach the next. A test that expects a
// new game's values must construct its own.
struct Folder : TempFolder {
    Folder() : TempFolder("app") {}
};

// Runs the program on the given data folder with a fixed seed, so two runs differ only in the
// folder's files and the script. An empty script leaves --script out altogether, which gives the
// plain run.
ProcessResult Anvil(const fs::path& dir, const std::string& script = "") {
    std::vector<std::string> argv{
        BuiltProgram("anvil").string(), "--headless", "--data-dir", dir.string(), "--seed", "1"};
    if (!script.empty()) argv.insert(argv.end(), {"--script", "-"});
    return RunProcess(argv, script);
}

}  // namespace

TEST(SaveCommands, PlainRunPrintsTheSceneThenThePurse) {
    Folder f;
    // The gold is above 2,147,483,647, the top of a signed 32-bit number, so the purse line also
    // shows that loading, adding and printing keep the full amount: 3,000,000,000 + 500,000 =
    // 3,000,500,000.
    WriteBytes(
        f.dir / "GameData.bytes",
        SaveFileOf(R"({"version":"1","gold":"3000000000","cash":"12","strengthenGrade":"1","cupon":"0"})"));
    auto r = Anvil(f.dir);
    EXPECT_EQ(r.status, 0) << r.err;
    // The first start's daily check pays day 1: 500,000 gold.
    EXPECT_TRUE(r.out.starts_with("scene: IntroScene\npurse: 3000500000 gold, 12 cash\n")) << r.out;
}

TEST(SaveCommands, StateAndSetstate) {
    Folder f;
    // The frames come first because the first expected state already holds the daily check's pay.
    // The setstate text has no version, yet the state printed after it still shows version 1.
    auto r = Anvil(f.dir,
                   "frames 2\n"
                   "state gameData\n"
                   "setstate gameData "
                   "{\"gold\":\"3000000000\",\"cash\":\"7\",\"strengthenGrade\":\"4\",\"cupon\":\"0\"}\n"
                   "state gameData\n"
                   "state workData\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // A new game's 40,000,000 gold and the first daily check's 500,000.
    EXPECT_EQ(
        r.out,
        "{\"version\":\"1\",\"gold\":\"40500000\",\"cash\":\"5\",\"strengthenGrade\":\"1\",\"cupon\":\"0\"}\n"
        "{\"version\":\"1\",\"gold\":\"3000000000\",\"cash\":\"7\",\"strengthenGrade\":\"4\",\"cupon\":\"0\"}"
        "\n"
        "{\"version\":\"1\",\"battleState\":\"0\",\"enemy_level\":\"1\",\"hp_level\":\"1\",\"cri_level\":"
        "\"1\","
        "\"selectWeapon_slot\":\"-1\",\"dragon_level_fire\":\"0\",\"dragon_level_ice\":\"0\",\"dragon_level_"
        "land\":"
        "\"0\",\"dragon_level_silver\":\"0\",\"dragon_level_steel\":\"0\"}\n");
    // setstate saved both copies; the next run loads them.
    auto next = Anvil(f.dir, "frames 2\nstate gameData\n");
    // The gold is exactly what setstate left: the second run on the same folder pays no further
    // 500,000.
    EXPECT_EQ(next.out,
              "{\"version\":\"1\",\"gold\":\"3000000000\",\"cash\":\"7\",\"strengthenGrade\":\"4\",\"cupon\":"
              "\"0\"}\n");
}

// A text with some keys only changes those: the others keep their values, and one info line
// (not an error per missing key) names them, and any key the management does not have.
TEST(SaveCommands, PartialSetstateKeepsTheOtherKeysWithOneLine) {
    // text is what setstate gets, state the whole state expected afterwards and line the info line
    // on stderr. In the second case the given version 4 is not taken, and the line names version
    // neither as kept nor as ignored.
    struct Case {
        const char *text, *state, *line;
    } cases[] = {
        {R"({"gold":"7"})", R"({"version":"1","gold":"7","cash":"5","strengthenGrade":"1","cupon":"0"})",
         "[info] setstate gameData: kept cash, strengthenGrade, cupon\n"},
        {R"({"cash":"9","golds":"1","version":"4"})",
         R"({"version":"1","gold":"40500000","cash":"9","strengthenGrade":"1","cupon":"0"})",
         "[info] setstate gameData: kept gold, strengthenGrade, cupon; ignored golds (not its keys)\n"},
    };
    for (const auto& c : cases) {
        Folder f;
        // The new folder for each case makes the kept values those of a new game, so the first
        // case's gold of 7 cannot show up in the second.
        auto r = Anvil(f.dir, std::string("frames 2\nsetstate gameData ") + c.text + "\nstate gameData\n");
        ASSERT_EQ(r.status, 0) << r.err;
        // The whole output is compared, so setstate itself must print nothing to stdout.
        EXPECT_EQ(r.out, std::string(c.state) + "\n");
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
        // The first and the last "setstate" are at the same place only when the word is there
        // once; the check above has already shown that it is there.
        EXPECT_EQ(r.err.find("setstate"), r.err.rfind("setstate")) << "one line: " << r.err;
        EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
        // A new folder's missing files are its only warnings.
        EXPECT_EQ(r.err.find("[warning] InfoManagement"), std::string::npos) << r.err;
    }
    // The inventory's twenty slots: the line names ten keys and counts the rest.
    Folder f;
    // The state has 2 counts and 20 slots of 4 keys, 82 in all. One is set, so 81 are kept: 10
    // named and 71 counted.
    auto r = Anvil(f.dir, "frames 2\nsetstate invenData {\"inven_itemIdx_0\":\"3\"}\nstate invenData\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"inven_itemIdx_0\":\"3\",\"inven_count_0\":\"0\""), std::string::npos) << r.out;
    EXPECT_NE(
        r.err.find("[info] setstate invenData: kept invenSlotCount, count, inven_slot_0, inven_count_0, "
                   "inven_strengthenGrade_0, inven_slot_1, inven_itemIdx_1, inven_count_1, "
                   "inven_strengthenGrade_1, inven_slot_2 and 71 more\n"),
        std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
}

TEST(SaveCommands, BadKeysAndTextsFailTheirLine) {
    struct Case {
        const char *script, *message;
    } cases[] = {
        {"state diceData\n", "script line 1: state: no management is registered under 'diceData'"},
        {"setstate gameData [1]\n",
         "script line 1: setstate: gameData did not take the text: not a JSON object"},
        {"setstate\n", "script line 1: setstate: a key is needed"},
        {"setstate invenData {\"inven_count_0\":\"-7\"}\n",
         "script line 1: setstate: invenData did not take the text: invenData: inven_count_0 -7 is below 0"},
        {"setstate gameData {\"strengthenGrade\":\"3950\"}\n",
         "script line 1: setstate: gameData did not take the text: gameData: strengthenGrade 3950 is above "
         "3900"},
        {"loadfile nope\n", "script line 1: loadfile: no management is registered under 'nope'"},
    };
    for (const auto& c : cases) {
        Folder f;
        // No frames line comes first, so the commands must find their managements, and refuse bad
        // values, before the script has run a frame.
        auto r = Anvil(f.dir, c.script);
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // A refused text is said in its line alone.
        if (std::string(c.message).find("did not take") != std::string::npos) {
            EXPECT_EQ(r.err.find("[error]"), std::string::npos) << "one line: " << r.err;
        }
    }
}

TEST(SaveCommands, SavefileAndLoadfileUseTheManagementsOwnFile) {
    Folder f;
    // The order matters: savefile keeps 40500000, setstate makes the live gold 1, and loadfile
    // must bring the first amount back. If loadfile did nothing, or read the copies setstate
    // saves, the last line would show 1.
    auto r = Anvil(f.dir,
                   "frames 2\n"
                   "savefile gameData\n"
                   "setstate gameData {\"gold\":\"1\"}\n"
                   "loadfile gameData\n"
                   "state gameData\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"version\":\"1\",\"gold\":\"40500000\",\"cash\":\"5\",\"strengthenGrade\":\"1\",\"cupon\":"
              "\"0\"}\n");
    // The name starts with a small g, as the script's key does; the file the plain run loads is
    // GameData.bytes. Where file names are case-sensitive these are two files, so setstate's save
    // does not replace this one.
    EXPECT_TRUE(fs::exists(f.dir / "gameData.bytes"));
}
