// A process killed at any moment of a save point leaves, at the next start, every file of that
// save point old or every one new: children save in a loop and are killed with SIGKILL, at random
// moments and at each step of a commit, and each kill is followed by a start as the game makes it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <random>

#include "core/Define.h"
#include "core/ServerMgr.h"
#include "game/GameInfoMgr.h"
#include "platform/Log.h"
#include "platform/SaveWriter.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"
#include "weapons/UIStrengthenDlg.h"

using namespace anvil;
using namespace testing_support;
using platform::LogCapture;
using platform::LogLevel;
namespace fs = std::filesystem;

namespace {

GameDataManagement& Purse() { return GameInfoMgr::Instance()->gameData; }
MisstionManagement& Missions() { return GameInfoMgr::Instance()->misstionData; }
InvenManagement& Inven() { return GameInfoMgr::Instance()->invenData; }

// The next start on `dir`: an interrupted save point is finished or dropped, then every file loads.
struct Start {
    std::optional<LogCapture> log;
    std::optional<TestRun> run;
    explicit Start(const fs::path& dir, const char* scene = "IntroScene") {
        log.emplace();
        AppOptions o;
        o.dataDir = dir.string();
        o.scene = scene;
        run.emplace(o);
        run->Frames(3);
        // The start's own preference save reaches the disk before a child is forked: the child
        // has no writer thread and commits its own save points.
        run->rt().saveWriter().Flush();
    }
    std::vector<std::string> Errors() const { return log->Texts(LogLevel::Error); }
    // The start found a save point that a kill had interrupted.
    bool Recovered() const {
        return log->Count(LogLevel::Warning, "SaveWriter::Recover()") +
                   log->Count(LogLevel::Info, "SaveWriter::Recover()") >
               0;
    }
    bool Finished() const { return log->Count(LogLevel::Warning, "finished an interrupted save point") > 0; }
};

// Nothing of an interrupted save is left in the folder once a start is over.
void ExpectNoLeftovers(const fs::path& dir, int kill) {
    for (const auto& name : FilesStartingWith(dir, ""))
        EXPECT_FALSE(platform::IsTemporaryName(name) || name.starts_with(platform::kSaveJournal))
            << "kill " << kill << ": " << name;
}

// Commits what the child's handlers staged, on its own thread, asking `probe` at each step.
void CommitHere(TestRun& run, const platform::CommitProbe& probe = {}) {
    platform::CommitSaveSet(run.rt().saveWriter().folder(), run.rt().saveWriter().TakeStaged(), probe);
}

// A child that runs `body` until killed (or ten seconds); `body` reports steps through the fd.
template <class Body>
pid_t Fork(int fds[2], Body body) {
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        body(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    return child;
}

int64_t ReadReports(int fd, int64_t confirmed) {
    int64_t step = 0;
    while (read(fd, &step, sizeof step) == sizeof step) confirmed = std::max(confirmed, step);
    close(fd);
    return confirmed;
}

}  // namespace

// Seven managements in one save point, each carrying the step number: a start after any kill
// finds one step in all of them.
TEST(SaveCrash, KilledAtRandomMomentsEverySavePointLoadsWhole) {
    const fs::path dir = MakeTempDir("crash-all");
    int64_t savePointUs = 0;
    {
        Start start(dir);
        Purse().SetGold(0);
        Purse().SetCash(0);
        Missions().SetSuccessCount(eMISSTION_TYPE::strengthen_make, 0);
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 3; ++i) {
            for (const auto& key : ServerMgr::Instance()->getServerList())
                ServerMgr::Instance()->GetServer(key)->SendData();
            CommitHere(*start.run);
        }
        savePointUs =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
                .count() /
            3;
    }
    // Kills spread over one and a half save points, so that they land in every phase of one.
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int64_t> delayUs(0, savePointUs * 3 / 2);
    int64_t confirmed = 0;
    int interrupted = 0;
    for (int kill = 0; kill < 60; ++kill) {
        Start start(dir);
        interrupted += start.Recovered();
        ASSERT_TRUE(start.Errors().empty()) << "kill " << kill << ": " << start.Errors().front();
        ExpectNoLeftovers(dir, kill);
        const int64_t step = Purse().getGold();
        ASSERT_EQ(Purse().getCash(), step) << "kill " << kill;
        ASSERT_EQ(Missions().GetHaveScucCount(eMISSTION_TYPE::strengthen_make), step) << "kill " << kill;
        // The last step reported, or the one after it when its journal was already in place.
        if (kill > 0) {
            ASSERT_GE(step, confirmed) << "kill " << kill;
            ASSERT_LE(step, confirmed + 1) << "kill " << kill;
        }
        confirmed = step;
        int fds[2];
        const pid_t child = Fork(fds, [&](int report) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            for (int64_t s = confirmed + 1; std::chrono::steady_clock::now() < deadline; ++s) {
                Purse().SetGold(s);
                Purse().SetCash(s);
                Missions().SetSuccessCount(eMISSTION_TYPE::strengthen_make, static_cast<int32_t>(s));
                for (const auto& key : ServerMgr::Instance()->getServerList())
                    ServerMgr::Instance()->GetServer(key)->SendData();
                CommitHere(*start.run);
                if (write(report, &s, sizeof s) != sizeof s) break;
            }
        });
        ASSERT_GE(child, 0);
        usleep(static_cast<useconds_t>(delayUs(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped before it was killed";
        confirmed = ReadReports(fds[0], confirmed);
    }
    EXPECT_GT(confirmed, 0) << "the children never finished a save point: kills came too early";
    EXPECT_GT(interrupted, 0) << "no kill landed inside a save point";
    fs::remove_all(dir);
}

// A sale saves the purse, the inventory and the working weapon in one save point. Killed before
// any step of its commit, the next start finds the gold of the sale without the weapon, or the
// weapon without the gold, never both: selling it again cannot pay twice.
TEST(SaveCrash, KilledAtEachStepOfASaleNeverKeepsBothTheGoldAndTheWeapon) {
    constexpr int32_t kGrade = 45;
    const int64_t price = Define::GetStgSellCost(kGrade);
    const fs::path dir = MakeTempDir("crash-sale");
    int64_t value = 0;  // gold plus the price of the stored weapon: a sale does not change it
    {
        Start start(dir, "MainScene");
        Purse().SetGold(1'000'000);
        Inven().SetItem(InvenData(0, Define::GetStgItemRecord(kGrade)->index, 1, kGrade));
        ServerMgr::Save(save::gameData);
        ServerMgr::Save(save::invenData);
        ServerMgr::WaitForSaves();
        value = Purse().getGold() + price;
    }
    int steps = -1;
    int soldBefore = 0, keptBefore = 0, finished = 0;
    // Round 0 counts the steps of the sale's commit; round r > 0 kills its child before step
    // r - 1, and round r + 1 starts on what that kill left.
    for (int round = 0;; ++round) {
        Start start(dir, "MainScene");
        ASSERT_TRUE(start.Errors().empty()) << "round " << round << ": " << start.Errors().front();
        ExpectNoLeftovers(dir, round);
        InvenData& slot = *Inven().GetItem_SlotIdx(0);
        const bool stored = slot.occupied();
        ASSERT_EQ(Purse().getGold() + (stored ? price : 0), value) << "round " << round;
        if (round >= 2) (stored ? keptBefore : soldBefore) += 1;
        finished += start.Finished();
        if (steps >= 0 && round == steps + 1) break;
        if (!stored) {
            // Bought back, so that every child has a weapon to sell.
            slot = InvenData(0, Define::GetStgItemRecord(kGrade)->index, 1, kGrade);
            Purse().SpendGold(price);
            ServerMgr::Save(save::gameData);
            ServerMgr::Save(save::invenData);
            ServerMgr::WaitForSaves();
        }
        const int64_t killAt = round - 1;  // -1: no kill
        int fds[2];
        const pid_t child = Fork(fds, [&](int report) {
            UIStrengthenDlg& page = *UIStrengthenDlg::Instance();
            page.SetSelectWeapon(Inven().GetItem_SlotIdx(0));
            CommitHere(*start.run);
            page.OnClickSell();
            int64_t at = 0;
            CommitHere(*start.run, [&](std::string_view) {
                if (at == killAt) raise(SIGKILL);
                ++at;
                return std::string();
            });
            if (write(report, &at, sizeof at) != sizeof at) _exit(1);
        });
        ASSERT_GE(child, 0);
        int status = 0;
        waitpid(child, &status, 0);
        const int64_t count = ReadReports(fds[0], -1);
        if (round == 0) {
            ASSERT_TRUE(WIFEXITED(status));
            steps = static_cast<int>(count);
            ASSERT_GT(steps, 10);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the sale's commit has fewer steps";
        }
    }
    // Kills before the journal was in place kept the weapon, later ones sold it.
    EXPECT_GT(keptBefore, 0);
    EXPECT_GT(soldBefore, 0);
    EXPECT_GT(finished, 0) << "no start had to finish a sale whose journal was in place";
    fs::remove_all(dir);
}
