// The data folder as one game's own: a second game on it leaves it alone, a script's first line
// already sees the saves, and a run whose last save point could not be written says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/ServerMgr.h"
#include "game/GameInfoMgr.h"
#include "support/Process.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

struct Folder : TempFolder {
    Folder() : TempFolder("folder") {}
};

ProcessResult Anvil(const fs::path& dir, const std::string& script) {
    return RunProcess({BuiltProgram("anvil").string(), "--headless", "--data-dir", dir.string(), "--seed",
                       "1", "--script", "-"},
                      script);
}

std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& name : FilesStartingWith(dir, "")) files[name] = ReadBytes(dir / name);
    return files;
}

const std::string kPurse = R"({"version":"1","gold":"5000","cash":"3","strengthenGrade":"8","cupon":"0"})";

}  // namespace

TEST(DataFolder, ASecondGameOnAFolderInUseRefusesAndWritesNothingWhileTheFirstPlaysOn) {
    Folder f;
    anvil::AppOptions o;
    o.dataDir = f.dir.string();
    TestRun first(o);
    first.Frames(2);
    anvil::GameDataManagement& purse = anvil::GameInfoMgr::Instance()->gameData;
    purse.SetGold(999'999'999);
    anvil::ServerMgr::Save(anvil::save::gameData);
    anvil::ServerMgr::WaitForSaves();
    const auto before = Snapshot(f.dir);

    for (const char* script : {"frames 2\nsetstate gameData {\"gold\":\"1\"}\nquit\n", ""}) {
        auto second = RunProcess(
            {BuiltProgram("anvil").string(), "--headless", "--data-dir", f.dir.string(), "--script", "-"},
            script);
        EXPECT_EQ(second.status, 2);
        EXPECT_EQ(second.out, "");
        EXPECT_EQ(second.err, "anvil: cannot use data folder " + f.dir.string() +
                                  ": another game is running on it (process " + std::to_string(::getpid()) +
                                  ")\n");
    }
    EXPECT_EQ(Snapshot(f.dir), before);
    // The savetool leaves it alone as well.
    auto tool = RunProcess({BuiltProgram("savetool").string(), "encode", (f.dir / "GameData.bytes").string()},
                           kPurse);
    EXPECT_EQ(tool.status, 1);
    EXPECT_NE(tool.err.find("is in use by a running game"), std::string::npos) << tool.err;
    EXPECT_EQ(Snapshot(f.dir), before);

    // The first game goes on saving its own purse.
    first.Frames(2);
    purse.AddGold(1);
    anvil::ServerMgr::Save(anvil::save::gameData);
    anvil::ServerMgr::WaitForSaves();
    EXPECT_NE(JsonOfSaveFileAt(f.dir / "GameData.bytes").find("\"gold\":\"1000000000\""), std::string::npos);
}

TEST(DataFolder, AFolderIsFreeAgainOnceItsGameHasEnded) {
    Folder f;
    for (int run = 0; run < 2; ++run) {
        auto r = Anvil(f.dir, "frames 1\nquit\n");
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

// The saves are read on the intro's first frame; a script's first command does not wait for it.
TEST(DataFolder, AScriptsFirstLineSeesTheLoadedSaves) {
    // Then the intro's first frame does not read them again over what the script set; its daily
    // check pays day 1 on top.
    struct Case {
        const char* script;
        const char *first, *later;
    } cases[] = {
        {"state gameData\n", R"({"version":"1","gold":"5000","cash":"3","strengthenGrade":"8","cupon":"0"})",
         R"({"version":"1","gold":"505000","cash":"3","strengthenGrade":"8","cupon":"0"})"},
        {"setstate gameData {\"cash\":\"42\"}\nstate gameData\n",
         R"({"version":"1","gold":"5000","cash":"42","strengthenGrade":"8","cupon":"0"})",
         R"({"version":"1","gold":"505000","cash":"42","strengthenGrade":"8","cupon":"0"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Folder f;
        WriteBytes(f.dir / "GameData.bytes", SaveFileOf(kPurse));
        WriteBytes(f.dir / "GameData_1.bytes", SaveFileOf(kPurse));
        auto r = Anvil(f.dir, std::string(c.script) + "frames 3\nstate gameData\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(c.first) + "\n" + c.later + "\n");
        EXPECT_EQ(JsonOfSaveFileAt(f.dir / "GameData.bytes"), c.later);
    }
}

TEST(DataFolder, ARunWhoseLastSavePointCouldNotBeWrittenExitsWithOne) {
    Folder f;
    // A folder where the save point's journal should go: every save point of two files or more
    // fails, at the end as well.
    fs::create_directories(f.dir / "savepoint.journal" / "in-the-way");
    auto r = Anvil(f.dir, "frames 2\nsetstate gameData {\"gold\":\"7\"}\nquit\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("a save point could not be written before the end"), std::string::npos) << r.err;
    fs::remove_all(f.dir / "savepoint.journal");
    auto fine = Anvil(f.dir, "frames 2\nsetstate gameData {\"gold\":\"7\"}\nquit\n");
    EXPECT_EQ(fine.status, 0) << fine.err;
}
