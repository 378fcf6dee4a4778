// Loading and saving through the registry: which copy loads, what is kept, what a save writes,
// and what a failed write leaves.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "core/FileServer.h"
#include "game/GameInfoMgr.h"
#include "core/ServerMgr.h"
#include "platform/Log.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"

using namespace anvil;
using namespace testing_support;
using platform::LogCapture;
using platform::LogLevel;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kClock = 638'000'000'000'000'000;  // a fixed start, so kept names are known

AppOptions FixedClock() {
    AppOptions o;
    o.clock = kClock;
    return o;
}

std::string PurseJson(int64_t gold) {
    return R"({"version":"1","gold":")" + std::to_string(gold) +
           R"(","cash":"7","strengthenGrade":"3","cupon":"0"})";
}

enum class Copy { Missing, Good, Cut, NumberValue, NotJson, NotObject };

void Put(const fs::path& path, Copy kind, int64_t gold) {
    switch (kind) {
        case Copy::Missing:
            return;
        case Copy::Good:
            WriteBytes(path, SaveFileOf(PurseJson(gold)));
            return;
        case Copy::Cut:
            WriteBytes(path, SaveFileOf(PurseJson(gold)).substr(0, 120));
            return;
        case Copy::NumberValue:
            WriteBytes(path, SaveFileOf(R"({"version":"1","gold":40000000,"cash":"5"})"));
            return;
        case Copy::NotJson:
            WriteBytes(path, SaveFileOf("gold=40000000"));
            return;
        case Copy::NotObject:
            WriteBytes(path, SaveFileOf(R"(["gold","1"])"));
            return;
    }
}

GameDataManagement& Purse() {
    return GameInfoMgr::Instance()->gameData;
}
ServerBase* Server(const char* key) {
    return ServerMgr::Instance()->GetServer(key);
}

}  // namespace

TEST(SaveLoad, WhichCopyLoads) {
    struct Case {
        const char* what;
        Copy main, backup;
        int64_t gold;
        std::vector<std::string> keptAside;  // after the load, besides what stays in place
        size_t errors;
    } cases[] = {
        {"both readable: the main file", Copy::Good, Copy::Good, 100, {}, 0},
        {"no files: a new game", Copy::Missing, Copy::Missing, 40'000'000, {}, 0},
        {"a cut main file loads from _1", Copy::Cut, Copy::Good, 200, {"GameData.bytes.corrupt-"}, 1},
        {"a missing main file starts anew even with a backup", Copy::Missing, Copy::Good, 40'000'000, {}, 0},
        {"a number value sends the load to the backup",
         Copy::NumberValue,
         Copy::Good,
         200,
         {"GameData.bytes.corrupt-"},
         1},
        {"text that is not JSON sends the load to the backup",
         Copy::NotJson,
         Copy::Good,
         200,
         {"GameData.bytes.corrupt-"},
         1},
        {"a JSON list sends the load to the backup",
         Copy::NotObject,
         Copy::Good,
         200,
         {"GameData.bytes.corrupt-"},
         1},
        {"an unreadable main file without a backup: a new game",
         Copy::Cut,
         Copy::Missing,
         40'000'000,
         {"GameData.bytes.corrupt-"},
         1},
        {"both copies unreadable: a new game",
         Copy::Cut,
         Copy::NumberValue,
         40'000'000,
         {"GameData.bytes.corrupt-", "GameData_1.bytes.corrupt-"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestRun run(FixedClock());
        const fs::path main = run.dataDir() / "GameData.bytes", backup = run.dataDir() / "GameData_1.bytes";
        Put(main, c.main, 100);
        Put(backup, c.backup, 200);
        const std::string mainBytes = ReadBytes(main), backupBytes = ReadBytes(backup);
        LogCapture log;
        run.Frames(2);  // the intro's first frame loads everything
        ASSERT_TRUE(ServerMgr::isLogin);
        EXPECT_EQ(Purse().getGold(), c.gold);
        EXPECT_EQ(log.Texts(LogLevel::Error).size(), c.errors);
        // Every later management was loaded too.
        EXPECT_EQ(
            log.Count(LogLevel::Warning, "no Exists path :" + (run.dataDir() / "WorkData.bytes").string()),
            1u);

        std::vector<std::string> kept;
        for (const auto& prefix : c.keptAside) {
            auto found = FilesStartingWith(run.dataDir(), prefix);
            ASSERT_EQ(found.size(), 1u) << prefix;
            kept.push_back(found[0]);
        }
        if (c.gold == 40'000'000 && !kept.empty()) {
            // A new game: the unreadable copies moved aside, named in one error line.
            EXPECT_FALSE(fs::exists(main));
            EXPECT_EQ(ReadBytes(run.dataDir() / kept[0]), mainBytes);
            if (kept.size() == 2) {
                EXPECT_EQ(ReadBytes(run.dataDir() / kept[1]), backupBytes);
            }
            const std::string line = log.Texts(LogLevel::Error).at(0);
            for (const auto& k : kept) EXPECT_NE(line.find(k), std::string::npos) << line;
        } else if (!kept.empty()) {
            // Loaded from the backup: the main file stays until the next save; its bytes are kept.
            EXPECT_EQ(ReadBytes(main), mainBytes);
            EXPECT_EQ(ReadBytes(run.dataDir() / kept[0]), mainBytes);
        }
        // Loading writes no save file.
        EXPECT_TRUE(FilesStartingWith(run.dataDir(), "InvenData").empty());
    }
}

TEST(SaveLoad, APartlyReadCopyLeavesNoTrace) {
    TestRun run;
    // Gold and cash convert, then the coupon count is a number: the whole copy is unreadable.
    WriteBytes(run.dataDir() / "GameData.bytes",
               SaveFileOf(R"({"version":"1","gold":"100","cash":"7","strengthenGrade":"9","cupon":0})"));
    WriteBytes(run.dataDir() / "GameData_1.bytes", SaveFileOf(R"({"version":"1","gold":"200"})"));
    run.Frames(2);
    EXPECT_EQ(Purse().getGold(), 200);
    EXPECT_EQ(Purse().getCash(), 0);             // missing from the backup: the constructor's value
    EXPECT_EQ(Purse().getStrengthenGrade(), 1);  // not the 9 of the unreadable copy
}

TEST(SaveLoad, KeptCopiesAreNeverOverwrittenNorKeptTwice) {
    const std::string cut = SaveFileOf(PurseJson(1)).substr(0, 50);
    fs::path dir;
    {
        TestRun run(FixedClock());
        dir = run.dataDir();
        const std::string kept = "GameData.bytes.corrupt-" + std::to_string(run.rt().device().NowTicks());
        WriteBytes(dir / kept, "an older kept copy");
        WriteBytes(dir / "GameData.bytes", cut);
        WriteBytes(dir / "GameData_1.bytes", cut);
        run.Frames(2);
        EXPECT_EQ(ReadBytes(dir / kept), "an older kept copy");
        EXPECT_EQ(ReadBytes(dir / (kept + "-2")), cut);
        EXPECT_EQ(ReadBytes(dir / ("GameData_1.bytes.corrupt-" + std::to_string(kClock))), cut);
    }
    // An unreadable main file met at two starts is kept once, and a save then replaces it.
    dir = MakeTempDir("keep-once");
    WriteBytes(dir / "GameData.bytes", cut);
    WriteBytes(dir / "GameData_1.bytes", SaveFileOf(PurseJson(5)));
    for (int start = 0; start < 2; ++start) {
        AppOptions o = FixedClock();
        o.dataDir = dir.string();
        TestRun run(o);
        run.Frames(2);
        EXPECT_EQ(Purse().getGold(), 5);
        const auto kept = FilesStartingWith(dir, "GameData.bytes.corrupt-");
        ASSERT_EQ(kept.size(), 1u);
        if (start == 1) {
            Server("gameData")->SendData();
            EXPECT_EQ(JsonOfSaveFile(ReadBytes(dir / "GameData.bytes")), PurseJson(5));
            EXPECT_EQ(ReadBytes(dir / kept[0]), cut);
        }
    }
    fs::remove_all(dir);
}

TEST(SaveLoad, SavingTwiceGivesIdenticalMainAndBackup) {
    TestRun run;
    run.Frames(2);
    Server("gameData")->SendData();
    const fs::path main = run.dataDir() / "GameData.bytes", backup = run.dataDir() / "GameData_1.bytes";
    const std::string first = ReadBytes(main);
    EXPECT_EQ(first.size(), 346u);
    EXPECT_EQ(ReadBytes(backup), first);
    Server("gameData")->SendData();
    EXPECT_EQ(ReadBytes(main), first);
    EXPECT_EQ(ReadBytes(backup), first);
    // An empty management writes its version only.
    Server("rankData")->SendData();
    EXPECT_EQ(JsonOfSaveFile(ReadBytes(run.dataDir() / "RankData.bytes")), R"({"version":"1"})");
    EXPECT_EQ(ReadBytes(run.dataDir() / "RankData_1.bytes"), ReadBytes(run.dataDir() / "RankData.bytes"));
}

TEST(SaveLoad, ThreeThousandMillionGoldIsSavedExactly) {
    std::string bytes;
    {
        TestRun first;
        first.Frames(2);
        Purse().SetGold(3'000'000'000LL);
        Server("gameData")->SendData();
        bytes = ReadBytes(first.dataDir() / "GameData.bytes");
    }
    EXPECT_NE(JsonOfSaveFile(bytes).find(R"("gold":"3000000000")"), std::string::npos);
    TestRun second;
    WriteBytes(second.dataDir() / "GameData.bytes", bytes);
    second.Frames(2);
    EXPECT_EQ(Purse().getGold(), 3'000'000'000LL);
}

TEST(SaveLoad, AFailedWriteIsLoggedAndTheOtherCopyStillWritten) {
    for (const char* blocked : {"GameData.bytes", "GameData_1.bytes"}) {
        SCOPED_TRACE(blocked);
        TestRun run;
        run.Frames(2);
        // A folder where the file should be: the rename fails for any user, root included.
        fs::create_directory(run.dataDir() / blocked);
        LogCapture log;
        Purse().SetGold(123);
        Server("gameData")->SendData();
        const auto errors = log.Texts(LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "GameInfoBase::WriteDataDelegate()[ write failed : gamedata ] : " +
                                 (run.dataDir() / blocked).string() + " (Is a directory)");
        const std::string other =
            std::string(blocked) == "GameData.bytes" ? "GameData_1.bytes" : "GameData.bytes";
        EXPECT_NE(JsonOfSaveFile(ReadBytes(run.dataDir() / other)).find(R"("gold":"123")"),
                  std::string::npos);
        EXPECT_TRUE(fs::is_directory(run.dataDir() / blocked));
        EXPECT_TRUE(FilesStartingWith(run.dataDir(), std::string(blocked) + ".tmp").empty());
    }
}

TEST(SaveLoad, AFullDiskLeavesTheExistingCopiesUnharmed) {
    TestRun run;
    run.Frames(2);
    Server("gameData")->SendData();
    const std::string before = ReadBytes(run.dataDir() / "GameData.bytes");
    // A child whose files may not grow past 100 bytes stands in for a full disk.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::Log::SetFile("/dev/null");
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        LogCapture log;
        Purse().SetGold(999);
        Server("gameData")->SendData();
        const bool bothLogged = log.Count(LogLevel::Error, "(File too large)") == 2;
        _exit(bothLogged ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "both failed writes logged with the system's reason";
    EXPECT_EQ(ReadBytes(run.dataDir() / "GameData.bytes"), before);
    EXPECT_EQ(ReadBytes(run.dataDir() / "GameData_1.bytes"), before);
    EXPECT_TRUE(FilesStartingWith(run.dataDir(), "GameData.bytes.tmp").empty());
}

TEST(Registry, SevenServersInLoadOrder) {
    TestRun run;
    struct Row {
        const char *key, *file;
    } rows[] = {{"gameData", "GameData"},     {"invenData", "InvenData"},       {"eventData", "EventData"},
                {"castleData", "CastleData"}, {"misstionData", "MisstionData"}, {"rankData", "RankData"},
                {"workData", "WorkData"}};
    const auto& order = ServerMgr::Instance()->getServerList();
    ASSERT_EQ(order.size(), std::size(rows));
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i], rows[i].key);
        auto* server = dynamic_cast<FileServer*>(Server(rows[i].key));
        ASSERT_NE(server, nullptr);
        EXPECT_EQ(server->fileName(), rows[i].file);
        EXPECT_EQ(server->fileName_1(), std::string(rows[i].file) + "_1");
        ASSERT_NE(server->management(), nullptr);
        EXPECT_EQ(server->management()->fileName(), rows[i].key);
    }
}

TEST(Registry, UnknownAndDuplicateKeysAreLogged) {
    TestRun run;
    LogCapture log;
    EXPECT_EQ(Server("diceData"), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "ServerMgr::GetSerer()[ not find key : diceData"));
    ServerBase* old = Server("gameData");
    ServerMgr::Instance()->AddServer("gameData", std::make_unique<FServer_GameData>());
    EXPECT_TRUE(log.Has(LogLevel::Error, "ServerMgr::AddServer()[ have key : gameData"));
    EXPECT_EQ(Server("gameData"), old);
    EXPECT_EQ(ServerMgr::Instance()->getServerList().size(), 7u);
}

TEST(InfoManagementFile, TheManagementAloneUnderItsOwnName) {
    TestRun run;
    run.Frames(2);
    GameDataManagement& purse = Purse();
    purse.SetGold(42);
    purse.SaveFile();
    const fs::path own = run.dataDir() / "gameData.bytes";
    EXPECT_EQ(JsonOfSaveFile(ReadBytes(own)),
              R"({"version":"1","gold":"42","cash":"5","strengthenGrade":"1","cupon":"0"})");
    purse.SetGold(1);
    purse.LoadFile();
    EXPECT_EQ(purse.getGold(), 42);

    // Unreadable: logged, nothing changes, the bytes are kept before a later save replaces them.
    WriteBytes(own,
               "\x05"
               "abc");
    LogCapture log;
    purse.LoadFile();
    EXPECT_EQ(purse.getGold(), 42);
    EXPECT_EQ(log.Count(LogLevel::Error, "InfoManagement::LoadFile()[ unreadable ] : " + own.string()), 1u);
    EXPECT_EQ(FilesStartingWith(run.dataDir(), "gameData.bytes.corrupt-").size(), 1u);

    // Missing: the new-game state.
    fs::remove(own);
    purse.SetGold(1);
    purse.LoadFile();
    EXPECT_EQ(purse.getGold(), 40'000'000);

    fs::create_directory(run.dataDir() / "gameData.bytes");
    purse.SaveFile();
    EXPECT_EQ(
        log.Count(LogLevel::Error, "InfoManagement::SaveFile()[ false == DezovurUtil.WriteFile ] : gameData"),
        1u);
}
