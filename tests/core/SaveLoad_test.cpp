// Loading and saving through the registry: which copy loads, what is kept, what a save writes,
// and what a failed write leaves.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <memory>

#include "core/FileServer.h"
#include "core/ServerMgr.h"
#include "game/GameInfoMgr.h"
#include "game/TableMgr.h"
#include "platform/Log.h"
#include "platform/SaveWriter.h"
#include "platform/Widgets.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"

using namespace anvil;
using namespace testing_support;
using platform::LogCapture;
using platform::LogLevel;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kClock = testing_support::kStartTicks;  // a fixed start, so kept names are known

// Starting the device clock at a fixed value fixes the number in a kept copy's name,
// "GameData.bytes.corrupt-" plus the ticks, so a test can write that name down before the load
// makes it.
AppOptions FixedClock() {
    AppOptions o;
    o.clock = kClock;
    return o;
}

// Values are quoted because the load refuses a bare number. Cash 7 and grade 3 differ from the new
// game's 5 and 1, so a loaded purse cannot pass for a fresh one. The key order matters too: a test
// compares a later save with this text as a whole.
std::string PurseJson(int64_t gold) {
    return R"({"version":"1","gold":")" + std::to_string(gold) +
           R"(","cash":"7","strengthenGrade":"3","cupon":"0"})";
}

// The states one copy on disk can be in. Missing and Good aside, each kind is a file that exists
// but that the load must refuse as a whole.
enum class Copy { Missing, Good, Cut, NumberValue, BadText, NotJson, NotObject };

void Put(const fs::path& path, Copy kind, int64_t gold) {
    switch (kind) {
        case Copy::Missing: return;
        case Copy::Good: WriteBytes(path, SaveFileOf(PurseJson(gold))); return;
        // The new-game purse file is 346 bytes long, so 120 bytes end well before a whole save
        // does.
        case Copy::Cut: WriteBytes(path, SaveFileOf(PurseJson(gold)).substr(0, 120)); return;
        // The bare number equals the new-game gold. In the row where both copies are unreadable,
        // the gold therefore cannot tell a refused backup from an accepted one; the error count
        // and the kept files do that.
        case Copy::NumberValue:
            WriteBytes(path, SaveFileOf(R"({"version":"1","gold":40000000,"cash":"5"})"));
            return;
        case Copy::BadText:
            WriteBytes(path, SaveFileOf(R"({"version":"1","gold":"abc","cash":"5"})"));
            return;
        case Copy::NotJson: WriteBytes(path, SaveFileOf("gold=40000000")); return;
        case Copy::NotObject: WriteBytes(path, SaveFileOf(R"(["gold","1"])")); return;
    }
}

// Looks the instance up on every call, so a test that starts a second run does not read through a
// reference taken in the first.
GameDataManagement& Purse() { return GameInfoMgr::Instance()->gameData; }
ServerBase* Server(const char* key) { return ServerMgr::Instance()->GetServer(key); }

}  // namespace

TEST(SaveLoad, WhichCopyLoads) {
    // Main means the bytes were copied aside while the file stayed under its own name. The Moved
    // values mean the file no longer exists under that name, which happens when neither copy could
    // be loaded.
    enum class Kept { Nothing, Main, MainMoved, BackupMoved, BothMoved };
    // Gold tells where the purse came from: 100 is the main file, 200 the backup and 40,000,000 a
    // new game. The warnings field leaves out the "no Exists path" lines, which are counted apart.
    struct Case {
        const char* what;
        Copy main, backup;
        int64_t gold;
        Kept kept;
        size_t errors, warnings;
    } cases[] = {
        {"both readable: the main file", Copy::Good, Copy::Good, 100, Kept::Nothing, 0, 0},
        {"no files: a new game", Copy::Missing, Copy::Missing, 40'000'000, Kept::Nothing, 0, 0},
        {"a cut main file loads from _1", Copy::Cut, Copy::Good, 200, Kept::Main, 1, 0},
        {"a missing main file loads from _1", Copy::Missing, Copy::Good, 200, Kept::Nothing, 0, 1},
        {"a missing main file and an unreadable _1: a new game", Copy::Missing, Copy::Cut, 40'000'000,
         Kept::BackupMoved, 1, 0},
        {"a number value sends the load to the backup", Copy::NumberValue, Copy::Good, 200, Kept::Main, 1, 0},
        {"a text that does not convert sends the load to the backup", Copy::BadText, Copy::Good, 200,
         Kept::Main, 1, 0},
        {"text that is not JSON sends the load to the backup", Copy::NotJson, Copy::Good, 200, Kept::Main, 1,
         0},
        {"a JSON list sends the load to the backup", Copy::NotObject, Copy::Good, 200, Kept::Main, 1, 0},
        {"an unreadable main file without a backup: a new game", Copy::Cut, Copy::Missing, 40'000'000,
         Kept::MainMoved, 1, 0},
        {"both copies unreadable: a new game", Copy::Cut, Copy::NumberValue, 40'000'000, Kept::BothMoved, 1,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The run comes first because it supplies the data folder. The copies have to be in place
        // before the first frame, since that frame loads them.
        TestRun run(FixedClock());
        const fs::path main = run.dataDir() / "GameData.bytes", backup = run.dataDir() / "GameData_1.bytes";
        Put(main, c.main, 100);
        Put(backup, c.backup, 200);
        const std::string mainBytes = ReadBytes(main), backupBytes = ReadBytes(backup);
        LogCapture log;
        run.Frames(2);  // the intro's first frame loads everything
        ASSERT_TRUE(ServerMgr::isLogin);
        EXPECT_EQ(Purse().getGold(), c.gold);
        const auto errors = log.Texts(LogLevel::Error);
        EXPECT_EQ(errors.size(), c.errors);
        // Every later management was loaded too: the six other files are missing.
        // A missing save file is a warning of its own; the case's warnings are the others.
        EXPECT_EQ(
            log.Count(LogLevel::Warning, "no Exists path :" + (run.dataDir() / "WorkData.bytes").string()),
            1u);
        // Takes the plain missing-file warnings off the total. With no main file and a good
        // backup, one warning is left over: the line saying that the backup was loaded.
        EXPECT_EQ(log.Texts(LogLevel::Warning).size() - log.Count(LogLevel::Warning, "no Exists path :"),
                  c.warnings);

        const auto keptMain = FilesStartingWith(run.dataDir(), "GameData.bytes.corrupt-");
        const auto keptBackup = FilesStartingWith(run.dataDir(), "GameData_1.bytes.corrupt-");
        const bool mainKept = c.kept == Kept::Main || c.kept == Kept::MainMoved || c.kept == Kept::BothMoved;
        const bool backupKept = c.kept == Kept::BackupMoved || c.kept == Kept::BothMoved;
        // These two checks stop the case when they fail, because the lines below index element 0
        // of the lists.
        ASSERT_EQ(keptMain.size(), mainKept ? 1u : 0u);
        ASSERT_EQ(keptBackup.size(), backupKept ? 1u : 0u);
        if (mainKept) {
            EXPECT_EQ(ReadBytes(run.dataDir() / keptMain[0]), mainBytes);
        }
        if (backupKept) {
            EXPECT_EQ(ReadBytes(run.dataDir() / keptBackup[0]), backupBytes);
        }
        if (c.kept == Kept::Main) {
            // Loaded from the backup: the main file stays until the next save; its bytes are kept.
            EXPECT_EQ(ReadBytes(main), mainBytes);
        } else if (c.kept != Kept::Nothing) {
            // A new game: the unreadable copies moved aside, named in one error line.
            EXPECT_FALSE(fs::exists(main));
            // With both copies unreadable there is one error line, so both kept names must appear
            // in that same line. Using at() throws if no error was logged, where an index would
            // read past the end.
            for (const auto& k : keptMain) EXPECT_NE(errors.at(0).find(k), std::string::npos) << errors.at(0);
            for (const auto& k : keptBackup)
                EXPECT_NE(errors.at(0).find(k), std::string::npos) << errors.at(0);
        }
        if (c.main == Copy::Missing && c.backup == Copy::Good) {
            EXPECT_TRUE(
                log.Has(LogLevel::Warning,
                        "FileServer::LoadFile()[ main copy missing, loaded the backup ] : " + main.string()));
        }
        // Loading writes no save file.
        ServerMgr::WaitForSaves();
        // No case puts an inventory file in the folder, so one found here could only have been
        // written by the load. The wait before it lets a pending background write land first.
        EXPECT_TRUE(FilesStartingWith(run.dataDir(), "InvenData").empty());
        // The main file must still exist exactly when the case created it and the load did not
        // move it away. A cut main file with a good backup stays; the same file without a backup
        // is gone.
        EXPECT_EQ(fs::exists(main),
                  c.main != Copy::Missing && c.kept != Kept::MainMoved && c.kept != Kept::BothMoved);
    }
}

TEST(SaveLoad, APartlyReadCopyLeavesNoTrace) {
    TestRun run;
    // Gold and cash convert, then the coupon count is a number: the whole copy is unreadable.
    WriteBytes(run.dataDir() / "GameData.bytes",
               SaveFileOf(R"({"version":"1","gold":"100","cash":"7","strengthenGrade":"9","cupon":0})"));
    // The backup leaves out cash and grade on purpose: a 7 or a 9 left behind by the refused main
    // file would then show, as nothing overwrites it.
    WriteBytes(run.dataDir() / "GameData_1.bytes", SaveFileOf(R"({"version":"1","gold":"200"})"));
    run.Frames(2);
    EXPECT_EQ(Purse().getGold(), 200);
    // A new game has cash 5, so 0 rules out the new-game value as well as the 7 from the main
    // file.
    EXPECT_EQ(Purse().getCash(), 0);             // missing from the backup: the constructor's value
    EXPECT_EQ(Purse().getStrengthenGrade(), 1);  // not the 9 of the unreadable copy
}

TEST(SaveLoad, KeptCopiesAreNeverOverwrittenNorKeptTwice) {
    const std::string cut = SaveFileOf(PurseJson(1)).substr(0, 50);
    fs::path dir;
    {
        TestRun run(FixedClock());
        dir = run.dataDir();
        // Takes the name the load is about to choose. The load must then leave the older file
        // alone and keep its own copy under the same name with "-2" added.
        const std::string kept = "GameData.bytes.corrupt-" + std::to_string(run.rt().device().NowTicks());
        WriteBytes(dir / kept, "an older kept copy");
        WriteBytes(dir / "GameData.bytes", cut);
        WriteBytes(dir / "GameData_1.bytes", cut);
        run.Frames(2);
        EXPECT_EQ(ReadBytes(dir / kept), "an older kept copy");
        EXPECT_EQ(ReadBytes(dir / (kept + "-2")), cut);
        // The backup's name was not taken, so it gets no "-2". Only a name that already exists is
        // numbered.
        EXPECT_EQ(ReadBytes(dir / ("GameData_1.bytes.corrupt-" + std::to_string(kClock))), cut);
    }
    // An unreadable main file met at two starts is kept once, and a save then replaces it.
    dir = MakeTempDir("keep-once");
    WriteBytes(dir / "GameData.bytes", cut);
    WriteBytes(dir / "GameData_1.bytes", SaveFileOf(PurseJson(5)));
    // Start 0 keeps the cut bytes and loads 5 from the backup, but leaves the main file as it is,
    // so start 1 meets the same bytes again. The folder is passed in through dataDir so that both
    // runs share it, and the test removes it itself at the end.
    for (int start = 0; start < 2; ++start) {
        AppOptions o = FixedClock();
        o.dataDir = dir.string();
        TestRun run(o);
        run.Frames(2);
        EXPECT_EQ(Purse().getGold(), 5);
        const auto kept = FilesStartingWith(dir, "GameData.bytes.corrupt-");
        ASSERT_EQ(kept.size(), 1u);
        // Saving only at the second start leaves the cut file in place for both loads. The save
        // then replaces the main file while the kept copy holds on to the old bytes.
        if (start == 1) {
            Server("gameData")->SendData();
            ServerMgr::WaitForSaves();
            EXPECT_EQ(JsonOfSaveFileAt(dir / "GameData.bytes"), PurseJson(5));
            EXPECT_EQ(ReadBytes(dir / kept[0]), cut);
        }
    }
    fs::remove_all(dir);
}

TEST(SaveLoad, SavingTwiceGivesIdenticalMainAndBackup) {
    TestRun run;
    run.Frames(2);
    Server("gameData")->SendData();
    ServerMgr::WaitForSaves();
    const fs::path main = run.dataDir() / "GameData.bytes", backup = run.dataDir() / "GameData_1.bytes";
    const std::string first = ReadBytes(main);
    // Pins the length of a new-game purse file, so a change in what is written that alters its
    // size shows up here.
    EXPECT_EQ(first.size(), 346u);
    EXPECT_EQ(ReadBytes(backup), first);
    // Nothing changed in between, so equal bytes show that the file's content depends on the data
    // alone and not on the time or the number of the save.
    Server("gameData")->SendData();
    ServerMgr::WaitForSaves();
    EXPECT_EQ(ReadBytes(main), first);
    EXPECT_EQ(ReadBytes(backup), first);
    // The rank file holds its version and the moment of the last weekly prize (none yet).
    Server("rankData")->SendData();
    ServerMgr::WaitForSaves();
    EXPECT_EQ(JsonOfSaveFileAt(run.dataDir() / "RankData.bytes"), R"({"version":"1","remainTime":"0"})");
    EXPECT_EQ(ReadBytes(run.dataDir() / "RankData_1.bytes"), ReadBytes(run.dataDir() / "RankData.bytes"));
}

TEST(SaveLoad, ThreeThousandMillionGoldIsSavedExactly) {
    std::string bytes;
    {
        TestRun first;
        first.Frames(2);
        // 3,000,000,000 is above 2,147,483,647, the largest signed 32-bit value. Held in 32 bits
        // anywhere on the way out or back, it would come back as -1,294,967,296.
        Purse().SetGold(3'000'000'000LL);
        Server("gameData")->SendData();
        ServerMgr::WaitForSaves();
        bytes = ReadBytes(first.dataDir() / "GameData.bytes");
    }
    EXPECT_NE(JsonOfSaveFile(bytes).find(R"("gold":"3000000000")"), std::string::npos);
    TestRun second;
    // The bytes travel from the first run's folder to the second's in memory, and are written
    // before the frames that load them.
    WriteBytes(second.dataDir() / "GameData.bytes", bytes);
    second.Frames(2);
    EXPECT_EQ(Purse().getGold(), 3'000'000'000LL);
}

// A disk that refuses a save point: the player hears it once, nothing on disk changes, and the
// save point is written with the next one once the disk takes it again.
TEST(SaveLoad, AFailedSavePointTellsThePlayerOnceAndIsWrittenWithTheNextOne) {
    AppOptions o;
    o.scene = "MainScene";
    TestRun run(o);
    run.Frames(3);
    ServerMgr::WaitForSaves();  // the start's own preference save is not part of this
    // The probe holds its own share of the flag, so the flag lives as long as the probe even
    // though run is destroyed after this local. It is atomic because the writer thread may read it
    // while the test changes it.
    auto full = std::make_shared<std::atomic<bool>>(true);
    // A non-empty answer makes the step fail with that text as its reason; an empty one lets it go
    // on. Only steps that begin with "write " are refused, and only while the flag is set.
    run.rt().saveWriter().SetProbe([full](std::string_view step) {
        return full->load() && step.starts_with("write ") ? std::string("No space left on device")
                                                          : std::string();
    });
    // Counts the boxes present now, not the times one was shown. Object name and text must both
    // match, so another object with the same string does not count.
    auto boxes = [&] {
        size_t n = 0;
        std::vector<platform::Text*> texts;
        run.engine().ForEachRoot(
            [&](platform::GameObject* root) { root->GetComponentsInChildren(texts, true); });
        for (platform::Text* t : texts)
            if (t->gameObject()->name() == "text" &&
                t->text == TableMgr::Instance()->stringTable.GetText(1377))
                ++n;
        return n;
    };
    LogCapture log;
    // A sale's save point: the purse and the inventory.
    Purse().SetGold(123);
    ServerMgr::Save(save::gameData);
    GameInfoMgr::Instance()->invenData.SetItem(InvenData(3, 1, 1, 45));
    ServerMgr::Save(save::invenData);
    // The order is save, frame, wait, frame. The writer meets the failure during the wait, so the
    // second frame is needed for the game to put the message on screen.
    run.Frames(1);
    ServerMgr::WaitForSaves();
    run.Frames(1);
    // Two files were saved but one line is expected: purse and inventory fail as one set, and the
    // line names the purse file.
    EXPECT_EQ(log.Count(LogLevel::Error, "GameInfoBase::WriteDataDelegate()[ write failed : gamedata ] : " +
                                             (run.dataDir() / "GameData.bytes").string() +
                                             " (No space left on device); kept for the next save point"),
              1u);
    EXPECT_EQ(boxes(), 1u);
    EXPECT_FALSE(fs::exists(run.dataDir() / "GameData.bytes"));
    // The inventory must be absent too. A purse on disk without the inventory of the same sale
    // would be half a save point.
    EXPECT_FALSE(fs::exists(run.dataDir() / "InvenData.bytes"));

    // Still full: logged again, told no more.
    ServerMgr::Save(save::misstionData);
    run.Frames(1);
    ServerMgr::WaitForSaves();
    run.Frames(1);
    // The count covers the whole capture: one line from the first failed save point and one from
    // this one.
    EXPECT_EQ(log.Count(LogLevel::Error, "kept for the next save point"), 2u);
    EXPECT_EQ(boxes(), 1u);

    // Room again: the next save point carries everything that waited.
    full->store(false);
    // Only the rank data is asked for here, yet purse, inventory and missions must reach the disk
    // as well. No frame follows the wait, because this part looks at files and log lines and not
    // at boxes.
    ServerMgr::Save(save::rankData);
    run.Frames(1);
    ServerMgr::WaitForSaves();
    EXPECT_NE(JsonOfSaveFileAt(run.dataDir() / "GameData_1.bytes").find(R"("gold":"123")"),
              std::string::npos);
    // The item was built as InvenData(3, 1, 1, 45): its 3 ends the key and its 45 is the value.
    EXPECT_NE(JsonOfSaveFileAt(run.dataDir() / "InvenData.bytes").find(R"("inven_strengthenGrade_3":"45")"),
              std::string::npos);
    for (const char* name : {"GameData", "InvenData", "MisstionData", "RankData"}) {
        EXPECT_TRUE(fs::exists(run.dataDir() / (std::string(name) + ".bytes"))) << name;
        EXPECT_TRUE(fs::exists(run.dataDir() / (std::string(name) + "_1.bytes"))) << name;
    }
    // Still 2, so the save point that succeeded added no failure line.
    EXPECT_EQ(log.Count(LogLevel::Error, "kept for the next save point"), 2u);
    EXPECT_TRUE(FilesStartingWith(run.dataDir(), "savepoint.journal").empty());

    // A later failure is told again.
    full->store(true);
    ServerMgr::Save(save::gameData);
    run.Frames(1);
    ServerMgr::WaitForSaves();
    run.Frames(1);
    // The first box is still counted, so 2 means one new box. The successful save in between is
    // what lets the player be told again.
    EXPECT_EQ(boxes(), 2u);
}

TEST(SaveLoad, AFileInTheWayIsLoggedAndTheSetWrittenOnceItIsGone) {
    TestRun run;
    run.Frames(2);
    // A folder where the file should be: its rename fails for any user, root included.
    fs::create_directory(run.dataDir() / "GameData.bytes");
    LogCapture log;
    Purse().SetGold(123);
    Server("gameData")->SendData();
    ServerMgr::WaitForSaves();
    // Compares the complete list of errors, so a second line of any kind would fail the test too.
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{"GameInfoBase::WriteDataDelegate()[ write failed : gamedata ] : " +
                                        (run.dataDir() / "GameData.bytes").string() +
                                        " (Is a directory); kept for the next save point"}));
    EXPECT_TRUE(fs::is_directory(run.dataDir() / "GameData.bytes"));
    // The backup already holds the new gold although the main file could not be put in place. It
    // is the main file that waits for the next save point.
    EXPECT_NE(JsonOfSaveFileAt(run.dataDir() / "GameData_1.bytes").find(R"("gold":"123")"),
              std::string::npos);
    // The folder is empty, so a plain remove is enough to clear the name. The rank save that
    // follows must then bring the waiting purse with it.
    fs::remove(run.dataDir() / "GameData.bytes");
    Server("rankData")->SendData();
    ServerMgr::WaitForSaves();
    EXPECT_NE(JsonOfSaveFileAt(run.dataDir() / "GameData.bytes").find(R"("gold":"123")"), std::string::npos);
    for (const auto& name : FilesStartingWith(run.dataDir(), ""))
        EXPECT_FALSE(platform::IsTemporaryName(name) || name.starts_with("savepoint.journal")) << name;
}

TEST(SaveLoad, AFullDiskLeavesTheExistingCopiesUnharmed) {
    TestRun run;
    run.Frames(2);
    // Puts good copies of the purse on disk first, so the child has something to damage. The
    // inventory has no file yet, which covers the other case: a failed write must not create one.
    Server("gameData")->SendData();
    ServerMgr::WaitForSaves();
    const std::string before = ReadBytes(run.dataDir() / "GameData.bytes");
    // A child whose files may not grow past 100 bytes stands in for a full disk. It has no writer
    // thread (fork copies only the calling one): it commits its save point itself.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child logs to nowhere, so the errors it is meant to cause do not mix with the test's
        // output.
        platform::Log::SetFile("/dev/null");
        // Growing a file past the limit raises SIGXFSZ, which by default ends the process.
        // Ignored, it lets the write fail with "File too large", the reason checked below.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        // A new amount makes the child's file differ from the one on disk, so a write that got
        // through would show in the comparison with the earlier bytes. The parent's purse keeps
        // its value, as the child works on its own copy of memory.
        Purse().SetGold(999);
        Server("gameData")->SendData();
        Server("invenData")->SendData();
        // Takes what the two SendData calls staged and commits it on this thread.
        const auto r = platform::CommitSaveSet(run.dataDir(), run.rt().saveWriter().TakeStaged());
        // The exit code carries the verdict, since a failed expectation in the child would not
        // reach the parent. _exit skips destructors and exit handlers, so the child does not tear
        // down the run it shares files with.
        _exit(!r.ok && r.error == "File too large" ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write reported with the system's reason";
    // Both copies must match the earlier bytes, so neither the 999 gold nor a file cut at 100
    // bytes may have replaced them.
    EXPECT_EQ(ReadBytes(run.dataDir() / "GameData.bytes"), before);
    EXPECT_EQ(ReadBytes(run.dataDir() / "GameData_1.bytes"), before);
    EXPECT_FALSE(fs::exists(run.dataDir() / "InvenData.bytes"));
    for (const auto& name : FilesStartingWith(run.dataDir(), ""))
        EXPECT_FALSE(platform::IsTemporaryName(name) || name.starts_with("savepoint.journal")) << name;
}

TEST(Registry, SevenServersInLoadOrder) {
    TestRun run;
    // The rows stand in the expected order and are compared by position, so adding or moving a
    // server means changing this table too.
    struct Row {
        const char *key, *file;
    } rows[] = {{"gameData", "GameData"},     {"invenData", "InvenData"},       {"eventData", "EventData"},
                {"castleData", "CastleData"}, {"misstionData", "MisstionData"}, {"rankData", "RankData"},
                {"workData", "WorkData"}};
    const auto& order = ServerMgr::Instance()->getServerList();
    ASSERT_EQ(order.size(), std::size(rows));
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i], rows[i].key);
        // The cast gives null for a server of another type, and the check after it stops the test
        // before that pointer is used.
        auto* server = dynamic_cast<FileServer*>(Server(rows[i].key));
        ASSERT_NE(server, nullptr);
        EXPECT_EQ(server->fileName(), rows[i].file);
        EXPECT_EQ(server->fileName_1(), std::string(rows[i].file) + "_1");
        ASSERT_NE(server->management(), nullptr);
        // The management is named by the key and not by the file. Saved alone, the purse therefore
        // goes to gameData.bytes, which differs from the server's GameData.bytes only in the first
        // letter's case.
        EXPECT_EQ(server->management()->fileName(), rows[i].key);
    }
}

TEST(Registry, UnknownAndDuplicateKeysAreLogged) {
    TestRun run;
    LogCapture log;
    EXPECT_EQ(Server("diceData"), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "ServerMgr::GetSerer()[ not find key : diceData"));
    ServerBase* old = Server("gameData");
    ServerMgr::Instance()->AddServer("gameData", std::make_unique<FileServer>(save::gameData));
    EXPECT_TRUE(log.Has(LogLevel::Error, "ServerMgr::AddServer()[ have key : gameData"));
    // The first server stays registered under the key, so pointers handed out earlier remain the
    // ones in use.
    EXPECT_EQ(Server("gameData"), old);
    EXPECT_EQ(ServerMgr::Instance()->getServerList().size(), 7u);
}

TEST(InfoManagementFile, TheManagementAloneUnderItsOwnName) {
    TestRun run;
    run.Frames(2);
    GameDataManagement& purse = Purse();
    purse.SetGold(42);
    // Written at once by the management itself, without the writer thread, so the file can be read
    // on the next line with no wait.
    purse.SaveFile();
    const fs::path own = run.dataDir() / "gameData.bytes";
    EXPECT_EQ(JsonOfSaveFileAt(own),
              R"({"version":"1","gold":"42","cash":"5","strengthenGrade":"1","cupon":"0"})");
    // Changes the gold in memory so that the 42 read afterwards can only come from the file.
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

    // A folder under the file's name makes the write fail. It can be created because the file was
    // removed above.
    fs::create_directory(run.dataDir() / "gameData.bytes");
    purse.SaveFile();
    EXPECT_EQ(
        log.Count(LogLevel::Error, "InfoManagement::SaveFile()[ false == DezovurUtil.WriteFile ] : gameData"),
        1u);
}
