// Expeditions played on the main scene's events tab, on a set clock: unlocking, starting, the
// countdown and its end, resolving by the draw, resolve-all, the experience rewards, the tab
// badge, old and new save files, and the one-time offer. Save points are checked in order.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/MathUtil.h"
#include "core/ServerMgr.h"
#include "events/EventManagement.h"
#include "events/UIEventDlg.h"
#include "game/GameInfoMgr.h"
#include "game/TableMgr.h"
#include "game/UIMainDlg.h"
#include "missions/UIMisstionDlg.h"
#include "platform/Automation.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Widgets.h"
#include "store/InappMgr.h"
#include "store/UIInappDlg.h"
#include "support/Process.h"
#include "support/RecordingServer.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"

using namespace anvil;
using testing_support::Keys;
using testing_support::TestRun;
using S = EventData::eSTATE;

namespace {

// Turns seconds into the unit of the device clock and of the slots' start stamps: start + 299 *
// kTicks is one second before a five-minute expedition ends.
constexpr int64_t kTicks = platform::Device::kTicksPerSecond;
// 2024-03-01 12:00 local, in ticks.
constexpr int64_t kT0 = 638'448'336'000'000'000;

// Fixes what would otherwise vary between runs: the clock behind the start stamps, the seed behind
// the draws and the language of the label texts the tests compare.
AppOptions MainOptions() {
    AppOptions o = testing_support::MainOptions();
    o.clock = kT0;
    o.seed = 11;
    o.language = "en";
    return o;
}

// A small event table: chance, reward and its currency, experience and running time per row.
std::vector<Row> Rows(std::initializer_list<std::vector<std::string>> rows) {
    // Each inner list is read in the order chance, reward, currency, experience, seconds. Keys
    // count from 1 and choose the texts: the first row takes 2641 for success and 2661 for
    // failure, the second 2642 and 2662. The gold needed is 0, so a purse cannot stop a start on
    // these rows.
    std::vector<Row> out;
    int key = 1;
    for (const auto& r : rows) {
        out.push_back({{"index", std::to_string(key)},
                       {"nameIdx", std::to_string(2600 + key)},
                       {"destIdx", std::to_string(2620 + key)},
                       {"icon", "Icon/Event/01"},
                       {"successRate", r[0]},
                       {"needCost", "0"},
                       {"rewardCost", r[1]},
                       {"exp", r[3]},
                       {"misstionTime", r[4]},
                       {"successDest", std::to_string(2640 + key)},
                       {"failedDest", std::to_string(2660 + key)},
                       {"rewardCost_type", r[2]}});
        ++key;
    }
    return out;
}

// Runs the whole main scene per test and plays it through object paths, as a player would, while
// `saves` collects the save points in order. Tests change the game in three ways: a save file
// before the first frames (Start), a new table (UseTable) or a save text loaded into the running
// game (SetSlots). The last two work behind the open page, so a test that has it open refreshes it
// or runs a frame before looking.
class Events : public ::testing::Test {
protected:
    // `eventFile`: the EventData file the game is to find at start, if any.
    void Start(const std::string& eventFile = "") {
        // The old run has to be gone before the next is built, as the game is reached through
        // singletons. Assigning the new run alone would construct it while the old one was still
        // alive.
        run.reset();
        saves.clear();
        run = std::make_unique<TestRun>(MainOptions());
        // The file goes in after the run has made its data directory and before the first frames,
        // which is when the game looks for it.
        if (!eventFile.empty())
            testing_support::WriteBytes(run->dataDir() / "EventData.bytes",
                                        testing_support::SaveFileOf(eventFile));
        run->Frames(3);
        ASSERT_NE(UIMainDlg::Instance(), nullptr);
        // Recording starts once the game is up, so a test's list begins with its own actions.
        testing_support::RecordSaves(saves);
    }
    // Every test gets a new game from here; one that needs a save file calls Start again, which
    // replaces that run.
    void SetUp() override { Start(); }

    // Replaces the event table and starts the slots anew on it.
    void UseTable(const std::vector<Row>& rows) {
        // The table has to be loaded before Init, which builds the slots from its rows. The page's
        // entries belong to the former slots, so they are cleared as well.
        ASSERT_TRUE(TableMgr::Instance()->Load("EventTable", rows));
        events().Init();
        if (UIEventDlg::Instance()) {
            UIEventDlg::Instance()->eventListDlg->Clear();
        }
    }
    void OpenTab() {
        ASSERT_TRUE(Tap("*/toggleTabList/tabEvents"));
        run->Frames(2);
        ASSERT_TRUE(UIEventDlg::Instance()->isOpen());
    }

    EventManagement& events() { return GameInfoMgr::Instance()->eventData; }
    GameDataManagement& purse() { return GameInfoMgr::Instance()->gameData; }
    platform::Engine& engine() { return run->engine(); }
    int64_t Now() { return engine().device().NowTicks(); }
    S State(int slot) { return events().GetEventData(slot)->state; }
    // Slots and their entries count from 0, so item1 is the second slot, the first locked one in a
    // new game.
    std::string Slot(int i) { return "*/eventDlg/scroll/top/content/slots/item" + std::to_string(i); }

    platform::GameObject* Find(const std::string& path) { return run->Find(path); }
    // Clicks only what a player could: the object must exist, be shown and hold a control that can
    // act. The false result is therefore also how tests prove a button is off. The click is
    // handled inside this call, so its effect on the slots can be checked without running a frame.
    bool Tap(const std::string& path) {
        platform::GameObject* o = Find(path);
        auto* s = o ? o->GetComponentInChildren<platform::Selectable>() : nullptr;
        if (!s || !s->CanAct() || !o->activeInHierarchy()) return false;
        s->Click();
        return true;
    }
    // A wrong path gives a text no label has, so the comparison fails with a readable message
    // instead of following a null pointer.
    std::string Label(const std::string& path) {
        platform::GameObject* o = Find(path);
        auto* t = o ? o->GetComponentInChildren<platform::Text>(true) : nullptr;
        return t ? t->text : "(missing)";
    }
    // Destroying an object is deferred, so a box that is already closing can still hang under the
    // root. Such boxes are left out, or a closed message would be counted with the new ones.
    std::vector<platform::GameObject*> BoxObjects() {
        std::vector<platform::GameObject*> out;
        platform::GameObject* root = engine().FindWithTag("AttachUI");
        for (size_t i = 0; root && i < root->childCount(); ++i)
            if (root->child(i)->name() == "MsgBox" && !root->child(i)->destroyPending())
                out.push_back(root->child(i));
        return out;
    }
    // The texts come in the order of the root's children, which is what lets a test check which of
    // two messages was added first.
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (platform::GameObject* b : BoxObjects())
            out.push_back(b->Find("panel/text")->GetComponent<platform::Text>()->text);
        return out;
    }
    void CloseBoxes() {
        // The frame after the loop lets the pending destruction take place.
        for (platform::GameObject* b : BoxObjects()) engine().Destroy(b);
        run->Frames(1);
    }
    // Slots as a save text would give them: (state, start) per slot and the experience.
    void SetSlots(const std::vector<std::pair<std::string, int64_t>>& slots, int exp = 0) {
        // Goes through the game's own loader rather than setting fields. The count is the number
        // of pairs given, so the game is left with exactly these slots: one pair means a single
        // slot, whatever the table holds.
        std::string json = R"({"count":")" + std::to_string(slots.size()) + "\"";
        for (size_t i = 0; i < slots.size(); ++i) {
            const std::string n = std::to_string(i);
            json += ",\"event_index_" + n + "\":\"" + n + "\",\"event_equipInvenSlot_" + n + "\":\"0\"";
            json += ",\"event_state_" + n + "\":\"" + slots[i].first + "\",\"event_startTime_" + n + "\":\"" +
                    std::to_string(slots[i].second) + "\"";
        }
        json += ",\"eventExp\":\"" + std::to_string(exp) + "\"}";
        ASSERT_TRUE(events().SetData(json));
        // Whatever was saved up to here belongs to the preparation, so the test starts from an
        // empty list.
        saves.clear();
    }

    std::unique_ptr<TestRun> run;
    Keys saves;
};

TEST_F(Events, ANewGameAndAFileOfOnlyAVersionBothStartWithSlotOneOpen) {
    // The first pass has no file at all, the second a file with neither a count nor slots. Both
    // have to fall back to one slot per table row, with the first open and the rest locked.
    for (const char* file : {"", R"({"version":"1"})"}) {
        Start(file);
        const auto& slots = events().getDataList();
        ASSERT_EQ(slots.size(), TableMgr::Instance()->eventTable.getRecordList().size()) << file;
        EXPECT_EQ(slots[0].state, S::READY) << file;
        for (size_t i = 1; i < slots.size(); ++i)
            EXPECT_EQ(slots[i].state, S::NEED_BUY) << file << " slot " << i;
        for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(slots[i].index, static_cast<int32_t>(i));
        EXPECT_EQ(events().eventExp, 0);
    }
}

TEST_F(Events, ASaveOfFewerSlotsKeepsThemAndReadsStatesByNameInAnyCase) {
    // Slot 0 started 1,000,000,000 ticks, or 100 seconds, before the run's clock. Its expedition
    // takes 300 seconds, so the start-up frames leave it waiting and the state read from the file
    // can be checked.
    Start(
        R"({"version":"1","count":"2","event_index_0":"0","event_equipInvenSlot_0":"3","event_state_0":"complete_wait",)"
        R"("event_startTime_0":"638448335000000000","event_index_1":"1","event_equipInvenSlot_1":"0",)"
        R"("event_state_1":"READY","event_startTime_1":"0","eventExp":"42"})");
    ASSERT_EQ(events().getDataList().size(), 2u) << "table rows beyond the saved count are not added";
    EXPECT_EQ(State(0), S::COMPLETE_WAIT);
    EXPECT_EQ(events().GetEventData(0)->equipInvenSlot, 3);
    EXPECT_EQ(events().GetEventData(0)->startTime, 638448335000000000);
    EXPECT_EQ(State(1), S::READY);
    EXPECT_EQ(events().eventExp, 42);
    // The text is compared whole, so the key order is part of the format. The state read as
    // "complete_wait" is written back in capitals.
    EXPECT_EQ(
        events().GetData(),
        R"({"version":"1","count":"2","event_index_0":"0","event_equipInvenSlot_0":"3",)"
        R"("event_state_0":"COMPLETE_WAIT","event_startTime_0":"638448335000000000","event_index_1":"1",)"
        R"("event_equipInvenSlot_1":"0","event_state_1":"READY","event_startTime_1":"0","eventExp":"42"})");
    OpenTab();
    // The page makes its entries from the slots, not from the table rows.
    EXPECT_EQ(UIEventDlg::Instance()->eventListDlg->m_itemList.size(), 2u);
}

// A damaged "count" cannot make the load build two thousand million slots: past the file's own
// keys no slot can have any.
TEST_F(Events, AWildCountInTheSaveStopsAtTheFilesOwnKeys) {
    Start(R"({"version":"1","count":"2000000000","event_index_0":"0","event_equipInvenSlot_0":"0",)"
          R"("event_state_0":"READY","event_startTime_0":"0","eventExp":"3"})");
    // The file has seven keys: version, count, four for slot 0 and eventExp. That is the upper
    // limit for the slots, and the values after the bad count are still read.
    EXPECT_LE(events().getDataList().size(), 7u);
    EXPECT_EQ(State(0), S::READY);
    EXPECT_EQ(events().eventExp, 3);
}

TEST_F(Events, UnlockingShortOfCashOpensTheCashPageAndChangesNothing) {
    OpenTab();
    // Setting the purse adds no save point, so the empty list checked below speaks for the refused
    // unlock alone.
    purse().SetCash(4);
    ASSERT_TRUE(Tap(Slot(1) + "/btnEvent"));
    ASSERT_EQ(Boxes(), std::vector<std::string>{"Open this expedition slot for 5 gems?"});
    ASSERT_TRUE(Tap("*/MsgBox/panel/btnOk"));
    run->Frames(1);
    ASSERT_NE(UIInappDlg::Instance(), nullptr);
    EXPECT_TRUE(UIInappDlg::Instance()->cashShopDlg->activeInHierarchy());
    EXPECT_EQ(purse().getCash(), 4);
    EXPECT_EQ(State(1), S::NEED_BUY);
    EXPECT_TRUE(saves.empty());
    EXPECT_TRUE(Find(Slot(1) + "/lockImage")->activeSelf());

    UIInappDlg::Instance()->Close();
    // The same question with enough gems: 7 less the price of 5 leaves 2. Slots and purse are both
    // saved, as the unlock changes both.
    purse().SetCash(7);
    ASSERT_TRUE(Tap(Slot(1) + "/btnEvent"));
    ASSERT_TRUE(Tap("*/MsgBox/panel/btnOk"));
    run->Frames(1);
    EXPECT_EQ(purse().getCash(), 2);
    EXPECT_EQ(State(1), S::READY);
    EXPECT_EQ(saves, (Keys{"eventData", "gameData"}));
    EXPECT_FALSE(Find(Slot(1) + "/lockImage")->activeSelf());
    // An unlocked entry shows the expedition's name and chance from the second table row.
    EXPECT_EQ(Label(Slot(1) + "/textName"), "Charcoal Run");
    EXPECT_EQ(Label(Slot(1) + "/textRate"), "Success 85%");
}

TEST_F(Events, CancellingTheUnlockQuestionChangesNothing) {
    OpenTab();
    ASSERT_TRUE(Tap(Slot(1) + "/btnEvent"));
    ASSERT_TRUE(Tap("*/MsgBox/panel/btnCancel"));
    run->Frames(1);
    EXPECT_EQ(State(1), S::NEED_BUY);
    // A new game's 5 gems are exactly the price, so confirming would have gone through; it is the
    // cancel that keeps the slot locked.
    EXPECT_EQ(purse().getCash(), 5);
    EXPECT_TRUE(saves.empty());
}

TEST_F(Events, StartingNeedsTheGoldButTakesNone) {
    OpenTab();
    SetSlots({{"READY", 0}, {"READY", 0}});  // slot 2 asks for 50,000,000
    // Opened again so that the entries show the two slots just loaded; they were made when the
    // second one was still locked.
    UIEventDlg::Instance()->Open();
    purse().SetGold(49'999'999);
    ASSERT_TRUE(Tap(Slot(1) + "/btnEvent"));
    run->Frames(1);
    ASSERT_NE(UIInappDlg::Instance(), nullptr);
    EXPECT_TRUE(UIInappDlg::Instance()->goldShopDlg->activeInHierarchy());
    EXPECT_EQ(State(1), S::READY);
    EXPECT_TRUE(saves.empty());

    UIInappDlg::Instance()->Close();
    purse().SetGold(50'000'000);
    // No frame runs between this reading and the tap, so the start stamp must equal it to the
    // tick.
    const int64_t before = Now();
    ASSERT_TRUE(Tap(Slot(1) + "/btnEvent"));
    EXPECT_EQ(State(1), S::COMPLETE_WAIT);
    EXPECT_EQ(events().GetEventData(1)->startTime, before);
    // The gold is a condition, not a price. The purse stays as it was, which is why the slots are
    // saved and the purse is not.
    EXPECT_EQ(purse().getGold(), 50'000'000);
    EXPECT_EQ(saves, Keys{"eventData"});
    EXPECT_FALSE(Find(Slot(1) + "/btnEvent")->GetComponent<platform::Button>()->interactable())
        << "a running expedition's button does nothing";
}

TEST_F(Events, ARunningEventCompletesExactlyAtItsDurationAndShowsNoNegativeTime) {
    OpenTab();
    ASSERT_TRUE(Tap(Slot(0) + "/btnEvent"));  // Scrap Hunt: 5 minutes
    const int64_t start = events().GetEventData(0)->startTime;
    saves.clear();
    run->Frames(1);
    EXPECT_TRUE(Find(Slot(0) + "/completeWaitParent/imageTimeBar")->activeInHierarchy());
    // The frame since the tap has not used up a whole second, so the full 300 are still shown.
    EXPECT_EQ(Label(Slot(0) + "/completeWaitParent/textCompleteWait"), "00:05:00");

    // One second before the end: not complete, one second shown, the bar nearly full.
    engine().device().SetClock(start + 299 * kTicks);
    // IsCompleteEvent does more than answer: it also moves a waiting slot whose time is over to
    // COMPLETE. At 299 of 300 seconds it must do neither.
    EXPECT_FALSE(events().IsCompleteEvent());
    run->Frames(1);
    EXPECT_EQ(Label(Slot(0) + "/completeWaitParent/textCompleteWait"), "00:00:01");
    EXPECT_NEAR(Find(Slot(0))->GetComponent<UIEventSlot>()->imageTimeFill->fillAmount, 299.0f / 300, 1e-4);
    EXPECT_EQ(State(0), S::COMPLETE_WAIT);

    // The clock set back: the whole time again, never more, and not complete.
    engine().device().SetClock(start - 3600 * kTicks);
    // An hour before the start the elapsed time is -3600 seconds. Without a limit the rest would
    // read 3900 seconds, or 01:05:00.
    run->Frames(1);
    EXPECT_EQ(Label(Slot(0) + "/completeWaitParent/textCompleteWait"), "00:05:00");
    EXPECT_FALSE(events().IsCompleteEvent());

    engine().device().SetClock(start + 300 * kTicks);
    // At exactly 300 seconds the slot is finished: the end belongs to the finished side. The call
    // itself changes the state checked next.
    EXPECT_TRUE(events().IsCompleteEvent());
    EXPECT_EQ(State(0), S::COMPLETE);
    run->Frames(1);
    EXPECT_EQ(Label(Slot(0) + "/completeWaitParent/textCompleteWait"), "Complete");
    EXPECT_TRUE(Find(Slot(0) + "/btnEvent/completeGlow")->activeSelf());
    EXPECT_TRUE(saves.empty()) << "the promotion by the finished test is not saved";
}

// Elapsed seconds are counted in 64 bits: cut to 32, a start stamp of 0 (an empty or damaged
// save) would read as about -580,000,000 seconds and the expedition would never end.
TEST_F(Events, AStartFarInThePastIsFinishedAndOneFarAheadShowsTheWholeTime) {
    // The run's clock is 63,844,833,600 seconds after stamp 0. Cut to 32 bits that is 15 times
    // 4,294,967,296 too little, or -579,675,840. The second slot starts a hundred years ahead, so
    // its elapsed time really is negative and counts as none.
    SetSlots({{"COMPLETE_WAIT", 0}, {"COMPLETE_WAIT", Now() + 100LL * 365 * 86400 * kTicks}});
    EXPECT_EQ(events().GetEventData(0)->GetRemainTime(Now()), 0);
    EXPECT_EQ(events().GetEventData(1)->GetRemainTime(Now()), 1200) << "Charcoal Run: 20 minutes";
    EXPECT_TRUE(events().IsCompleteEvent());
    EXPECT_EQ(State(0), S::COMPLETE);
    EXPECT_EQ(State(1), S::COMPLETE_WAIT);
}

TEST_F(Events, TheEntrySavesWhenItSeesTheTimeRunOut) {
    OpenTab();
    ASSERT_TRUE(Tap(Slot(0) + "/btnEvent"));
    const int64_t start = events().GetEventData(0)->startTime;
    saves.clear();
    // The entry's countdown runs before the main screen's badge check in this frame order or not;
    // either way the slot ends COMPLETE, and an entry that moves it saves "eventData".
    EXPECT_TRUE(events().UpdateEvent(0) == false);
    // No frame runs after the clock is set, so the main screen's badge check cannot move the slot
    // first. UpdateEvent has to do it, and unlike IsCompleteEvent it saves the slots. Its result
    // says whether it moved the slot.
    engine().device().SetClock(start + 300 * kTicks);
    EXPECT_TRUE(events().UpdateEvent(0));
    EXPECT_EQ(State(0), S::COMPLETE);
    EXPECT_EQ(saves, Keys{"eventData"});
}

TEST_F(Events, TimeLeftIsShownInWholeHours) {
    // Hours do not roll over into days: 90000 seconds read 25:00:00. A negative rest is shown as
    // zero.
    struct Case {
        int32_t seconds;
        const char* text;
    } cases[] = {{0, "00:00:00"},     {59, "00:00:59"},    {300, "00:05:00"}, {3599, "00:59:59"},
                 {86400, "24:00:00"}, {90000, "25:00:00"}, {-5, "00:00:00"}};
    for (const Case& c : cases) EXPECT_EQ(UIEventSlot::TimeText(c.seconds), c.text) << c.seconds;
}

TEST_F(Events, ResolvingPaysOnlyOnASuccessfulDrawAndAlwaysAddsExperience) {
    // Draws run from 0 to 99, so a chance of 100 wins every time and a chance of 0 loses every
    // time. That fixes both outcomes without knowing the draw.
    UseTable(Rows({{"100", "1000", "gold", "7", "60"}, {"0", "3", "cash", "5", "60"}}));
    OpenTab();
    SetSlots({{"COMPLETE", 0}, {"COMPLETE", 0}});
    const int64_t gold = purse().getGold(), cash = purse().getCash();
    ASSERT_TRUE(Tap(Slot(0) + "/btnEvent"));
    EXPECT_EQ(purse().getGold(), gold + 1000);
    EXPECT_EQ(events().eventExp, 7);
    EXPECT_EQ(State(0), S::READY);
    // A win pays first and then resets the slot, so the purse is saved before the slots. The
    // failed run below leaves the purse alone and saves the slots only.
    EXPECT_EQ(saves, (Keys{"gameData", "eventData"}));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Good finds! The scrap sold for 1,000 gold."});
    CloseBoxes();
    // The first resolve can bring up the one-time offer; it is closed before the second expedition
    // is resolved.
    UIEventInappDlg* offer = UIEventInappDlg::Instance();
    if (offer) offer->Close();

    saves.clear();
    ASSERT_TRUE(Tap(Slot(1) + "/btnEvent"));
    EXPECT_EQ(purse().getCash(), cash);
    // The failed run still adds its 5 to the 7 from before.
    EXPECT_EQ(events().eventExp, 12);
    EXPECT_EQ(State(1), S::READY);
    EXPECT_EQ(saves, Keys{"eventData"});
    EXPECT_EQ(Boxes(), std::vector<std::string>{"A wheel broke on the way. Better luck next time."});
    EXPECT_EQ(Label("*/eventDlg/infoDlg/textExp"), "Expedition XP 12");
}

TEST_F(Events, TheDrawIsTheEnginesNumberFrom0To99AgainstTheChance) {
    // The next draw of the engine, read from a copy of its generator; a chance equal to it fails,
    // one above it succeeds.
    for (int above : {0, 1}) {
        Start();
        // Drawing from a copy leaves the engine's generator where it was, so the resolve gets this
        // same number. No frame may run between here and the resolve, as another draw would shift
        // it.
        platform::Random copy = engine().random();
        const int r = copy.Range(0, 100);
        // The expedition succeeds when the draw is below the chance. For a draw of 40, a chance of
        // 40 fails and 41 succeeds.
        UseTable(Rows({{std::to_string(r + above), "1000", "gold", "1", "60"}}));
        SetSlots({{"COMPLETE", 0}});
        const int64_t gold = purse().getGold();
        ASSERT_EQ(events().ResolveEvent(0), EventManagement::eRESULT::done);
        EXPECT_EQ(purse().getGold(), gold + (above ? 1000 : 0)) << "draw " << r << ", chance " << r + above;
    }
}

TEST_F(Events, CompleteAllResolvesEveryFinishedSlotOnceAndTellsGoldThenGems) {
    // The five rows are told apart by their experience, 3 to 7, so the sum shows which slots were
    // resolved.
    UseTable(Rows({{"100", "1000", "gold", "3", "60"},
                   {"100", "2", "cash", "4", "60"},
                   {"0", "5000", "gold", "5", "60"},
                   {"100", "9", "cash", "6", "60"},
                   {"100", "9", "cash", "7", "3600"}}));
    OpenTab();
    const int64_t now = Now();
    // Finished but not yet seen, finished and seen, failing, idle, and still running.
    SetSlots({{"COMPLETE_WAIT", now - 61 * kTicks},
              {"COMPLETE", now - 100 * kTicks},
              {"COMPLETE_WAIT", now - 60 * kTicks},
              {"READY", 0},
              {"COMPLETE_WAIT", now}});
    // The frame lets the page take in the new slots first, since Tap refuses a button that cannot
    // act.
    run->Frames(1);
    const int64_t gold = purse().getGold(), cash = purse().getCash();
    ASSERT_TRUE(Tap("*/eventDlg/btnComlete"));
    EXPECT_EQ(purse().getGold(), gold + 1000);
    EXPECT_EQ(purse().getCash(), cash + 2);
    // The failing slot counts too, so the sum is 12. The idle slot's 6 and the running slot's 7
    // are left out.
    EXPECT_EQ(events().eventExp, 3 + 4 + 5);
    EXPECT_EQ(State(0), S::READY);
    EXPECT_EQ(State(1), S::READY);
    EXPECT_EQ(State(2), S::READY);
    EXPECT_EQ(State(3), S::READY);
    EXPECT_EQ(State(4), S::COMPLETE_WAIT);
    // One save of each for the whole batch, not one per slot. The slots go first here, the other
    // way round from resolving a single one.
    EXPECT_EQ(saves, (Keys{"eventData", "gameData"}));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"You received 1,000 gold!", "You received 2 gems!"}));
    // No frame has run since the first tap, so the button must have been switched off while that
    // tap was handled.
    EXPECT_FALSE(Tap("*/eventDlg/btnComlete")) << "nothing is left to resolve";
    run->Frames(1);
    EXPECT_FALSE(Find("*/eventDlg/btnComlete")->GetComponent<platform::Button>()->interactable());
    EXPECT_EQ(Label(Slot(0) + "/completeWaitParent/textStart"), "Start");
}

// The steps do not add up: from 300 the reward is the gem alone, without the gold of the lower
// steps. The surplus is lost as well, as 350 goes back to 0 and not to 50.
TEST_F(Events, TheExperienceRewardPaysByItsThresholdOnceAndStartsAgain) {
    OpenTab();
    struct Case {
        int exp;
        int64_t gold, cash;
        std::string message;
    } cases[] = {
        // From 100 the amount is written in the short money format, from 200 with separators.
        {100, 10'000'000, 0, "You received " + MathUtil::GetMoney(10'000'000) + " gold!"},
        {199, 10'000'000, 0, "You received " + MathUtil::GetMoney(10'000'000) + " gold!"},
        {200, 100'000'000, 0, "You received 100,000,000 gold!"},
        {299, 100'000'000, 0, "You received 100,000,000 gold!"},
        {300, 0, 1, "You received 1 gem!"},
        {350, 0, 1, "You received 1 gem!"},
    };
    for (const Case& c : cases) {
        SetSlots({{"READY", 0}}, c.exp);
        // SetSlots changes the experience behind the page, so the panel has to read it again
        // before its button can be used.
        UIEventDlg::Instance()->infoDlg->ResetData();
        const int64_t gold = purse().getGold(), cash = purse().getCash();
        ASSERT_TRUE(Tap("*/eventDlg/infoDlg/btnReceive")) << c.exp;
        EXPECT_EQ(purse().getGold(), gold + c.gold) << c.exp;
        EXPECT_EQ(purse().getCash(), cash + c.cash) << c.exp;
        EXPECT_EQ(events().eventExp, 0) << c.exp;
        EXPECT_EQ(saves, (Keys{"eventData", "gameData"})) << c.exp;
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.message}) << c.exp;
        EXPECT_FALSE(Tap("*/eventDlg/infoDlg/btnReceive")) << "paid once: " << c.exp;
        CloseBoxes();
    }
    // One point below the first step, the button is off and the operation refuses on its own, so
    // the rule does not rest on the page.
    SetSlots({{"READY", 0}}, 99);
    UIEventDlg::Instance()->infoDlg->ResetData();
    EXPECT_FALSE(Tap("*/eventDlg/infoDlg/btnReceive"));
    EXPECT_EQ(events().ReceiveExpReward(), EventManagement::eRESULT::refused);
}

TEST_F(Events, TheGaugesFillHundredByHundredAndTheReadyRewardIsRinged) {
    OpenTab();
    UIEventInfoDlg& info = *UIEventDlg::Instance()->infoDlg;
    struct Case {
        int exp;
        float a, b, c;
        int ringed;
    } cases[] = {
        {0, 0, 0, 0, -1}, {50, 0.5f, 0, 0, -1}, {250, 1, 1, 0.5f, 1}, {300, 1, 1, 1, 2}, {999, 1, 1, 1, 2}};
    // Each gauge covers its own hundred: 250 fills the first two and half of the third. The ring
    // marks the last full gauge, index 1 here, and -1 stands for none. Beyond 300 the gauges stay
    // full.
    for (const Case& c : cases) {
        SetSlots({{"READY", 0}}, c.exp);
        info.ResetData();
        EXPECT_FLOAT_EQ(info.imageRewordComplete[0]->fillAmount, c.a) << c.exp;
        EXPECT_FLOAT_EQ(info.imageRewordComplete[1]->fillAmount, c.b) << c.exp;
        EXPECT_FLOAT_EQ(info.imageRewordComplete[2]->fillAmount, c.c) << c.exp;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(info.imageRewordReady[i]->activeSelf(), i == c.ringed) << c.exp;
    }
}

// The rectangles are given by centre and full size, so they overlap when twice the distance of the
// centres is less than the sum of the sizes, on both axes. Edges that only touch do not count:
// widths 10 and 6 with centres 8 apart give 16 < 16, which is false.
bool Meet(const platform::Rect& a, const platform::Rect& b) {
    return std::abs(a.x - b.x) * 2 < a.w + b.w && std::abs(a.y - b.y) * 2 < a.h + b.h;
}

// What a player must be able to see: an empty gauge's track on the charcoal card, the unlock
// button of a locked card clear of its veil, the offer's title clear of its close button.
TEST_F(Events, EmptyGaugesTheUnlockButtonAndTheOfferTitleStayInSight) {
    OpenTab();
    // An experience of 0 leaves the gauges empty so their tracks can be seen, and the second slot
    // is locked so its veil is shown.
    SetSlots({{"READY", 0}, {"NEED_BUY", 0}});
    UIEventDlg::Instance()->Open();
    run->Frames(30);
    auto image = [&](const std::string& path) {
        platform::GameObject* o = Find(path);
        platform::Image* i = o ? o->GetComponent<platform::Image>() : nullptr;
        EXPECT_NE(i, nullptr) << path;
        return i;
    };
    const platform::Color card = image("*/eventDlg/infoDlg")->color;
    for (int i = 1; i <= 3; ++i) {
        const platform::Color track = image("*/eventDlg/infoDlg/gauge" + std::to_string(i) + "/back")->color;
        // The channel differences are added up, so a track that stands out in a single colour
        // channel is enough.
        EXPECT_GT(std::abs(track.r - card.r) + std::abs(track.g - card.g) + std::abs(track.b - card.b), 0.1f)
            << "gauge " << i << " draws as the card";
    }
    EXPECT_FALSE(
        Meet(image(Slot(1) + "/lockImage/veil")->WorldRect(), image(Slot(1) + "/btnEvent")->WorldRect()))
        << "the veil dims the unlock button's edge";

    // Opened directly, without an expedition being resolved first.
    UIEventInappDlg::OpenDlg();
    run->Frames(15);
    platform::GameObject* title = Find("*/UIEventInappDlg/panel/textTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(Meet(title->GetComponent<platform::Text>()->WorldRect(),
                      image("*/UIEventInappDlg/panel/btnClose")->WorldRect()))
        << "a long title runs under the close button";
}

TEST_F(Events, TheBadgeShowsExactlyWhileAFinishedEventWaits) {
    platform::GameObject* badge = UIMainDlg::Instance()->imageEventAlarm;
    run->Frames(1);
    EXPECT_FALSE(badge->activeSelf());
    // Started through the manager while the events tab is closed, so the badge cannot depend on
    // the page being shown.
    ASSERT_EQ(events().StartEvent(0), EventManagement::eRESULT::done);
    const int64_t start = events().GetEventData(0)->startTime;
    engine().device().SetClock(start + 299 * kTicks);
    run->Frames(1);
    EXPECT_FALSE(badge->activeSelf()) << "still running";
    engine().device().SetClock(start + 300 * kTicks);
    run->Frames(1);
    EXPECT_TRUE(badge->activeSelf()) << "seen on the forge tab too";
    // The page has not been opened yet, so it was the main screen's own check that moved the slot
    // to COMPLETE.
    EXPECT_EQ(State(0), S::COMPLETE);
    OpenTab();
    ASSERT_TRUE(Tap(Slot(0) + "/btnEvent"));
    run->Frames(1);
    EXPECT_FALSE(badge->activeSelf());
}

// The missions button stands at the tab strip's end, clear of the page: it stays on this tab too.
TEST_F(Events, TheMissionsButtonStaysWhileThePageIsShown) {
    platform::GameObject* missions = UIMisstionDlg::Instance()->gameObject();
    OpenTab();
    EXPECT_TRUE(missions->activeInHierarchy());
    ASSERT_TRUE(Tap("*/toggleTabList/tabForge"));
    run->Frames(1);
    EXPECT_TRUE(missions->activeInHierarchy());
    // Switching tabs has to close the events page itself; the button staying visible does not show
    // that.
    EXPECT_FALSE(UIEventDlg::Instance()->isOpen());
}

TEST_F(Events, TheOfferShowsOnceAfterTheFirstResolveAndBuysThroughTheStore) {
    // A chance of 0 makes the expedition pay nothing, so the gems compared later can change
    // through the store alone.
    UseTable(Rows({{"0", "1", "gold", "1", "60"}}));
    OpenTab();
    EXPECT_EQ(engine().prefs().GetInt(UIEventInappDlg::kPrefKey, 0), 0);
    SetSlots({{"COMPLETE", 0}});
    ASSERT_TRUE(Tap(Slot(0) + "/btnEvent"));
    run->Frames(1);
    ASSERT_NE(UIEventInappDlg::Instance(), nullptr);
    // The mark is set when the offer is shown, not when it is bought, so closing it without buying
    // uses it up too.
    EXPECT_EQ(engine().prefs().GetInt(UIEventInappDlg::kPrefKey, 0), 1);
    // The amount comes from the store's own product list, so the label and the later payment are
    // checked against the same source.
    int64_t amount = 0;
    for (const auto& p : InappMgr::Instance()->getInappList())
        if (p->IsExist("inapp_cash_1")) amount = p->getAmount();
    EXPECT_EQ(Label("*/UIEventInappDlg/panel/textCash"), std::to_string(amount));
    CloseBoxes();
    // No price yet (this run skipped the intro's start-up of the store, so the offer connects):
    // nothing to buy at.
    EXPECT_EQ(Label("*/UIEventInappDlg/panel/textPrice"), "\u2026");
    EXPECT_FALSE(Find("*/UIEventInappDlg/panel/btnBuy")->GetComponent<platform::Button>()->interactable());
    // The store answers over the following frames; until its price is there, the offer can be seen
    // but not bought.
    run->Frames(3);
    EXPECT_EQ(Label("*/UIEventInappDlg/panel/textPrice"), "\u20A91,000")
        << "the store's price, as it gives it";
    const int64_t cash = purse().getCash();
    const size_t bought = run->rt().devStore().purchases().size();

    // The store's payment sheet asks first; a cancel leaves everything as it was.
    ASSERT_TRUE(Tap("*/UIEventInappDlg/panel/btnBuy"));
    run->Frames(2);
    ASSERT_NE(Find("DevStoreSheet"), nullptr);
    EXPECT_EQ(Label("DevStoreSheet/textPrice"), "\u20A91,000");
    EXPECT_EQ(purse().getCash(), cash) << "nothing paid before the player confirms";
    // While the sheet is open the offer's own button is off, so a second purchase cannot be
    // started from it.
    EXPECT_FALSE(Find("*/UIEventInappDlg/panel/btnBuy")->GetComponent<platform::Button>()->interactable());
    ASSERT_TRUE(Tap("DevStoreSheet/btnCancel"));
    run->Frames(2);
    EXPECT_EQ(Find("DevStoreSheet"), nullptr);
    ASSERT_NE(UIEventInappDlg::Instance(), nullptr) << "the offer stays after a cancel";
    EXPECT_EQ(purse().getCash(), cash);
    EXPECT_EQ(run->rt().devStore().purchases().size(), bought);

    // Confirmed: paid once, through the store's purchase and consume reports, and the offer closes.
    ASSERT_TRUE(Tap("*/UIEventInappDlg/panel/btnBuy"));
    run->Frames(1);
    ASSERT_TRUE(Tap("DevStoreSheet/btnConfirm"));
    // Time for the chain to finish: the purchase report, the payment, the consume report and the
    // closing of the offer.
    run->Frames(10);
    EXPECT_EQ(UIEventInappDlg::Instance(), nullptr);
    EXPECT_EQ(purse().getCash(), cash + amount);
    EXPECT_EQ(run->rt().devStore().purchases().size(), bought + 1);
    // A product that was bought but not consumed would still be listed as owned here.
    EXPECT_TRUE(run->rt().devStore().owned().empty()) << "consumed";

    CloseBoxes();
    // A second resolve in the same game meets the condition for the offer again; the mark in the
    // prefs keeps it away.
    SetSlots({{"COMPLETE", 0}});
    ASSERT_TRUE(Tap(Slot(0) + "/btnEvent"));
    run->Frames(1);
    EXPECT_EQ(UIEventInappDlg::Instance(), nullptr) << "shown once only";
}

}  // namespace

namespace {

// Runs the game as a process of its own, with the script's commands as its input. Runs given the
// same directory share their save files, and each gets its own clock, so time can pass between
// them without waiting.
testing_support::ProcessResult Anvil(const std::filesystem::path& dir, int64_t clock,
                                     const std::string& script) {
    return testing_support::RunProcess(
        {testing_support::BuiltProgram("anvil").string(), "--headless", "--data-dir", dir.string(), "--scene",
         "MainScene", "--language", "en", "--clock", std::to_string(clock), "--script", "-"},
        script);
}

}  // namespace

// The game quit in the middle of an expedition and started again: the file keeps the start, so
// the end stays where it was.
TEST(EventRestart, ARunningEventKeepsItsEndTimeAcrossARestart) {
    const std::filesystem::path dir = testing_support::MakeTempDir("event-restart");
    const std::string card0 = "*/eventDlg/scroll/top/content/slots/item0";
    const std::string slot0 = card0 + "/btnEvent";
    auto first = Anvil(
        dir, kT0, "frames 3\ntap */toggleTabList/tabEvents\nframes 2\ntap " + slot0 + "\nframes 1\nquit\n");
    ASSERT_EQ(first.status, 0) << first.err;

    // The save file is not plain text, so the save tool turns it back into JSON before the slot is
    // read.
    auto decoded = testing_support::RunProcess(
        {testing_support::BuiltProgram("savetool").string(), "decode", (dir / "EventData.bytes").string()});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    const JsonObject saved = JsonObject::parse(decoded.out);
    ASSERT_EQ(saved.value("event_state_0", ""), "COMPLETE_WAIT") << decoded.out;
    // The later runs are timed from this stored stamp rather than from kT0, because the frames
    // before the tap may already have moved the clock a little.
    const int64_t start = std::stoll(saved.value("event_startTime_0", "0"));
    EXPECT_GE(start, kT0);
    EXPECT_LT(start, kT0 + kTicks) << "started in the first second of the run";

    // Prints two lines: the entry's countdown text and whether the badge is visible.
    const std::string look =
        "frames 1\ntap */toggleTabList/tabEvents\nframes 1\nprint " + card0 +
        "/completeWaitParent/textCompleteWait\nvisible */mainDlg/toggleTabList/imageEventAlarm\n";
    // 120 of the 300 seconds have passed while the game was closed, so 180 are left: 00:03:00, and
    // no badge yet.
    auto later = Anvil(dir, start + 120 * kTicks, look);
    ASSERT_EQ(later.status, 0) << later.err;
    EXPECT_EQ(later.out, "00:03:00\nfalse\n");
    // A third process on the same files, at the exact end. The look in between must not have moved
    // the start, or the expedition would still be running here.
    auto after = Anvil(dir, start + 300 * kTicks, look);
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.out, "Complete\ntrue\n");
    std::filesystem::remove_all(dir);
}
