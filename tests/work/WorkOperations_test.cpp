// The work mode's player operations without a scene: each operation's outcome from each battle
// state and purse, what it takes from or pays into the purse, and its save points in order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/App.h"
#include "core/Define.h"
#include "game/GameInfoMgr.h"
#include "support/RecordingServer.h"
#include "support/TestRun.h"
#include "tables/EtcTable.h"
#include "tables/Tables.h"
#include "work/WorkManagement.h"

using namespace anvil;
using testing_support::Keys;
using testing_support::TestRun;
using eSTATE = WorkManagement::eSTATE;
using eRESULT = WorkManagement::eRESULT;

namespace {

// Calls the work state's operations directly, with no dialog or button between, on the objects
// GameInfoMgr hands out. A test sets levels, battle state and purse, runs an operation, then
// compares its result, the purse and the save keys recorded in order. Because the tests share one
// work state between steps, whatever a step leaves behind is the starting point of the next unless
// it is set again. The last test instead runs real scenes and counts the listeners on the work
// state's events as scenes change.
class WorkOperations : public ::testing::Test {
protected:
    // Members initialise in declaration order, so the run is up before the references below are
    // bound through GameInfoMgr.
    TestRun run;
    WorkManagement& work = GameInfoMgr::Instance()->workData;
    GameDataManagement& purse = GameInfoMgr::Instance()->gameData;
    Keys saves;
    void SetUp() override {
        run.Frames(2);
        // Recording starts after the two frames, so saves made while starting up stay out of the
        // list.
        testing_support::RecordSaves(saves);
    }
};

TEST_F(WorkOperations, EachOperationFromEachStateAndPurse) {
    // The lists compare in order: an operation touching both must save the purse first, then the
    // work state.
    const Keys both{"gameData", "workData"}, workOnly{"workData"}, none{};
    // Read once at level 1, where the price is the base alone. At level 2 the health price adds
    // twice its step, so the loop must put both levels back to 1 for these to fit every row.
    const int64_t hpPrice = work.GetHpUp_NeedGold(), criPrice = work.GetCri_NeedGold();
    const int64_t reward = work.GetReward_Gold();  // enemy level 1
    const int64_t reset = Define::reset_need_cost;
    struct Case {
        const char* name;
        std::function<eRESULT()> op;
        eSTATE state;
        int64_t gold, cash;
        eRESULT result;
        eSTATE stateAfter;
        int64_t goldAfter, cashAfter;
        Keys saves;
    } cases[] = {
        {"hp at its price", [&] { return work.RaiseHpLevel(); }, eSTATE::READY, hpPrice, 0, eRESULT::done,
         eSTATE::READY, 0, 0, both},
        {"hp one short", [&] { return work.RaiseHpLevel(); }, eSTATE::READY, hpPrice - 1, 0,
         eRESULT::shortGold, eSTATE::READY, hpPrice - 1, 0, none},
        {"critical at its price", [&] { return work.RaiseCriLevel(); }, eSTATE::BATTLE, criPrice, 0,
         eRESULT::done, eSTATE::BATTLE, 0, 0, both},
        {"critical one short", [&] { return work.RaiseCriLevel(); }, eSTATE::READY, criPrice - 1, 0,
         eRESULT::shortGold, eSTATE::READY, criPrice - 1, 0, none},
        {"reward of a win", [&] { return work.ReceiveReward(); }, eSTATE::RESULT_SUCCESS, 7, 0, eRESULT::done,
         eSTATE::READY, 7 + reward, 0, both},
        {"reward without a win", [&] { return work.ReceiveReward(); }, eSTATE::BATTLE, 7, 0, eRESULT::nothing,
         eSTATE::BATTLE, 7, 0, none},
        {"giving up a battle", [&] { return work.GiveUp(); }, eSTATE::BATTLE, 7, 0, eRESULT::done,
         eSTATE::RESULT_FAILED, 7, 0, workOnly},
        {"giving up outside one", [&] { return work.GiveUp(); }, eSTATE::READY, 7, 0, eRESULT::nothing,
         eSTATE::READY, 7, 0, none},
        {"closing a failure", [&] { return work.CloseFailure(); }, eSTATE::RESULT_FAILED, 7, 0, eRESULT::done,
         eSTATE::READY, 7, 0, workOnly},
        {"closing no failure", [&] { return work.CloseFailure(); }, eSTATE::RESULT_SUCCESS, 7, 0,
         eRESULT::nothing, eSTATE::RESULT_SUCCESS, 7, 0, none},
        {"reset at its price", [&] { return work.ResetEnemyLevel(); }, eSTATE::RESULT_FAILED, 7, reset,
         eRESULT::done, eSTATE::READY, 7, 0, both},
        {"reset one short", [&] { return work.ResetEnemyLevel(); }, eSTATE::RESULT_FAILED, 7, reset - 1,
         eRESULT::shortCash, eSTATE::RESULT_FAILED, 7, reset - 1, none},
        {"reset without a failure", [&] { return work.ResetEnemyLevel(); }, eSTATE::READY, 7, reset,
         eRESULT::nothing, eSTATE::READY, 7, reset, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        work.hp_level = work.cri_level = 1;
        work.enemy_level = 1;
        work.isAutomatic = true;
        work.SetBattleState(c.state);
        purse.SetGold(c.gold);
        purse.SetCash(c.cash);
        // Cleared last, so the list holds only what the operation itself saves, not the previous
        // row's keys or any from the setup above.
        saves.clear();
        EXPECT_EQ(c.op(), c.result);
        EXPECT_EQ(work.getBattleState(), c.stateAfter);
        EXPECT_EQ(purse.getGold(), c.goldAfter);
        EXPECT_EQ(purse.getCash(), c.cashAfter);
        EXPECT_EQ(saves, c.saves);
    }
    // What each changed beside the state and the purse.
    work.SetBattleState(eSTATE::BATTLE);
    work.isAutomatic = true;
    work.GiveUp();
    EXPECT_FALSE(work.isAutomatic);
    work.enemy_level = 40;
    // Needs two leftovers: GiveUp has just made the state RESULT_FAILED, and the last table row
    // left exactly the reset's price in cash. A new last row that ends with less would make this
    // fail for lack of gems.
    work.ResetEnemyLevel();
    EXPECT_EQ(work.enemy_level, 1);
    purse.SetGold(hpPrice);
    work.RaiseHpLevel();
    EXPECT_EQ(work.hp_level, 2);
}

TEST_F(WorkOperations, TheLevelsStopAtTheirHighestWithTheGoldKept) {
    const EtcTable& etc = Tables::Get<EtcTable>();
    work.hp_level = etc.GetInt(25);
    work.cri_level = etc.GetInt(30);
    // More than any price, so a refusal can only come from the level limit; the result is nothing,
    // not shortGold.
    purse.SetGold(INT64_MAX);
    EXPECT_EQ(work.RaiseHpLevel(), eRESULT::nothing);
    EXPECT_EQ(work.RaiseCriLevel(), eRESULT::nothing);
    EXPECT_EQ(work.hp_level, etc.GetInt(25));
    EXPECT_EQ(work.cri_level, etc.GetInt(30));
    EXPECT_EQ(purse.getGold(), INT64_MAX);
    EXPECT_TRUE(saves.empty());
}

TEST_F(WorkOperations, EachWheelSegmentRaisesItsDragonForTheSpinsPrice) {
    struct Case {
        int32_t segment;
        // A pointer to member, so one loop can check a different level field for each segment.
        int32_t WorkManagement::*dragon;
    } cases[] = {{0, &WorkManagement::dragon_level_land},
                 {1, &WorkManagement::dragon_level_steel},
                 {2, &WorkManagement::dragon_level_silver},
                 {3, &WorkManagement::dragon_level_fire}};
    // Enough for all four spins: from no dragons they cost 14, 24, 34 and 44, together 116.
    purse.SetCash(1000);
    int64_t cash = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        saves.clear();
        // Read before the raise, which adds a dragon and so makes the next price 10 higher.
        const int64_t price = work.GetDragonCost();
        EXPECT_EQ(price, 10 * work.getTotalDragonCount() + 14);
        const int32_t before = work.*c.dragon;
        work.RaiseDragon(c.segment);
        cash -= price;
        EXPECT_EQ(work.*c.dragon, before + 1);
        EXPECT_EQ(purse.getCash(), cash);
        EXPECT_EQ(saves, (Keys{"gameData", "workData"}));
    }
    // Four raises and a total of four: no spin raised a second dragon along with its own.
    EXPECT_EQ(work.getTotalDragonCount(), 4);
    EXPECT_EQ(work.dragon_level_ice, 0);  // the wheel has no ice segment
}

}  // namespace

namespace {

// The work screens listen to the work state only while their scene lives: a scene gone and come
// back leaves one listener of each, not two.
TEST(WorkScreens, StopListeningWhenTheirSceneGoes) {
    AppOptions o;
    o.scene = "MainScene";
    TestRun run(o);
    run.Frames(3);
    WorkManagement& work = *WorkManagement::Instance();
    auto counts = [&work] {
        return std::vector<size_t>{work.onBattleStarted.listenerCount(), work.onStateChanged.listenerCount(),
                                   work.onEnemyHurt.listenerCount(), work.onCriticalExtra.listenerCount(),
                                   work.onHeroHurt.listenerCount()};
    };
    const std::vector<size_t> main = counts();
    EXPECT_EQ(main, (std::vector<size_t>{1, 1, 1, 1, 1}));
    // Two rounds, because a listener left behind adds up: the counts would be 2 after the first
    // return and 3 after the second.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(run.engine().LoadSceneAsync("DiceScene"));
        // The load is asynchronous; these frames let the old scene go before the listeners are
        // counted.
        run.Frames(3);
        EXPECT_EQ(counts(), (std::vector<size_t>{0, 0, 0, 0, 0}));
        ASSERT_TRUE(run.engine().LoadSceneAsync("MainScene"));
        run.Frames(3);
        EXPECT_EQ(counts(), main);
    }
}

}  // namespace
