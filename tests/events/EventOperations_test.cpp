// The event slots' player operations without a scene: each one's outcome from each slot state and
// purse (a short purse is told to the caller, which opens the shop), the purse after it and its
// save points in order.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "events/EventManagement.h"
#include "game/GameInfoMgr.h"
#include "platform/Device.h"
#include "support/RecordingServer.h"
#include "support/TestRun.h"

using namespace anvil;
using testing_support::Keys;
using testing_support::TestRun;
using S = EventData::eSTATE;
using eRESULT = EventManagement::eRESULT;

namespace {

// Binds the tests to the event slots and the purse of a started game. `run` is declared first
// because members are built in that order: the references below it are taken from the game's
// singletons once the run exists, and the run is destroyed after them.
class EventOperations : public ::testing::Test {
protected:
    TestRun run;
    EventManagement& events = GameInfoMgr::Instance()->eventData;
    GameDataManagement& purse = GameInfoMgr::Instance()->gameData;
    Keys saves;
    // Recording begins after the start-up frames and the fresh slots from Init, so what those two
    // steps save does not reach `saves`.
    void SetUp() override {
        run.Frames(2);
        events.Init();
        testing_support::RecordSaves(saves);
    }
};

TEST_F(EventOperations, EachOperationFromEachSlotStateAndPurse) {
    ASSERT_GE(events.getDataList().size(), 2u);
    // The gold a start asks for is read from the event table, so the cases follow the data. It has
    // to be above 0, or "one short" would set a purse of -1.
    const int64_t need = events.GetEventData(1)->getEventRecord()->needCost;
    ASSERT_GT(need, 0);
    const int64_t now = run.engine().device().NowTicks();
    // 400 days back is 34,560,000 seconds, far beyond a slot's running time, so a waiting slot
    // counts as finished. The braces keep the multiplication in 64 bits.
    const int64_t longAgo = now - int64_t{400} * 86'400 * platform::Device::kTicksPerSecond;
    // The order inside a Keys value counts: where both are saved, the slots go before the purse.
    const Keys slotAndPurse{"eventData", "gameData"}, slotOnly{"eventData"}, none{};
    // `op` is stored rather than run, because the loop has to set the slot and purse first. The
    // unlock rows fix the price at 5 gems: a purse of 5 ends at 0, while 4 gives shortCash and
    // stays 4.
    struct Case {
        const char* name;
        std::function<eRESULT()> op;
        S state;  // of slot 1 before
        int64_t gold, cash;
        int32_t exp;
        eRESULT result;
        S stateAfter;
        int64_t goldAfter, cashAfter;
        Keys saves;
    } cases[] = {
        {"unlocking for its price", [&] { return events.SetBuySlot(1); }, S::NEED_BUY, 0, 5, 0, eRESULT::done,
         S::READY, 0, 0, slotAndPurse},
        {"unlocking one short", [&] { return events.SetBuySlot(1); }, S::NEED_BUY, 0, 4, 0,
         eRESULT::shortCash, S::NEED_BUY, 0, 4, none},
        {"unlocking an open slot", [&] { return events.SetBuySlot(1); }, S::READY, 0, 5, 0, eRESULT::refused,
         S::READY, 0, 5, none},
        {"unlocking no slot", [&] { return events.SetBuySlot(99); }, S::NEED_BUY, 0, 5, 0, eRESULT::refused,
         S::NEED_BUY, 0, 5, none},
        {"starting with the gold needed", [&] { return events.StartEvent(1); }, S::READY, need, 0, 0,
         eRESULT::done, S::COMPLETE_WAIT, need, 0, slotOnly},
        {"starting one short", [&] { return events.StartEvent(1); }, S::READY, need - 1, 0, 0,
         eRESULT::shortGold, S::READY, need - 1, 0, none},
        {"starting a locked slot", [&] { return events.StartEvent(1); }, S::NEED_BUY, need, 0, 0,
         eRESULT::refused, S::NEED_BUY, need, 0, none},
        {"the experience below 100", [&] { return events.ReceiveExpReward(); }, S::READY, 0, 0, 99,
         eRESULT::refused, S::READY, 0, 0, none},
        {"the experience at 100", [&] { return events.ReceiveExpReward(); }, S::READY, 0, 0, 100,
         eRESULT::done, S::READY, EventManagement::reward_cost_1, 0, slotAndPurse},
        {"the experience at 299", [&] { return events.ReceiveExpReward(); }, S::READY, 0, 0, 299,
         eRESULT::done, S::READY, EventManagement::reward_cost_2, 0, slotAndPurse},
        {"the experience at 300", [&] { return events.ReceiveExpReward(); }, S::READY, 0, 0, 300,
         eRESULT::done, S::READY, 0, EventManagement::reward_cost_3, slotAndPurse},
        {"a finished run seen on screen",
         [&] { return events.UpdateEvent(1) ? eRESULT::done : eRESULT::refused; }, S::COMPLETE_WAIT, 0, 0, 0,
         eRESULT::done, S::COMPLETE, 0, 0, slotOnly},
    };
    // Each pass writes the state, start, experience and purse again, so a row does not depend on
    // the one before. `saves` is emptied last, just before the operation, to hold that operation's
    // save points alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventData& slot = *events.GetEventData(1);
        slot.state = c.state;
        slot.startTime = longAgo;
        events.eventExp = c.exp;
        purse.SetGold(c.gold);
        purse.SetCash(c.cash);
        saves.clear();
        EXPECT_EQ(c.op(), c.result);
        EXPECT_EQ(slot.state, c.stateAfter);
        EXPECT_EQ(purse.getGold(), c.goldAfter);
        EXPECT_EQ(purse.getCash(), c.cashAfter);
        EXPECT_EQ(saves, c.saves);
        // Picks out the paid experience rewards, since the other rows that end in done start from
        // 0. The whole amount is used up: 299 goes to 0, not to 99.
        if (c.result == eRESULT::done && c.exp >= 100) {
            EXPECT_EQ(events.eventExp, 0);
        }
    }
}

}  // namespace
