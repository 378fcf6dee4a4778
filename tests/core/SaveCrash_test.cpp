// A process killed at any moment of a save leaves every management loadable in a state that was
// written completely: a child saves in a loop and is killed with SIGKILL at random moments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <random>

#include "game/GameInfoMgr.h"
#include "core/ServerMgr.h"
#include "platform/Log.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"

using namespace anvil;
using namespace testing_support;
using platform::LogCapture;
using platform::LogLevel;

namespace {

// One save point of every management; the purse carries the step number twice.
void SaveAll(int64_t step) {
    GameDataManagement& purse = GameInfoMgr::Instance()->gameData;
    purse.SetGold(step);
    purse.SetCash(step);
    for (const auto& key : ServerMgr::Instance()->getServerList())
        ServerMgr::Instance()->GetServer(key)->SendData();
}

[[noreturn]] void SaveUntilKilled(int64_t from, int reportFd) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int64_t step = from; std::chrono::steady_clock::now() < deadline; ++step) {
        SaveAll(step);
        // Reported only once both copies of every management hold this step.
        if (write(reportFd, &step, sizeof step) != sizeof step) break;
    }
    _exit(0);
}

}  // namespace

TEST(SaveCrash, KilledAtRandomMomentsEveryManagementLoadsACompleteState) {
    TestRun run;
    run.Frames(2);
    // Kills spread over one and a half save points of this machine, so that they land in every
    // phase of a save and now and then just after one.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) SaveAll(0);
    const auto savePointUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count() /
        3;
    int64_t confirmed = 0;
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int64_t> delayUs(0, savePointUs * 3 / 2);
    int killedWhileSaving = 0;
    for (int kill = 0; kill < 200; ++kill) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            SaveUntilKilled(confirmed + 1, fds[1]);
        }
        close(fds[1]);
        usleep(static_cast<useconds_t>(delayUs(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped before it was killed";
        ++killedWhileSaving;
        int64_t step = 0;
        while (read(fds[0], &step, sizeof step) == sizeof step) confirmed = std::max(confirmed, step);
        close(fds[0]);

        // Load as the next start would.
        GameInfoMgr::Instance()->gameData = GameDataManagement();
        LogCapture log;
        ServerMgr::Instance()->LoadData();
        const GameDataManagement& purse = GameInfoMgr::Instance()->gameData;
        ASSERT_TRUE(log.Lines().empty()) << "kill " << kill << ": " << log.Lines().front().text;
        ASSERT_EQ(purse.getGold(), purse.getCash()) << "kill " << kill;
        // The last step reported, or the one after it when its main file was already in place.
        ASSERT_GE(purse.getGold(), confirmed) << "kill " << kill;
        ASSERT_LE(purse.getGold(), confirmed + 1) << "kill " << kill;
    }
    EXPECT_EQ(killedWhileSaving, 200);
    EXPECT_GT(confirmed, 0) << "the children never finished a save point: kills came too early";
    EXPECT_TRUE(FilesStartingWith(run.dataDir(), "GameData.bytes.corrupt").empty());
}
