// Castles played on the main scene with the device clock moved: yields into the store, raises
// that bank the old rate, collection capped by the storage, the storage and castle level caps,
// a clock set back, and clock jumps and banks so large that the sums would leave 64 bits.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "castles/CastleManagement.h"
#include "core/Define.h"
#include "core/ServerMgr.h"
#include "game/GameInfoMgr.h"
#include "game/TableMgr.h"
#include "platform/Automation.h"
#include "platform/Device.h"
#include "support/RecordingServer.h"
#include "support/TestRun.h"

using namespace anvil;
using testing_support::Keys;
using testing_support::TestRun;

using testing_support::MainOptions;

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kTicks = platform::Device::kTicksPerSecond;
constexpr int64_t kT0 = testing_support::kStartTicks;  // an ordinary day in 2022

class Castles : public ::testing::Test {
protected:
    TestRun run{MainOptions()};
    Keys saves;

    void SetUp() override {
        run.engine().device().SetClock(kT0);
        run.Frames(3);
        testing_support::RecordSaves(saves);
        SetNow(kT0);
    }
    CastleManagement& castles() { return GameInfoMgr::Instance()->castleData; }
    GameDataManagement& purse() { return GameInfoMgr::Instance()->gameData; }
    CastleData& castle(int32_t i) { return *castles().GetData(i); }
    const CastleRecord& row(int32_t i) { return *castle(i).getRecord(); }
    int64_t Now() { return run.engine().device().NowTicks(); }
    void SetNow(int64_t ticks) { run.engine().device().SetClock(ticks); }
    // Moves the clock only: no frame runs, so nothing else moves it.
    void Later(double seconds) { run.engine().device().AdvanceClock(seconds); }
    int64_t Tunable(int32_t i) { return TableMgr::Instance()->etcTable.GetLong(i); }
    // A castle owned at `level`, yielding from now with `gold` banked.
    void Own(int32_t i, int32_t level, int64_t gold = 0) {
        castle(i).level = level;
        castle(i).gold = gold;
        castle(i).startTime = Now();
    }
};

TEST_F(Castles, ANewGameHasEveryCastleOfTheTableNotOwnedAndTheStorageAtLevelOne) {
    EXPECT_EQ(castles().haveHavelevel, 1);
    const auto& rows = TableMgr::Instance()->castleTable.getRecordList();
    ASSERT_EQ(castles().getDataList().size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const CastleData& c = castles().getDataList()[i];
        EXPECT_EQ(c.index, static_cast<int32_t>(i));
        EXPECT_EQ(c.level, 0);
        EXPECT_EQ(c.gold, 0);
        EXPECT_EQ(c.getRecord()->index, c.index + 1);
    }
    EXPECT_EQ(castles().GetGiveGold(), 0);
    EXPECT_EQ(castles().GetCastleHaveGold_max(), Tunable(100));
    EXPECT_FALSE(castles().IsFull());
}

TEST_F(Castles, ABoughtCastleYieldsItsGoldPerSecondIntoTheStore) {
    const int64_t gold = purse().getGold();
    ASSERT_EQ(castles().BuyOrLevelUp(2), CastleManagement::eRESULT::done);
    EXPECT_EQ(purse().getGold(), gold - row(2).needGold);
    EXPECT_EQ(castle(2).level, 1);
    EXPECT_EQ(castle(2).startTime, Now());
    EXPECT_EQ(saves, (Keys{"castleData", "gameData"}));
    EXPECT_EQ(castle(2).GetGold(), row(2).rewardCost);

    Later(99.9);  // whole seconds only
    EXPECT_EQ(castles().GetGiveGold(), castle(2).GetGold() * 99);
    Later(0.1);
    EXPECT_EQ(castles().GetGiveGold(), castle(2).GetGold() * 100);
    EXPECT_EQ(castle(2).GetRealGold(), castle(2).GetGold() * 100);
    // Castles not bought yield nothing into the store.
    EXPECT_EQ(castle(0).GetRealGold(), 0);
}

TEST_F(Castles, PricesFollowTheLevelAndAShortPurseChangesNothing) {
    const CastleRecord& r = row(0);
    EXPECT_EQ(castle(0).GetUpNeedGold(), r.needGold) << "buying";
    ASSERT_EQ(castles().BuyOrLevelUp(0), CastleManagement::eRESULT::done);
    EXPECT_EQ(castle(0).GetUpNeedGold(), r.needGold) << "raising from 1";
    ASSERT_EQ(castles().BuyOrLevelUp(0), CastleManagement::eRESULT::done);
    EXPECT_EQ(castle(0).GetUpNeedGold(), r.needGold + 2 * r.needGold_level) << "raising from 2";
    EXPECT_EQ(castle(0).GetGold(), r.rewardCost + r.rewardCost_level);

    saves.clear();
    purse().SetGold(castle(0).GetUpNeedGold() - 1);
    EXPECT_EQ(castles().BuyOrLevelUp(0), CastleManagement::eRESULT::shortGold);
    EXPECT_EQ(castle(0).level, 2);
    EXPECT_EQ(purse().getGold(), castle(0).GetUpNeedGold() - 1);
    EXPECT_TRUE(saves.empty());
    purse().SetGold(castle(0).GetUpNeedGold());  // exactly the price is enough
    EXPECT_EQ(castles().BuyOrLevelUp(0), CastleManagement::eRESULT::done);
    EXPECT_EQ(purse().getGold(), 0);
}

TEST_F(Castles, ARaiseBanksTheOldRatesYieldFirst) {
    Own(0, 3);
    const int64_t oldRate = castle(0).GetGold();
    Later(10);
    castle(0).LevelUp();
    EXPECT_EQ(castle(0).level, 4);
    EXPECT_EQ(castle(0).gold, oldRate * 10);
    EXPECT_EQ(castle(0).startTime, Now());
    Later(5);
    EXPECT_EQ(castle(0).GetRealGold(), oldRate * 10 + castle(0).GetGold() * 5);

    // Within the first second nothing is banked and the start stays: that second counts whole
    // at the new rate.
    Own(0, 4);
    const int64_t start = Now();
    Later(0.5);
    castle(0).LevelUp();
    EXPECT_EQ(castle(0).level, 5);
    EXPECT_EQ(castle(0).gold, 0);
    EXPECT_EQ(castle(0).startTime, start);
    Later(0.5);
    EXPECT_EQ(castle(0).GetGold_time(), castle(0).GetGold());
}

TEST_F(Castles, CollectingPaysAtMostTheCapacityAndEmptiesEveryOwnedCastle) {
    const int64_t capacity = castles().GetCastleHaveGold_max();
    Own(0, 10, capacity / 2);
    Own(4, 1, capacity / 2);
    Later(60);  // the two halves and a minute of yield: more than the store holds
    EXPECT_EQ(castles().GetGiveGold(), capacity);
    const int64_t gold = purse().getGold();
    ASSERT_EQ(castles().Collect(), CastleManagement::eRESULT::done);
    EXPECT_EQ(purse().getGold(), gold + capacity);
    EXPECT_EQ(saves, (Keys{"castleData", "gameData"}));
    for (int32_t i : {0, 4}) {
        EXPECT_EQ(castle(i).gold, 0) << i;
        EXPECT_EQ(castle(i).startTime, Now()) << i;
    }
    EXPECT_EQ(castle(1).startTime, 0) << "a castle not owned keeps its stamp";
    EXPECT_EQ(castles().GetGiveGold(), 0);

    // Nothing to collect: nothing happens and nothing is saved.
    saves.clear();
    EXPECT_EQ(castles().Collect(), CastleManagement::eRESULT::nothing);
    EXPECT_EQ(purse().getGold(), gold + capacity);
    EXPECT_TRUE(saves.empty());
}

TEST_F(Castles, TheStoreIsFullExactlyWhenItsGoldReachesTheCapacityAndTheTabBadgeFollows) {
    const int64_t capacity = castles().GetCastleHaveGold_max();
    platform::GameObject* badge = platform::FindPath(run.engine(), "*/imageCastleAlarm");
    ASSERT_NE(badge, nullptr);
    struct Case {
        int64_t banked;
        bool full;
    } cases[] = {{capacity - 1, false}, {capacity, true}, {capacity + 1, true}, {0, false}};
    for (const Case& c : cases) {
        Own(0, 1, c.banked);  // no whole second passes over the frame below
        run.Frames(1);
        EXPECT_EQ(castles().IsFull(), c.full) << c.banked;
        EXPECT_EQ(badge->activeSelf(), c.full) << c.banked;
    }
    // Yield alone fills it too: the badge appears in the frame the second is reached.
    Own(0, 1, capacity - castle(0).GetGold());
    run.Frames(59);
    EXPECT_FALSE(badge->activeSelf());
    run.Frames(2);
    EXPECT_TRUE(badge->activeSelf());
}

TEST_F(Castles, TheStorageStopsAtLevelSixHundredAndACastleAtOneHundredAndFive) {
    purse().SetGold(kMax / 2);
    castles().haveHavelevel = 599;
    const int64_t price = castles().GetCastleUpGold();
    EXPECT_EQ(price, Define::GetLevelUp(int64_t{599}, Tunable(102), Tunable(103), int64_t{1}));
    int64_t gold = purse().getGold();
    EXPECT_EQ(castles().LevelUpStorage(), CastleManagement::eRESULT::done);
    EXPECT_EQ(castles().haveHavelevel, 600);
    EXPECT_EQ(purse().getGold(), gold - price);
    EXPECT_EQ(castles().GetCastleHaveGold_max(), Tunable(100) + 599 * Tunable(101));
    saves.clear();
    gold = purse().getGold();
    EXPECT_EQ(castles().LevelUpStorage(), CastleManagement::eRESULT::nothing);
    EXPECT_EQ(castles().haveHavelevel, 600);
    EXPECT_EQ(purse().getGold(), gold);

    Own(3, 104);
    EXPECT_EQ(castles().BuyOrLevelUp(3), CastleManagement::eRESULT::done);
    EXPECT_EQ(castle(3).level, 105);
    gold = purse().getGold();
    saves.clear();
    EXPECT_EQ(castles().BuyOrLevelUp(3), CastleManagement::eRESULT::nothing);
    EXPECT_EQ(castle(3).level, 105);
    EXPECT_EQ(purse().getGold(), gold);
    EXPECT_TRUE(saves.empty());
}

TEST_F(Castles, RaisingAFullStoragePaysTheStoreFirstThenChargesThePriceShownBefore) {
    const int64_t capacity = castles().GetCastleHaveGold_max();
    const int64_t price = castles().GetCastleUpGold();
    Own(0, 1, capacity * 3);
    purse().SetGold(price);
    ASSERT_EQ(castles().LevelUpStorage(), CastleManagement::eRESULT::done);
    EXPECT_EQ(purse().getGold(), capacity) << "paid the capped store, then the price";
    EXPECT_EQ(castle(0).gold, 0) << "what accrued above the old capacity is not released";
    EXPECT_EQ(castles().haveHavelevel, 2);
    EXPECT_EQ(saves, (Keys{"castleData", "gameData"}));

    // Short of the price, a full store is not paid out either.
    Own(0, 1, capacity * 3);
    purse().SetGold(castles().GetCastleUpGold() - 1);
    EXPECT_EQ(castles().LevelUpStorage(), CastleManagement::eRESULT::shortGold);
    EXPECT_EQ(castle(0).gold, capacity * 3);
}

TEST_F(Castles, AClockSetBackBeforeTheStartCountsOnlyTheBankedGold) {
    Own(0, 50, 12'345);
    Own(1, 1, 0);
    SetNow(kT0 - 86'400 * kTicks);
    EXPECT_EQ(castle(0).GetGold_time(), 0);
    EXPECT_EQ(castle(0).GetRealGold(), 12'345);
    EXPECT_EQ(castles().GetGiveGold(), 12'345);
    // A raise then banks nothing and keeps the start.
    castle(0).LevelUp();
    EXPECT_EQ(castle(0).gold, 12'345);
    EXPECT_EQ(castle(0).startTime, kT0);
}

TEST_F(Castles, SumsThatWouldLeaveSixtyFourBitsGiveAFullStoreNeverAWrappedAmount) {
    const int64_t capacity = castles().GetCastleHaveGold_max();
    struct Case {
        const char* what;
        int64_t banked0, banked1, startTime, clock;
    } cases[] = {
        // The top castle's yield over 31 years is more gold than 64 bits hold.
        {"a clock jump", 0, 0, kT0, kT0 + 1'000'000'000 * kTicks},
        // Damaged banks whose sum wraps.
        {"two huge banks", kMax, kMax, kT0, kT0 + 10 * kTicks},
        {"a huge bank and its yield", kMax - 5, 0, kT0, kT0 + 10 * kTicks},
        // A stamp so far back that now minus it leaves 64 bits.
        {"a stamp at the start of time", 0, 0, std::numeric_limits<int64_t>::min(), kT0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetNow(kT0);
        Own(14, CastleData::kMaxLevel, c.banked0);
        Own(13, CastleData::kMaxLevel, c.banked1);
        castle(14).startTime = castle(13).startTime = c.startTime;
        SetNow(c.clock);
        EXPECT_GE(castle(14).GetGold_time(), 0);
        EXPECT_GE(castle(14).GetRealGold(), 0);
        EXPECT_EQ(castles().GetGiveGold(), capacity);
        EXPECT_TRUE(castles().IsFull());
        const int64_t gold = purse().getGold();
        ASSERT_EQ(castles().Collect(), CastleManagement::eRESULT::done);
        EXPECT_EQ(purse().getGold(), gold + capacity);
        castle(14).level = castle(13).level = 0;
    }
    // A purse near the top stays at the top.
    purse().SetGold(kMax - 1);
    Own(0, 1, 100);
    ASSERT_EQ(castles().Collect(), CastleManagement::eRESULT::done);
    EXPECT_EQ(purse().getGold(), kMax);
}

TEST_F(Castles, TheTotalPerSecondCountsEveryCastleInTheList) {
    Own(0, 3);
    Own(5, 1);
    int64_t total = 0;
    for (const CastleData& c : castles().getDataList()) total += c.GetGold();
    EXPECT_EQ(castles().GetTotalGainSecGold(), total);
    // With the sheet's rows a castle not bought adds nothing (its level-1 gain equals its base).
    EXPECT_EQ(total, castle(0).GetGold() + castle(5).GetGold());
}

}  // namespace
