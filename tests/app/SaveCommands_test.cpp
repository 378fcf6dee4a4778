// The game's save files seen from its command line: the plain run's purse line and the script's
// state, setstate, savefile and loadfile commands.
#include <gtest/gtest.h>

#include "support/Process.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path dir = MakeTempDir("app");
    ~Folder() { fs::remove_all(dir); }
};

ProcessResult Anvil(const fs::path& dir, const std::string& script = "") {
    std::vector<std::string> argv{
        BuiltProgram("anvil").string(), "--headless", "--data-dir", dir.string(), "--seed", "1"};
    if (!script.empty()) argv.insert(argv.end(), {"--script", "-"});
    return RunProcess(argv, script);
}

}  // namespace

TEST(SaveCommands, PlainRunPrintsTheSceneThenThePurse) {
    Folder f;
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
    EXPECT_EQ(next.out,
              "{\"version\":\"1\",\"gold\":\"3000000000\",\"cash\":\"7\",\"strengthenGrade\":\"4\",\"cupon\":"
              "\"0\"}\n");
}

TEST(SaveCommands, BadKeysAndTextsFailTheirLine) {
    struct Case {
        const char *script, *message;
    } cases[] = {
        {"state diceData\n", "script line 1: state: no management is registered under 'diceData'"},
        {"setstate gameData [1]\n", "script line 1: setstate: gameData did not take the text (see the log)"},
        {"setstate\n", "script line 1: setstate: a key is needed"},
        {"loadfile nope\n", "script line 1: loadfile: no management is registered under 'nope'"},
    };
    for (const auto& c : cases) {
        Folder f;
        auto r = Anvil(f.dir, c.script);
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST(SaveCommands, SavefileAndLoadfileUseTheManagementsOwnFile) {
    Folder f;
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
    EXPECT_TRUE(fs::exists(f.dir / "gameData.bytes"));
}
