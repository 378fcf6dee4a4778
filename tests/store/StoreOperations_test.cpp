// The store's player operations without a scene: the gold offer at its price and one short, the
// daily check's streak, and the cash gift, each with the purse after it and its save points.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/GameInfoMgr.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "store/StoreManagement.h"
#include "support/RecordingServer.h"
#include "support/TestRun.h"
#include "tables/EtcTable.h"
#include "tables/Tables.h"

using namespace anvil;
using testing_support::Keys;
using testing_support::TestRun;

namespace {

// One hour in device ticks, the unit in which the last check's date is stored.
constexpr int64_t kHour = 3600 * platform::Device::kTicksPerSecond;
constexpr int64_t kT0 = testing_support::kStartTicks;  // an ordinary day in 2022

// Members are initialised in the order they are declared, so `run` is up before `store` and
// `purse` are taken from their singletons. Keep it first.
class StoreOperations : public ::testing::Test {
protected:
    TestRun run;
    StoreManagement& store = *StoreManagement::Instance();
    GameDataManagement& purse = GameInfoMgr::Instance()->gameData;
    Keys saves;
    void SetUp() override {
        // The start-up frames run before the recording begins, so saves made while starting don't
        // end up in `saves`.
        run.Frames(2);
        run.engine().device().SetClock(kT0);  // from here it moves only with frames
        testing_support::RecordSaves(saves);
    }
};

TEST_F(StoreOperations, EachGoldOfferAtItsPriceAndOneShort) {
    const EtcTable& etc = Tables::Get<EtcTable>();
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const int32_t price = etc.GetInt(9 + i);
        const int64_t amount = etc.GetLong(13 + i);
        // One gold instead of none, so that a purchase that replaced the balance instead of adding
        // to it would be caught.
        purse.SetGold(1);
        purse.SetCash(price - 1);
        // Cleared after the purse is set, so the previous offer's save can't be mistaken for one
        // made by the refused purchase.
        saves.clear();
        EXPECT_EQ(store.BuyGold(9 + i, 13 + i), StoreManagement::eRESULT::shortCash);
        EXPECT_EQ(purse.getCash(), price - 1);
        EXPECT_EQ(purse.getGold(), 1);
        EXPECT_TRUE(saves.empty());

        purse.SetCash(price);
        EXPECT_EQ(store.BuyGold(9 + i, 13 + i), StoreManagement::eRESULT::done);
        EXPECT_EQ(purse.getCash(), 0);
        EXPECT_EQ(purse.getGold(), 1 + amount);
        EXPECT_EQ(saves, Keys{"gameData"});
    }
}

TEST_F(StoreOperations, TheDailyCheckPaysTheStreaksDayOnceADay) {
    platform::Prefs& prefs = run.engine().prefs();
    const int64_t now = run.engine().device().NowTicks();
    struct Case {
        const char* name;
        // Other negative values lie ahead of the clock: -2 gives now + 2 hours, the case of a
        // clock set back.
        int64_t hoursAgo;  // -1: never checked
        int32_t dayBefore;
        std::optional<int32_t> day;
        int64_t gold, cash;  // paid
    } cases[] = {
        {"first start", -1, 0, 1, 500'000, 0},
        {"23 hours later", 23, 3, std::nullopt, 0, 0},
        {"30 hours after day 3", 30, 3, 4, 2'000'000, 0},
        {"50 hours after day 5", 50, 5, 1, 500'000, 0},
        {"25 hours after day 6", 25, 6, 7, 0, 2},
        {"25 hours after day 7", 25, 7, 7, 0, 2},
        {"a clock set back", -2, 2, std::nullopt, 0, 0},
    };
    // The cases share one purse and one set of prefs, so each writes all of its starting state
    // first. Between them they show that a check is refused at 23 hours, continues the streak at
    // 25 and 30, starts again from day 1 at 50, and stays on day 7 once there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t last = c.hoursAgo == -1 ? 0 : now - c.hoursAgo * kHour;
        prefs.SetString(StoreManagement::kLastDateKey, std::to_string(last));
        prefs.SetInt(StoreManagement::kDayCheckKey, c.dayBefore);
        purse.SetGold(0);
        purse.SetCash(0);
        saves.clear();
        EXPECT_EQ(store.DayCheck(), c.day);
        EXPECT_EQ(purse.getGold(), c.gold);
        EXPECT_EQ(purse.getCash(), c.cash);
        EXPECT_EQ(saves, c.day ? Keys{"gameData"} : Keys{});
        // A refused check must leave both prefs alone: 23 hours after day 3, the day is still 3
        // and the date still `last`. A paid one stores the new day and `now`, which matches
        // exactly because no frame moves the clock inside the loop.
        EXPECT_EQ(prefs.GetInt(StoreManagement::kDayCheckKey, 0), c.day.value_or(c.dayBefore));
        EXPECT_EQ(prefs.GetString(StoreManagement::kLastDateKey, ""), std::to_string(c.day ? now : last));
    }
}

TEST_F(StoreOperations, ACashGiftIsPaidAndSaved) {
    // Starts above zero so that adding (4 + 3 = 7) can be told from overwriting, which would leave
    // 3.
    purse.SetCash(4);
    StoreManagement::PayCash(3);
    EXPECT_EQ(purse.getCash(), 7);
    EXPECT_EQ(saves, Keys{"gameData"});
}

}  // namespace
