// The mission panel: one row per ladder, the claim alarm, the slide and claims.
#include <gtest/gtest.h>

#include "game/GameInfoMgr.h"
#include "missions/UIMisstionDlg.h"
#include "support/StoreScene.h"

using namespace anvil;
using store_test::StoreScene;

namespace {

// Rows in type order: the ladders of the table (rank_show has none).
const char* kGrade = "*/UIMisstionDlg/body/scroll/top/content/slots/item0";
const char* kMake = "*/UIMisstionDlg/body/scroll/top/content/slots/item2";

// The scene has already opened the panel once when the case begins, so the first ladder stands at
// 1 of its goal of 10 before anything is set here.
TEST(MisstionPanel, AFreshGameHasNoAlarmAndAGoalReachedShowsItAtOnce) {
    StoreScene s;
    UIMisstionDlg* dlg = UIMisstionDlg::Instance();
    ASSERT_TRUE(dlg);
    MisstionManagement& m = GameInfoMgr::Instance()->misstionData;
    EXPECT_EQ(m.GetHaveScucCount(eMISSTION_TYPE::strengthen_grade), 1) << "opening counted the best grade";
    EXPECT_EQ(dlg->misstionlist->m_itemList.size(), 6u);
    EXPECT_FALSE(dlg->alarmImage->activeSelf());
    EXPECT_EQ(s.TextAt(std::string(kGrade) + "/textDest"), "Reach +10 (1/10)");
    EXPECT_FALSE(s.Find(kGrade)->GetComponent<UIMisstionSlot>()->btnEvent->interactable());

    // A strengthening success that reaches the goal, then the strengthening panel's call.
    GameInfoMgr::Instance()->gameData.SetStrengthenGrade(10);
    // The grade and the mission counter are separate values. The panel is not reopened at this
    // point, so the counter is written by hand before CheckArarm() compares it with the goal.
    m.SetSuccessCount(eMISSTION_TYPE::strengthen_grade, 10);
    dlg->CheckArarm();
    EXPECT_TRUE(dlg->alarmImage->activeSelf());
    // activeSelf() reads the object's own flag, so it can be true while the panel's body is
    // inactive and the row is not on the screen.
    EXPECT_TRUE(s.Find(std::string(kGrade) + "/activeImage")->activeSelf());
    EXPECT_TRUE(s.Find(kGrade)->GetComponent<UIMisstionSlot>()->btnEvent->interactable());
    // Progress past the goal reads as the goal reached.
    m.SetSuccessCount(eMISSTION_TYPE::strengthen_grade, 600);
    dlg->Open();
    EXPECT_EQ(s.TextAt(std::string(kGrade) + "/textDest"), "Reach +10 (10/10)");
}

// Grade 15 lies between the ladder's first goal, 10, and its second, 20, so one claim is open and
// taking it must leave none.
TEST(MisstionPanel, ClaimingPaysMovesTheRowToItsNextLevelAndClearsTheAlarm) {
    StoreScene s;
    UIMisstionDlg* dlg = UIMisstionDlg::Instance();
    GameInfoMgr::Instance()->gameData.SetStrengthenGrade(15);
    // Open() carries grade 15 into the mission counter; no SetSuccessCount() call is made in this
    // case.
    dlg->Open();
    ASSERT_TRUE(dlg->alarmImage->activeSelf());
    // The rows sit under the body, which is inactive at rest, so the panel is slid out and given
    // half a second before a row's button is tapped.
    ASSERT_TRUE(s.Tap("*/UIMisstionDlg/btnOpen"));
    s.Seconds(0.5);
    const int64_t cash = s.purse().getCash();
    ASSERT_TRUE(s.Tap(std::string(kGrade) + "/btnEvent"));
    // Level 1 pays 1 and level 2 offers 2. A payment worked out after the row had moved on would
    // show here as cash + 2.
    EXPECT_EQ(s.purse().getCash(), cash + 1);
    auto* row = s.Find(kGrade)->GetComponent<UIMisstionSlot>();
    EXPECT_EQ(row->misstionLevel, 2);
    EXPECT_EQ(s.TextAt(std::string(kGrade) + "/textDest"), "Reach +20 (15/20)");
    EXPECT_EQ(s.TextAt(std::string(kGrade) + "/btnEvent/textRewardCost"), "2");
    EXPECT_FALSE(row->btnEvent->interactable()) << "the counter stays 15 of 20";
    EXPECT_FALSE(dlg->alarmImage->activeSelf());
}

TEST(MisstionPanel, AFinishedLadderShowsItsTextsAndCannotBeClaimed) {
    StoreScene s;
    // The saved form holds its numbers as strings, and the suffix _0 ties a type to its level and
    // counter. The large counter matters: a finished ladder must stay unclaimable however far its
    // count has run.
    ASSERT_TRUE(GameInfoMgr::Instance()->misstionData.SetData(
        R"({"count":"1","type_0":"strengthen_make","level_0":"10","successCount_0":"2000000"})"));
    // The data was replaced beneath rows already drawn, so the panel is opened again to redraw
    // them.
    UIMisstionDlg::Instance()->Open();
    EXPECT_EQ(s.TextAt(std::string(kMake) + "/textDest"), "Every strengthening goal achieved!");
    EXPECT_EQ(s.TextAt(std::string(kMake) + "/btnEvent/textRewardCost"), "Complete");
    EXPECT_FALSE(s.Find(kMake)->GetComponent<UIMisstionSlot>()->btnEvent->interactable());
    EXPECT_FALSE(s.Find(std::string(kMake) + "/activeImage")->activeSelf());
    EXPECT_FALSE(UIMisstionDlg::Instance()->alarmImage->activeSelf());
}

// The strengthening page counts at every attempt: with the panel closed only the alarm follows at
// once, and the rows are redrawn when the panel slides out; while it is out they follow at once.
TEST(MisstionPanel, CountsWhileClosedShowOnTheAlarmAtOnceAndOnTheRowsWhenItSlidesOut) {
    StoreScene s;
    UIMisstionDlg* dlg = UIMisstionDlg::Instance();
    MisstionManagement& m = GameInfoMgr::Instance()->misstionData;
    GameInfoMgr::Instance()->gameData.SetStrengthenGrade(10);
    m.SetSuccessCount(eMISSTION_TYPE::strengthen_grade, 10);
    dlg->RefreshCounters();
    EXPECT_TRUE(dlg->alarmImage->activeSelf());
    EXPECT_EQ(s.TextAt(std::string(kGrade) + "/textDest"), "Reach +10 (1/10)") << "hidden: not redrawn";
    // This tap alone brings the row from 1/10 to 10/10: the texts are checked before the half
    // second of the slide has been played.
    ASSERT_TRUE(s.Tap("*/UIMisstionDlg/btnOpen"));
    EXPECT_EQ(s.TextAt(std::string(kGrade) + "/textDest"), "Reach +10 (10/10)");
    EXPECT_TRUE(s.Find(std::string(kGrade) + "/activeImage")->activeSelf());
    s.Seconds(0.5);
    // The text is kept and compared for a change, so the case does not depend on this ladder's
    // goal or wording.
    const std::string made = s.TextAt(std::string(kMake) + "/textDest");
    m.AddSuccessCount(eMISSTION_TYPE::strengthen_make, 1);
    dlg->RefreshCounters();
    EXPECT_NE(s.TextAt(std::string(kMake) + "/textDest"), made) << "shown: redrawn at once";
}

TEST(MisstionPanel, TheOpenButtonSlidesOnceWhilePressedTwiceAndBackAgain) {
    StoreScene s;
    UIMisstionDlg* dlg = UIMisstionDlg::Instance();
    platform::GameObject* panel = dlg->tweenPosition->gameObject();
    EXPECT_FLOAT_EQ(panel->localPosition.x, 573);
    EXPECT_FALSE(dlg->body->activeSelf()) << "only the open button shows at rest";
    ASSERT_TRUE(s.Tap("*/UIMisstionDlg/btnOpen"));
    // Tap() still succeeds because the button is there to press; it is the panel that drops the
    // press. Had it counted, the state below would be close.
    ASSERT_TRUE(s.Tap("*/UIMisstionDlg/btnOpen"));  // ignored: sliding
    // m_eState names the side the panel is heading for and changes at the press, while
    // m_isStateIng tells whether it is still moving.
    EXPECT_EQ(dlg->m_eState, UIMisstionDlg::eSTATE::open);
    s.Seconds(0.5);
    EXPECT_FLOAT_EQ(panel->localPosition.x, 79);
    EXPECT_FLOAT_EQ(panel->localPosition.z, -800);
    EXPECT_FALSE(dlg->m_isStateIng);
    ASSERT_TRUE(s.Tap("*/UIMisstionDlg/btnOpen"));
    // The body may go inactive only once the panel is back at 573.
    s.Seconds(0.5);
    EXPECT_FLOAT_EQ(panel->localPosition.x, 573);
    EXPECT_EQ(dlg->m_eState, UIMisstionDlg::eSTATE::close);
    EXPECT_FALSE(dlg->body->activeSelf());
}

}  // namespace
