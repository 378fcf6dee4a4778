// The shop tab of the main screen: rows by best grade, the gold and gem purchases with their
// questions, refusals and shortages, the automatic-attack item's twelve hours, and the greeting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/InvenManagement.h"
#include "core/MathUtil.h"
#include "core/ServerMgr.h"
#include "core/StringFormat.h"
#include "game/GameInfoMgr.h"
#include "game/TableMgr.h"
#include "game/UIMainDlg.h"
#include "missions/MisstionManagement.h"
#include "platform/Automation.h"
#include "platform/Engine.h"
#include "platform/Prefs.h"
#include "platform/Widgets.h"
#include "store/UIInappDlg.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"
#include "tables/ItemTable.h"
#include "ui/UITalkText.h"
#include "weapons/UIShopDlg.h"
#include "work/WorkManagement.h"

using namespace anvil;
using testing_support::TestRun;

using testing_support::MainOptions;

namespace {

constexpr int64_t kT0 = testing_support::kStartTicks;
// Clock ticks are 100 nanoseconds: 12 hours are 43,200 seconds, times 10,000,000 ticks a second.
constexpr int64_t kTwelveHours = 432'000'000'000;
constexpr int64_t kSecond = 10'000'000;

// Expected texts are read from the game's own table by number, so a test checks which text is
// shown and not its wording.
std::string Text(int32_t n) { return TableMgr::Instance()->stringTable.GetText(n); }

// A main scene whose shop rows are built for `bestGrade` on the first opening of the tab.
class ShopTab : public ::testing::Test {
protected:
    TestRun run{MainOptions()};

    // The clock is set before the first frames run, so the scene starts at a known time.
    void SetUp() override {
        run.engine().device().SetClock(kT0);
        run.Frames(3);
    }
    GameDataManagement& purse() { return GameInfoMgr::Instance()->gameData; }
    InvenManagement& inven() { return GameInfoMgr::Instance()->invenData; }
    platform::GameObject* Find(const std::string& path) { return run.Find(path); }
    std::string Label(const std::string& path) { return run.Label(path); }
    bool Press(const std::string& path) { return run.Press(path); }
    // Goes to the forge tab first, so that the shop is really opened anew even when it was already
    // showing. Tests rely on this to repeat what happens on opening: the greeting and the end of
    // the timed item. A failed assertion here ends this helper, not the calling test.
    void OpenTab() {
        Press("*/tabForge");
        ASSERT_TRUE(Press("*/tabShop"));
        ASSERT_TRUE(UIShopDlg::Instance()->isOpen());
    }
    // The row selling item `itemIdx`, by its place in the list.
    std::string Row(int32_t itemIdx) {
        // Looks the item up by index because its place in the list depends on the best grade. For
        // an item with no row the result is text that names no object, so a press on it fails.
        const auto& rows = UIShopDlg::Instance()->shopListDlg->m_itemList;
        for (size_t i = 0; i < rows.size(); ++i)
            if (auto* s = dynamic_cast<UIShopSlot*>(rows[i].Get()); s && s->itemRecord->index == itemIdx)
                return "*/shopListDlg/item" + std::to_string(i);
        return "(no row for " + std::to_string(itemIdx) + ")";
    }
    // The box can exist while hidden, so being found is not enough; it must also be active
    // together with its parents.
    bool BoxOpen() {
        platform::GameObject* box = Find("*/MsgBox");
        return box && box->activeInHierarchy();
    }
    std::string BoxText() { return Label("*/MsgBox/panel/text"); }
    // Gives 0 both when no slot holds the item and when a slot is left with a count of 0.
    int32_t Held(eITEM_TYPE type, int32_t sub) {
        const InvenData* d = inven().GetItem_Type(type, sub);
        return d ? d->count : 0;
    }
    // Fills every usable slot that is empty with a weapon.
    void FillInventory() {
        while (inven().GetEmptySlotIdx() >= 0) inven().SetItem(1, 1, 5);
    }
    // False when the shop was never created or has been closed, whatever its pages are set to.
    // Otherwise it tells whether the asked page, gold or cash, is the one showing.
    bool ShopPageOpen(bool gold) {
        UIInappDlg* shop = UIInappDlg::Instance();
        if (!shop || !shop->gameObject()->activeSelf()) return false;
        return (gold ? shop->goldShopDlg : shop->cashShopDlg)->activeSelf();
    }
    // The start time of the automatic attack in ticks, as decimal text. It is empty as long as the
    // item has never been bought.
    std::string AutoClock() { return run.engine().prefs().GetString(WorkManagement::kAutoAttackPref); }
};

TEST(ShopRows, RowsAreListedByTheBestGradeWhenTheTabIsFirstShown) {
    struct Case {
        int32_t best;
        std::vector<int32_t> items;  // in row-key order
    };
    // Grades 9 and 10 lie on both sides of a limit: at 10 the rows for 1001 and 1100 appear. The
    // order is that of the row keys and not of the item index, which is why 1007 comes second and
    // 1002 stands before 1001.
    const Case cases[] = {
        {0, {1000, 1007}},
        {9, {1000, 1007}},
        {10, {1000, 1007, 1001, 1100}},
        {49, {1000, 1007, 1002, 1001, 1100}},
        {500, {1000, 1007, 1002, 1003, 1006, 1001, 1009, 1008, 1004, 1005, 1100}},
    };
    for (const Case& c : cases) {
        // Each case needs a new run, because the rows are fixed when the tab is first opened. For
        // the same reason the grade is set before the first click on the tab.
        TestRun run{MainOptions()};
        run.Frames(3);
        GameInfoMgr::Instance()->gameData.SetStrengthenGrade(c.best);
        platform::FindPath(run.engine(), "*/tabShop")->GetComponent<platform::Toggle>()->Click();
        run.Frames(1);
        std::vector<int32_t> shown;
        for (auto& w : UIShopDlg::Instance()->shopListDlg->m_itemList)
            if (auto* s = dynamic_cast<UIShopSlot*>(w.Get())) shown.push_back(s->itemRecord->index);
        EXPECT_EQ(shown, c.items) << "best grade " << c.best;
        // A grade reached later shows its rows only when the scene is built again.
        GameInfoMgr::Instance()->gameData.SetStrengthenGrade(3900);
        platform::FindPath(run.engine(), "*/tabForge")->GetComponent<platform::Toggle>()->Click();
        platform::FindPath(run.engine(), "*/tabShop")->GetComponent<platform::Toggle>()->Click();
        run.Frames(1);
        // The tab was left and opened again at grade 3900, yet the number of rows is that of the
        // first opening.
        EXPECT_EQ(UIShopDlg::Instance()->shopListDlg->m_itemList.size(), c.items.size());
    }
}

TEST_F(ShopTab, ARowShowsNameCountPriceDescriptionAndItsCoin) {
    OpenTab();
    const ItemRecord* shield = TableMgr::Instance()->itemTable.GetRecord(1000);
    const std::string row = Row(1000);
    // A count follows the name after a space, with separators.
    EXPECT_EQ(Label(row + "/body/textItemName"), shield->getName() + " (1)");
    // The number in brackets is how many pieces one purchase gives: 1 for item 1000, 10 for this
    // one.
    const ItemRecord* pack = TableMgr::Instance()->itemTable.GetRecord(1007);
    EXPECT_EQ(Label(Row(1007) + "/body/textItemName"), pack->getName() + " (10)");
    EXPECT_EQ(Label(row + "/btnEvent/textBuyCost"), MathUtil::GetMoney(shield->buyCost));
    EXPECT_EQ(Label(row + "/body/textItemDest"), shield->getDest());
    EXPECT_TRUE(Find(row + "/btnEvent/goldImage")->activeSelf());
    EXPECT_FALSE(Find(row + "/btnEvent/cashImage")->activeSelf());
    // Item 1007 is sold for gems, so its row shows the other coin.
    EXPECT_TRUE(Find(Row(1007) + "/btnEvent/cashImage")->activeSelf());
}

TEST_F(ShopTab, ShieldsForGoldTopUpTheStackCountTheMissionAndSave) {
    inven().SetItem(InvenData(0, 1000, 3, 1));
    purse().SetGold(250'000'000);
    auto& missions = *MisstionManagement::Instance();
    // The mission count is compared with its value before the purchase, so the test doesn't depend
    // on where it starts.
    const int32_t before = missions.GetHaveScucCount(eMISSTION_TYPE::shiled_buy);
    OpenTab();
    ASSERT_TRUE(Press(Row(1000)));
    ASSERT_TRUE(BoxOpen());
    EXPECT_EQ(BoxText(), StringFormat::Format(Text(1034), {MathUtil::GetMoney(100'000'000)}));
    // Cancel buys nothing.
    ASSERT_TRUE(Press("*/MsgBox/panel/btnCancel"));
    EXPECT_EQ(purse().getGold(), 250'000'000);
    ASSERT_TRUE(Press(Row(1000)));
    ASSERT_TRUE(Press("*/MsgBox/panel/btnOk"));
    // 250,000,000 less the price of 100,000,000. The cancelled question before it took nothing.
    EXPECT_EQ(purse().getGold(), 150'000'000);
    // The purchase goes onto the stack in slot 0, from 3 to 4, and slot 1 stays the first empty
    // one.
    EXPECT_EQ(inven().GetItem_SlotIdx(0)->count, 4);
    EXPECT_EQ(inven().GetEmptySlotIdx(), 1);  // no second slot was taken
    EXPECT_EQ(missions.GetHaveScucCount(eMISSTION_TYPE::shiled_buy), before + 1);
    EXPECT_EQ(UIShopDlg::Instance()->talkText->fullText(), Text(1108));
    EXPECT_EQ(Label("*/invenDlg/item0/slot0/itemCount"), "4");
    // Every shield row counts the same stack.
    EXPECT_EQ(Label(Row(1000) + "/body/textHaveCount"), "x4");
    EXPECT_EQ(Label(Row(1007) + "/body/textHaveCount"), "x4");
    // The files are read after pending saves are done; without the wait the test could see the
    // state before the purchase.
    ServerMgr::WaitForSaves();
    const std::string game = testing_support::JsonOfSaveFileAt(run.dataDir() / "GameData.bytes");
    const std::string bag = testing_support::JsonOfSaveFileAt(run.dataDir() / "InvenData.bytes");
    // Numbers are saved as texts, hence the quotes around the amount. In the inventory file the
    // key ends with the slot number.
    EXPECT_NE(game.find("\"gold\":\"150000000\""), std::string::npos) << game;
    EXPECT_NE(bag.find("\"inven_count_0\":\"4\""), std::string::npos) << bag;
}

TEST_F(ShopTab, AFullInventoryRefusesNewKindsButTopsUpAHeldUseStack) {
    // High enough for the rows of 1002, 1004 and 1100 to be listed; they are not there at a low
    // grade.
    purse().SetStrengthenGrade(300);
    purse().SetGold(10'000'000'000);
    purse().SetCash(100);
    inven().SetItem(InvenData(0, 1000, 2, 1));
    // The shields must be in slot 0 before the rest is filled, as they are the one stack that can
    // still grow.
    FillInventory();
    OpenTab();
    // A first blessing scroll needs a slot: refused with 1007, nothing paid.
    ASSERT_TRUE(Press(Row(1004)));
    ASSERT_TRUE(BoxOpen());
    EXPECT_EQ(BoxText(), Text(1007));
    // A refusal has a single button in the centre, unlike a question, which has OK and Cancel.
    ASSERT_TRUE(Press("*/MsgBox/panel/btnCenterOk"));
    EXPECT_EQ(Held(eITEM_TYPE::use, static_cast<int32_t>(eUSE::rate_up)), 0);
    // So does the timed item.
    ASSERT_TRUE(Press(Row(1100)));
    EXPECT_EQ(BoxText(), Text(1007));
    ASSERT_TRUE(Press("*/MsgBox/panel/btnCenterOk"));
    EXPECT_EQ(purse().getCash(), 100);
    // Shields stack on the held ones.
    ASSERT_TRUE(Press(Row(1002)));
    EXPECT_EQ(BoxText(), StringFormat::Format(Text(1034), {MathUtil::GetMoney(900'000'000)}));
    ASSERT_TRUE(Press("*/MsgBox/panel/btnOk"));
    // Item 1002 gives ten shields, so the stack goes from 2 to 12 although the inventory is full.
    // Stacking joins items of the same type and use, not of the same index: the held ones are item
    // 1000.
    EXPECT_EQ(inven().GetItem_SlotIdx(0)->count, 12);
    EXPECT_EQ(purse().getGold(), 10'000'000'000 - 900'000'000);
}

// Shields bought for gems stack like those bought for gold, but only gold purchases count for the
// shield mission and get the shopkeeper's thanks, and only the timed item starts the clock.
TEST_F(ShopTab, ShieldsForGemsStackWithoutTheMissionTheThanksOrTheClock) {
    inven().SetItem(InvenData(0, 1000, 3, 1));
    purse().SetCash(25);
    auto& missions = *MisstionManagement::Instance();
    const int32_t before = missions.GetHaveScucCount(eMISSTION_TYPE::shiled_buy);
    OpenTab();
    // Taken after the tab has opened, so an unchanged text later means that the purchase itself
    // said nothing.
    const std::string greeting = UIShopDlg::Instance()->talkText->fullText();
    ASSERT_TRUE(Press(Row(1007)));
    EXPECT_EQ(BoxText(), StringFormat::Format(Text(1035), {10}));
    ASSERT_TRUE(Press("*/MsgBox/panel/btnOk"));
    EXPECT_EQ(purse().getCash(), 15);
    // 3 held and 10 bought. The price is 10 gems, which leaves 15 of the 25.
    EXPECT_EQ(inven().GetItem_SlotIdx(0)->count, 13);
    EXPECT_EQ(inven().GetEmptySlotIdx(), 1);
    EXPECT_EQ(missions.GetHaveScucCount(eMISSTION_TYPE::shiled_buy), before);
    EXPECT_EQ(UIShopDlg::Instance()->talkText->fullText(), greeting);
    // No start time was stored, so buying with gems alone does not start the automatic attack.
    EXPECT_EQ(AutoClock(), "");
    EXPECT_EQ(Label("*/invenDlg/item0/slot0/itemCount"), "13");
    EXPECT_EQ(Label(Row(1000) + "/body/textHaveCount"), "x13");
    ServerMgr::WaitForSaves();
    const std::string game = testing_support::JsonOfSaveFileAt(run.dataDir() / "GameData.bytes");
    const std::string bag = testing_support::JsonOfSaveFileAt(run.dataDir() / "InvenData.bytes");
    EXPECT_NE(game.find("\"cash\":\"15\""), std::string::npos) << game;
    EXPECT_NE(bag.find("\"inven_count_0\":\"13\""), std::string::npos) << bag;
}

TEST_F(ShopTab, TooLittleMoneyOpensTheShopOnItsPageAndChangesNothing) {
    struct Case {
        int32_t item;
        bool gold;
    };
    // Grade 10 is needed for the row of item 1001 to exist.
    purse().SetStrengthenGrade(10);
    // One gold short of the price of item 1000, to test the exact limit.
    purse().SetGold(99'999'999);
    purse().SetCash(4);
    OpenTab();
    for (const Case& c : {Case{1000, true}, Case{1007, false}, Case{1001, false}}) {
        ASSERT_TRUE(Press(Row(c.item)));
        // The shortage is found before the question is asked, so no box may be open.
        EXPECT_FALSE(BoxOpen()) << c.item;
        EXPECT_TRUE(ShopPageOpen(c.gold)) << c.item;
        // The second and third cases both expect the cash page. Without closing it here, the third
        // would pass on the page left by the second.
        UIInappDlg::Instance()->Close();
    }
    EXPECT_EQ(purse().getGold(), 99'999'999);
    EXPECT_EQ(purse().getCash(), 4);
    EXPECT_EQ(inven().GetEmptySlotIdx(), 0);
}

TEST_F(ShopTab, TheTimedItemForGemsStartsItsClockIsHeldOnceAndEndsTwelveHoursLater) {
    purse().SetStrengthenGrade(10);
    purse().SetCash(100);
    OpenTab();
    const int32_t autoAttack = static_cast<int32_t>(eACTIVE::auto_attack);
    ASSERT_TRUE(Press(Row(1100)));
    EXPECT_EQ(BoxText(), StringFormat::Format(Text(1035), {20}));
    // Read just before the confirming press, because the stored start time must equal it to the
    // tick.
    const int64_t bought = run.engine().device().NowTicks();
    ASSERT_TRUE(Press("*/MsgBox/panel/btnOk"));
    EXPECT_EQ(purse().getCash(), 80);
    EXPECT_EQ(Held(eITEM_TYPE::active, autoAttack), 1);
    EXPECT_EQ(AutoClock(), std::to_string(bought));
    EXPECT_TRUE(WorkManagement::Instance()->IsAuto_attack());
    // A second one is refused while this one runs.
    ASSERT_TRUE(Press(Row(1100)));
    // The refusal comes in place of the price question, so the player can't pay for a second one;
    // cash stays at 80.
    EXPECT_EQ(BoxText(), Text(1333));
    ASSERT_TRUE(Press("*/MsgBox/panel/btnCenterOk"));
    EXPECT_EQ(purse().getCash(), 80);

    // One second short of twelve hours the tab keeps it; at twelve hours it ends.
    run.engine().device().SetClock(bought + kTwelveHours - kSecond);
    // Opening the tab is what checks the time. Moving the clock by itself takes nothing from the
    // inventory.
    OpenTab();
    EXPECT_EQ(Held(eITEM_TYPE::active, autoAttack), 1);
    run.engine().device().SetClock(bought + kTwelveHours);
    OpenTab();
    // The limit is inclusive: the item is gone at exactly twelve hours, not one tick later.
    EXPECT_EQ(Held(eITEM_TYPE::active, autoAttack), 0);
    ServerMgr::WaitForSaves();
    const std::string bag = testing_support::JsonOfSaveFileAt(run.dataDir() / "InvenData.bytes");
    // The slot is saved with a count of 0, which counts as empty.
    EXPECT_NE(bag.find("\"inven_count_0\":\"0\""), std::string::npos) << bag;

    // Bought again, it ends as well when the work screen opens after its hours.
    ASSERT_TRUE(Press(Row(1100)));
    // The second purchase starts a new period, so its end is counted from this time and not from
    // the first purchase.
    const int64_t again = run.engine().device().NowTicks();
    ASSERT_TRUE(Press("*/MsgBox/panel/btnOk"));
    EXPECT_EQ(Held(eITEM_TYPE::active, autoAttack), 1);
    run.engine().device().SetClock(again + kTwelveHours);
    // This goes straight to the work tab without opening the shop again, so the item can't have
    // been ended by the shop's own check.
    ASSERT_TRUE(Press("*/tabWork"));
    EXPECT_EQ(Held(eITEM_TYPE::active, autoAttack), 0);
}

TEST_F(ShopTab, TheGreetingReportsTheGradesGainedThenTheRankLine) {
    // 40 is the grade last reported to the player and 57 the best one now, so the greeting names a
    // gain of 17.
    UIMainDlg::Instance()->showScore = 40;
    purse().SetStrengthenGrade(57);
    OpenTab();
    EXPECT_EQ(UIShopDlg::Instance()->talkText->fullText(), StringFormat::Format(Text(1018), {17}));
    // The greeting moves showScore up to the best grade. The next opening therefore has no gain to
    // report and falls through to the rank line.
    EXPECT_EQ(UIMainDlg::Instance()->showScore, 57);
    OpenTab();
    // Without a leaderboard place the rank line is the "other" one.
    EXPECT_EQ(UIShopDlg::Instance()->talkText->fullText(), Text(1066));
}

TEST_F(ShopTab, ALockedStorageGroupOnTheTabBuysTheNextRow) {
    purse().SetCash(15);
    OpenTab();
    // At the start one row is open, which is groups 0 and 1; group 2 is the first locked one.
    EXPECT_FALSE(Find("*/invenDlg/item1/btnLock")->activeSelf());
    EXPECT_TRUE(Find("*/invenDlg/item2/btnLock")->activeSelf());
    // Any locked group buys the next row.
    ASSERT_TRUE(Press("*/invenDlg/item7/btnLock"));
    EXPECT_EQ(BoxText(), StringFormat::Format(Text(1033), {10}));
    ASSERT_TRUE(Press("*/MsgBox/panel/btnOk"));
    EXPECT_EQ(purse().getCash(), 5);
    // The press was on group 7, but row 2 opens, so groups 2 and 3 lose their locks and group 4
    // keeps its own.
    EXPECT_EQ(inven().getInvenSlotCount(), 2);
    EXPECT_FALSE(Find("*/invenDlg/item3/btnLock")->activeSelf());
    EXPECT_TRUE(Find("*/invenDlg/item4/btnLock")->activeSelf());
}

TEST(ShopGreeting, TheRankLineFollowsTheLeaderboardPlace) {
    struct Case {
        int32_t rank;
        int32_t text;
    };
    // Places 1 to 10 give text 1026 and 11 to 100 give 1027. Anything else, including 0 and
    // negative values for no place, gives 1066. The cases sit on both sides of each limit. The
    // function is static and needs no running game.
    for (const Case& c : {Case{0, 1066}, Case{1, 1026}, Case{10, 1026}, Case{11, 1027}, Case{100, 1027},
                          Case{101, 1066}, Case{-3, 1066}})
        EXPECT_EQ(UIShopDlg::RankGreeting(c.rank), c.text) << c.rank;
}

}  // namespace

namespace {

// Signed out of the leaderboard (no server set here), the tab offers Dice and Dragons only.
TEST_F(ShopTab, TheRankButtonWaitsForTheLeaderboard) {
    OpenTab();
    run.Frames(2);
    // The button is hidden, not merely disabled, which is why the other two have to move.
    EXPECT_FALSE(Find("*/btnRank")->activeSelf());
    EXPECT_TRUE(Find("*/btnDice")->activeSelf());
    EXPECT_TRUE(Find("*/btnDragon")->activeSelf());
    // No hole where it would be: the two left close up about the centre.
    EXPECT_FLOAT_EQ(Find("*/btnDice")->localPosition.x, -UIShopDlg::kBigButtonPitch / 2);
    // Half a pitch on each side of the centre leaves one full pitch between the two buttons.
    EXPECT_FLOAT_EQ(Find("*/btnDragon")->localPosition.x, UIShopDlg::kBigButtonPitch / 2);
}

}  // namespace
