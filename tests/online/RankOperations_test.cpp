// The weekly rank prize without a scene: the cash of each place, the moment noted and its two
// save points in order; without a player entry nothing.
#include <gtest/gtest.h>

#include <optional>

#include "game/GameInfoMgr.h"
#include "online/RankManagement.h"
#include "platform/Device.h"
#include "support/RecordingServer.h"
#include "support/TestRun.h"

using namespace anvil;
using testing_support::Keys;
using testing_support::TestRun;

namespace {

TEST(RankOperations, ThePrizePaysThePlacesCashAndNotesTheMoment) {
    TestRun run;
    run.Frames(2);
    run.engine().device().SetClock(testing_support::kStartTicks);  // from here it moves only with frames
    Keys saves;
    testing_support::RecordSaves(saves);
    RankManagement& ranks = GameInfoMgr::Instance()->rankData;
    GameDataManagement& purse = GameInfoMgr::Instance()->gameData;
    const int64_t now = run.engine().device().NowTicks();
    struct Case {
        std::optional<int32_t> place;
        RankManagement::eRESULT result;
        int64_t cash;
    } cases[] = {{std::nullopt, RankManagement::eRESULT::nothing, 0},
                 {1, RankManagement::eRESULT::done, 10},
                 {10, RankManagement::eRESULT::done, 1},
                 {11, RankManagement::eRESULT::done, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place.value_or(-1));
        ranks.SetPlayerScore(c.place ? std::optional<RankData>(RankData{*c.place, 100, "me"}) : std::nullopt);
        ranks.remainTime = 5;
        purse.SetCash(0);
        saves.clear();
        EXPECT_EQ(ranks.ReceiveData(), c.result);
        EXPECT_EQ(purse.getCash(), c.cash);
        const bool done = c.result == RankManagement::eRESULT::done;
        EXPECT_EQ(ranks.remainTime, done ? now : 5);
        EXPECT_EQ(saves, done ? (Keys{"gameData", "rankData"}) : Keys{});
    }
}

}  // namespace
