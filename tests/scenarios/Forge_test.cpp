// The core loop played on the main scene: attempts, failures with and without shields, the break
// dialog, rate-up and start items, storing, selling and taking stored weapons, the top bar and
// the quit question. Every save point is checked against the keys it writes, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Define.h"
#include "core/MathUtil.h"
#include "core/ServerMgr.h"
#include "core/StringFormat.h"
#include "game/GameInfoMgr.h"
#include "game/TableMgr.h"
#include "game/UIMainDlg.h"
#include "missions/UIMisstionDlg.h"
#include "platform/Automation.h"
#include "platform/Input.h"
#include "platform/Widgets.h"
#include "store/UIInappDlg.h"
#include "support/RecordingServer.h"
#include "support/TestRun.h"
#include "ui/ObjectManager.h"
#include "weapons/UIEventEquipListDlg.h"
#include "weapons/UIStrengthenDlg.h"

using namespace anvil;
using testing_support::Keys;
using testing_support::TestRun;

using testing_support::MainOptions;

namespace {

// Item indexes for Give(). The slot is free to choose: the tests put shields in slots 0, 3 and 5,
// and GetRevivalItemCount() finds them in each.
constexpr int32_t kShield = 1000, kStartItem = 1001, kRateUp = 1004;

// Expected texts come from the same table the game reads, so the tests pin which text number is
// shown and with which arguments, not its wording.
std::string Text(int32_t n) { return TableMgr::Instance()->stringTable.GetText(n); }

class Forge : public ::testing::Test {
protected:
    TestRun run{MainOptions()};
    Keys saves;

    void SetUp() override {
        // The scene needs a few frames before its dialogs exist. A failed ASSERT in SetUp keeps
        // the test body from running, which matters because page() dereferences the instance
        // unchecked.
        run.Frames(3);
        ASSERT_NE(UIStrengthenDlg::Instance(), nullptr);
        // Recording starts only after the scene is up, so keys written during the start do not
        // appear in the list. From here on each save adds its key to `saves`, and tests clear the
        // list just before the step they check.
        testing_support::RecordSaves(saves);
    }
    UIStrengthenDlg& page() { return *UIStrengthenDlg::Instance(); }
    // These accessors return references to the live game state, so a SetGold() or SetItem() in a
    // test changes what the running game sees at its next step.
    GameDataManagement& purse() { return GameInfoMgr::Instance()->gameData; }
    InvenManagement& inven() { return GameInfoMgr::Instance()->invenData; }
    MisstionManagement& missions() { return GameInfoMgr::Instance()->misstionData; }
    // Gives null when nothing matches the path, which some tests rely on to show that an object is
    // gone. Callers that chain GetComponent() need the object to exist.
    platform::GameObject* Find(const std::string& path) { return run.Find(path); }
    std::string Label(const std::string& path) { return run.Label(path); }
    // The message box on top, if any (boxes close at the end of the frame).
    std::string BoxText() { return Find("*/MsgBox") ? Label("*/MsgBox/panel/text") : "(no box)"; }
    // A box must be open, since the result of Find() is used unchecked. The frame afterwards lets
    // the closed box go, so that a following Find() or BoxText() does not still see it.
    void PressBox(const char* button) {
        Find(std::string("*/MsgBox/panel/") + button)->GetComponent<platform::Button>()->Click();
        run.Frames(1);
    }
    // Seeds the draw of the next attempt so that it succeeds or fails against `chance`.
    void NextDraw(bool succeed, int32_t chance) {
        // Tries seeds 1, 2, 3 and so on with a private generator until its first draw falls on the
        // wanted side of `chance`, then gives the engine that seed. The draw is out of 10000, so a
        // chance of 9990 means 99.90 %. It holds only for the first draw after seeding, so call it
        // right before Attempt(). An outcome that no draw can give, such as a success against a
        // chance of 0, would loop forever.
        for (uint64_t seed = 1;; ++seed) {
            platform::Random r(seed);
            if ((r.Range(0, 10000) < chance) == succeed) {
                run.engine().random().Seed(seed);
                return;
            }
        }
    }
    // Overwrites whatever the slot held; a count of 0 leaves it empty. Only the inventory is
    // changed here, so the tests follow it with Working(), Open() or a panel's Reset() to bring
    // the screen in line.
    void Give(int32_t slot, int32_t item, int32_t count, int32_t grade = 1) {
        inven().SetItem(InvenData(slot, item, count, grade));
    }
    // Puts a weapon of grade g on the screen as a new weapon, with the panels re-read.
    void Working(int32_t g) {
        // Open() runs before the grade is set, so a panel that weighs its stack against the grade
        // may need its own Reset() afterwards. Clearing comes last, so that `saves` holds only
        // what the test does next.
        page().Open();
        page().SetStrengthenGrade(g);
        saves.clear();
    }
    // Calls the handler directly instead of clicking the button. That way an attempt the disabled
    // button would block, such as one at the highest grade, still reaches the handler's own
    // checks.
    void Attempt() {
        page().OnClickStrengthen();
        run.Frames(1);
    }
};

TEST(ForgeStart, AFirstStartLandsOnTheMainSceneAtGradeOne) {
    // Built without options and outside the fixture, so that the run begins at the intro, and the
    // script has to press the start button to reach the main scene.
    TestRun run;
    // The scene, print and visible commands each write one line, giving the six lines compared
    // below. The five frames after the tap leave time for the scene change. A command that fails
    // makes Run() return nonzero, with the reason in `err`.
    std::istringstream script(
        "frames 2\ntap */introDlg/btnStart\nframes 5\nscene\nprint */strengthenDlg/textGrade\n"
        "print */strengthenDlg/textMaxStgGrade\nvisible */strengthenDlg/destoryDlg\n"
        "visible */strengthenDlg/btnStrengtehnRateUp\nvisible "
        "*/strengthenDlg/textHaveStartStrengthenGrade\n");
    std::ostringstream out, err;
    platform::ScriptRunner runner(run.rt(), {}, out, err);
    ASSERT_EQ(runner.Run(script), 0) << err.str();
    // The weapon's name is read from the table, but the highest grade, 3900, is written out in the
    // expected text, so a change of that limit has to be made here too.
    const std::string name = Define::GetStgItemRecord(1)->getName();
    EXPECT_EQ(out.str(), "MainScene\n+1 " + name + "\n" + StringFormat::Format(Text(1345), {3900}) +
                             "\nfalse\nfalse\nfalse\n");
}

TEST_F(Forge, AnAttemptAtGradeOneAlwaysSucceedsAndCostsThePriceOfGradeOne) {
    // Several unrelated seeds give the same result because success at grade 1 does not depend on
    // the draw. Gold and the mission counter are read anew each turn, as the turns before have
    // already changed them.
    for (uint64_t seed : {1u, 2u, 99u}) {
        Working(1);
        run.engine().random().Seed(seed);
        const int64_t gold = purse().getGold();
        const int32_t made = missions().GetHaveScucCount(eMISSTION_TYPE::strengthen_make);
        Attempt();
        EXPECT_EQ(page().getGrade(), 2);
        EXPECT_EQ(purse().getGold(), gold - Define::GetStgNeedGold(1));
        EXPECT_EQ(missions().GetHaveScucCount(eMISSTION_TYPE::strengthen_make), made + 1);
        // The purse is written before the missions. The inventory is absent because the weapon is
        // new and belongs to no slot.
        EXPECT_EQ(saves, (Keys{"gameData", "misstionData"}));
    }
    // The screen shows the new grade's figures.
    EXPECT_EQ(Label("*/strengthenDlg/textGrade"), "+2 " + Define::GetStgItemRecord(2)->getName());
    // After the step to grade 2 the labels must already speak of the next move: the price of
    // leaving grade 2, what selling at grade 2 pays, and the profit in brackets.
    EXPECT_EQ(Label("*/strengthenDlg/textCurStrengthenCost"), MathUtil::GetMoney(Define::GetStgNeedGold(2)));
    EXPECT_EQ(Label("*/strengthenDlg/textSellCost"), MathUtil::GetMoney(Define::GetStgSellCost(2)));
    EXPECT_EQ(Label("*/strengthenDlg/textStrengthenCost"),
              "(+" + MathUtil::GetMoney(Define::GetStgSell_profit(2)) + ")");
}

TEST_F(Forge, ANewBestGradeUpdatesThePurseAndTheMissionCounters) {
    Working(24);
    // The best grade is set to 24 so that the success to 25 is a new record by exactly one.
    purse().SetStrengthenGrade(24);
    NextDraw(true, Define::GetStgSuccRate(24));
    Attempt();
    EXPECT_EQ(purse().getStrengthenGrade(), 25);
    // This counter holds the best grade itself, 25, and not the number of times a record was set.
    EXPECT_EQ(missions().GetHaveScucCount(eMISSTION_TYPE::strengthen_grade), 25);
    // Reaching a grade below the best changes neither.
    Working(10);
    // No draw is arranged here because neither outcome matters: a success gives 11 and a failure
    // gives no higher grade, both below 25.
    Attempt();
    EXPECT_EQ(purse().getStrengthenGrade(), 25);
    EXPECT_EQ(missions().GetHaveScucCount(eMISSTION_TYPE::strengthen_grade), 25);
}

TEST_F(Forge, RefusalsTakeNothing) {
    struct Case {
        const char* what;
        int32_t grade;
        int64_t gold;
    };
    // The first case has gold in plenty, so only the grade can be the reason for the refusal. The
    // second is one coin short of the price of grade 100. Their order matters little to the checks
    // after the loop, since the message box and the shop both stay open.
    for (const Case& c : {Case{"the highest grade", Define::max_stg_grade, 1'000'000'000'000},
                          Case{"too little gold", 100, Define::GetStgNeedGold(100) - 1}}) {
        SCOPED_TRACE(c.what);
        Working(c.grade);
        purse().SetGold(c.gold);
        // An attempt counts for the mission only if it takes place, so a refused one must leave
        // this number alone as well as the gold, the grade and the saves.
        const int32_t made = missions().GetHaveScucCount(eMISSTION_TYPE::strengthen_make);
        Attempt();
        EXPECT_EQ(page().getGrade(), c.grade);
        EXPECT_EQ(purse().getGold(), c.gold);
        EXPECT_EQ(missions().GetHaveScucCount(eMISSTION_TYPE::strengthen_make), made);
        EXPECT_TRUE(saves.empty());
    }
    // The first shows text 1054; the second opened the shop on its gold page.
    EXPECT_EQ(BoxText(), Text(1054));
    ASSERT_NE(UIInappDlg::Instance(), nullptr);
    EXPECT_TRUE(UIInappDlg::Instance()->gameObject()->activeSelf());
    EXPECT_TRUE(UIInappDlg::Instance()->goldShopDlg->activeSelf());
}

// Grade 1 has nothing to sell: the button takes and pays nothing; grade 2 is the first sale.
TEST_F(Forge, SellingAtGradeOneDoesNothingAndAtGradeTwoPays) {
    Working(1);
    const int64_t gold = purse().getGold();
    // The sell button is disabled at grade 1, so the handler is called directly to show that it
    // refuses by itself.
    page().OnClickSell();
    EXPECT_EQ(purse().getGold(), gold);
    EXPECT_EQ(page().getGrade(), 1);
    EXPECT_TRUE(saves.empty());
    Working(2);
    page().OnClickSell();
    EXPECT_EQ(purse().getGold(), gold + Define::GetStgSellCost(2));
    // A sale puts a fresh grade 1 weapon on the screen, so the page is never left without one.
    EXPECT_EQ(page().getGrade(), 1);
}

// Protection at grade 10 needs 2 shields: one short, the toggle is not offered and a failure
// breaks; exactly enough or more, it protects and takes two.
TEST_F(Forge, ProtectionIsOfferedOnlyWithEveryShieldItNeeds) {
    // The need is the grade divided by 10, rounded down, plus 1: at grade 10 that is 10 / 10 + 1 =
    // 2. The three counts are one below, exactly at and one above it.
    for (const int32_t held : {1, 2, 3}) {
        SCOPED_TRACE(held);
        Give(0, kShield, held);
        Working(10);
        page().preventDlg->Reset();  // the panel reads the stack against the weapon now shown
        EXPECT_EQ(Find("*/strengthenDlg/btnCheck")->activeSelf(), held >= 2);
        if (held >= 2) page().preventDlg->btnCheck->Click();
        EXPECT_EQ(page().preventDlg->IsCheck(), held >= 2);
        NextDraw(false, Define::GetStgSuccRate(10));
        Attempt();
        EXPECT_EQ(page().destoryDlg->isOpen(), held < 2);
        // Shields go only when they can pay in full: 1 held stays 1, 2 becomes 0 and 3 becomes 1.
        EXPECT_EQ(inven().GetRevivalItemCount(), held < 2 ? held : held - 2);
        // An open break dialog makes the page's handlers do nothing, so it has to be closed before
        // the next turn can make its attempt.
        if (page().destoryDlg->isOpen()) page().destoryDlg->OnClickClose();
    }
}

TEST_F(Forge, AFailureWithProtectionKeepsTheGradeAndTakesAShieldPerTenGradesPlusOne) {
    // At grade 57 the need is 57 / 10 + 1 = 6, rounding down, so this stack covers exactly one
    // failure.
    Give(5, kShield, 6);
    Working(57);
    page().preventDlg->btnCheck->Click();
    ASSERT_TRUE(page().preventDlg->IsCheck());
    NextDraw(false, Define::GetStgSuccRate(57));
    const int64_t gold = purse().getGold();
    Attempt();
    EXPECT_EQ(page().getGrade(), 57);
    EXPECT_EQ(inven().GetRevivalItemCount(), 0);
    EXPECT_FALSE(page().destoryDlg->isOpen());
    // Protection saves the weapon, not the price: the gold for the attempt is spent all the same.
    EXPECT_EQ(purse().getGold(), gold - Define::GetStgNeedGold(57));
    // The inventory comes first because the shields are taken from it; the purse and the missions
    // follow as in any attempt.
    EXPECT_EQ(saves, (Keys{"invenData", "gameData", "misstionData"}));
    // No shields left: the protection toggle is gone.
    EXPECT_FALSE(Find("*/strengthenDlg/btnCheck")->activeSelf());
}

TEST_F(Forge, ProtectionShortOfShieldsAfterSuccessesOpensTheBreakDialogAndTakesNone) {
    // One shield is enough at grade 9, since 9 / 10 rounds down to 0 and 1 is added. The success
    // to grade 10 raises the need to 2 while the stack stays at 1.
    Give(0, kShield, 1);
    Working(9);
    page().preventDlg->btnCheck->Click();
    NextDraw(true, Define::GetStgSuccRate(9));
    Attempt();  // grade 10 now needs 2 shields; the toggle stays on after a success
    ASSERT_TRUE(page().preventDlg->IsCheck());
    saves.clear();
    NextDraw(false, Define::GetStgSuccRate(10));
    Attempt();
    EXPECT_TRUE(page().destoryDlg->isOpen());
    EXPECT_EQ(inven().GetRevivalItemCount(), 1);
    // The three arguments are the grade, the shields needed and the shields held.
    EXPECT_EQ(Label("*/destoryDlg/panel/textRevivalHaveCount"), StringFormat::Format(Text(1005), {10, 2, 1}));
    // No inventory key: the shield was not touched, and the new weapon has no slot to update.
    EXPECT_EQ(saves, (Keys{"gameData", "misstionData"}));
}

TEST_F(Forge, TheBreakDialogWithoutShieldsShowsZeroInRedAndGivingUpEmptiesTheStoredSlot) {
    Give(0, Define::GetStgItemRecord(57)->index, 1, 57);
    page().Open();
    // Selecting the slot makes this a stored weapon, so that giving up has a slot to empty. Taking
    // a stored weapon writes the inventory, hence the clearing that follows.
    page().SetSelectWeapon(inven().GetItem_SlotIdx(0));
    saves.clear();
    NextDraw(false, Define::GetStgSuccRate(57));
    Attempt();
    ASSERT_TRUE(page().destoryDlg->isOpen());
    auto* text = Find("*/destoryDlg/panel/textRevivalHaveCount")->GetComponent<platform::Text>();
    EXPECT_EQ(text->text, StringFormat::Format(Text(1005), {57, 6, 0}));
    EXPECT_EQ(text->color, platform::Color::FromHex("#E5484D"));
    EXPECT_FALSE(page().destoryDlg->btnRevival->interactable());
    EXPECT_EQ(Label("*/destoryDlg/panel/textTitle"), Text(1003));
    // The failure alone does not lower the grade. It stays at 57 until the player chooses between
    // revival and giving up.
    EXPECT_EQ(page().getGrade(), 57);

    // Modal: the page's buttons and everything else on the screen (the mission panel's tab among
    // them) are covered, and the page's handlers do nothing meanwhile.
    run.Frames(20);  // the page has slid into place
    for (const char* path : {"*/strengthenDlg/btnSell", "*/UIMisstionDlg/btnOpen"}) {
        std::istringstream script(std::string("tap ") + path + "\n");
        std::ostringstream out, err;
        // A tap that cannot reach its target ends the script with 1, and the message tells that
        // the cause was the cover and not a wrong path.
        EXPECT_EQ(platform::ScriptRunner(run.rt(), {}, out, err).Run(script), 1) << path;
        EXPECT_NE(err.str().find("is covered by"), std::string::npos) << err.str();
    }
    const int64_t gold = purse().getGold();
    // Direct calls go round the cover on the screen, so these show that the handlers themselves
    // refuse while the dialog is open.
    page().OnClickSell();
    page().OnClickStrengthen();
    page().OnClickInven();
    EXPECT_EQ(purse().getGold(), gold);
    EXPECT_EQ(page().getGrade(), 57);

    saves.clear();
    page().destoryDlg->btnClose->Click();
    run.Frames(1);
    EXPECT_FALSE(page().destoryDlg->isOpen());
    EXPECT_EQ(page().getGrade(), 1);
    // An empty slot is still there to be read; a count of 0 is what marks it as empty.
    EXPECT_EQ(inven().GetItem_SlotIdx(0)->count, 0);
    EXPECT_EQ(page().getSelectWeapon(), nullptr);
    EXPECT_EQ(Find("*/equipListDlg/item0"), nullptr);
    // The price was paid and saved with the attempt, so giving up has only the inventory left to
    // write.
    EXPECT_EQ(saves, (Keys{"invenData"}));
}

// Late-game counts take separators; the chance is drawn in the gain colour only when it is good.
TEST_F(Forge, TheBreakDialogWritesItsCountsWithSeparatorsAndTheChanceIsColouredByItsOdds) {
    Give(3, kShield, 99'999);
    purse().SetGold(GameDataManagement::kMaxBalance);
    Working(3725);
    NextDraw(false, Define::GetStgSuccRate(3725));
    Attempt();
    ASSERT_TRUE(page().destoryDlg->isOpen());
    EXPECT_EQ(Label("*/destoryDlg/panel/textRevivalHaveCount"),
              StringFormat::Format(Text(1005), {3725, "373", "99,999"}));
    page().destoryDlg->btnRevival->Click();

    const platform::Color green = platform::Color::FromHex("#46A758"),
                          plain = platform::Color::FromHex("#F4EFE8"),
                          red = platform::Color::FromHex("#E5484D");
    const std::pair<int32_t, platform::Color> cases[] = {{1, green},    {1000, green}, {1001, plain},
                                                         {1800, plain}, {1801, red},   {3725, red}};
    for (auto [grade, colour] : cases) {
        page().SetStrengthenGrade(grade);
        EXPECT_EQ(page().textGradePercent->color, colour) << grade << " " << page().textGradePercent->text;
    }
}

TEST_F(Forge, RevivalTakesTheShieldsAndKeepsTheGrade) {
    // Revival at grade 57 takes 6 shields, the same number as protection would, which leaves 2 of
    // these 8.
    Give(3, kShield, 8);
    Working(57);  // protection off: the dialog asks
    NextDraw(false, Define::GetStgSuccRate(57));
    Attempt();
    ASSERT_TRUE(page().destoryDlg->btnRevival->interactable());
    EXPECT_EQ(Find("*/destoryDlg/panel/textRevivalHaveCount")->GetComponent<platform::Text>()->color,
              platform::Color::White());
    saves.clear();
    page().destoryDlg->btnRevival->Click();
    EXPECT_EQ(page().getGrade(), 57);
    EXPECT_EQ(inven().GetRevivalItemCount(), 2);
    EXPECT_FALSE(page().destoryDlg->isOpen());
    // Revival costs shields but writes no purse, as the gold went with the attempt before it.
    EXPECT_EQ(saves, (Keys{"invenData"}));
}

TEST_F(Forge, ThreeRateUpItemsServeThreeAttempts) {
    Give(2, kRateUp, 3);
    // Grade 2 is the first grade where success is not certain, and so the first where the item is
    // offered.
    Working(2);
    page().rateUpDlg->btnStrengtehnRateUp->Click();
    // 99.90 % and the item's 30 % read as the certainty they make.
    EXPECT_EQ(Label("*/strengthenDlg/textGradePercent"),
              StringFormat::Format(Text(1000), {"100.00"}) + " (+30%)");
    EXPECT_TRUE(Find("*/rateUpDlg/imageShowRate")->activeSelf());
    // One click serves all three turns, as the toggle stays on while items remain. With the bonus
    // each attempt is certain, so no seed is needed and the grade climbs from 2 to 5.
    for (int i = 0; i < 3; ++i) {
        saves.clear();
        EXPECT_EQ(page().rateUpDlg->GetRate(), Define::stg_rate_up) << i;
        Attempt();
        EXPECT_EQ(inven().GetItem_SlotIdx(2)->count, 2 - i);
        EXPECT_EQ(saves, (Keys{"invenData", "gameData", "misstionData"}));
    }
    // Using the last item switches the toggle off and hides it, so the next attempt cannot count
    // on a bonus nobody paid for.
    EXPECT_FALSE(Find("*/rateUpDlg/btnStrengtehnRateUp")->activeSelf());
    EXPECT_FALSE(page().rateUpDlg->btnStrengtehnRateUp->isOn());
    EXPECT_FALSE(Find("*/rateUpDlg/imageShowRate")->activeSelf());
    // This is the plain chance of grade 5, reached after three successes, with no bonus added.
    EXPECT_EQ(Label("*/strengthenDlg/textGradePercent"), StringFormat::Format(Text(1000), {"99.75"}));
    saves.clear();
    Attempt();
    EXPECT_EQ(page().rateUpDlg->GetRate(), 0);
    // Success and an unprotected failure write the same two keys, so this check does not depend on
    // the draw.
    EXPECT_EQ(saves, (Keys{"gameData", "misstionData"}));
}

TEST_F(Forge, NoRateUpItemIsOfferedOrTakenWhereSuccessIsCertain) {
    Give(2, kRateUp, 3);
    Working(1);
    EXPECT_FALSE(Find("*/rateUpDlg/btnStrengtehnRateUp")->activeSelf());
    EXPECT_EQ(Label("*/strengthenDlg/textGradePercent"), StringFormat::Format(Text(1000), {"100.00"}));
    Attempt();
    EXPECT_EQ(inven().GetItem_SlotIdx(2)->count, 3);
    // Offered above grade 1; switched on, then back at grade 1 after a sale: off, hidden, not taken.
    ASSERT_TRUE(Find("*/rateUpDlg/btnStrengtehnRateUp")->activeSelf());
    page().rateUpDlg->btnStrengtehnRateUp->Click();
    ASSERT_EQ(page().rateUpDlg->GetRate(), Define::stg_rate_up);
    // The sale happens with the toggle on, which is the point: going back to grade 1 must clear
    // the choice, or the next attempt would spend an item on a certain success.
    page().OnClickSell();
    EXPECT_EQ(page().getGrade(), 1);
    EXPECT_FALSE(Find("*/rateUpDlg/btnStrengtehnRateUp")->activeSelf());
    EXPECT_FALSE(page().rateUpDlg->btnStrengtehnRateUp->isOn());
    EXPECT_EQ(page().rateUpDlg->GetRate(), 0);
    saves.clear();
    Attempt();
    EXPECT_EQ(inven().GetItem_SlotIdx(2)->count, 3);
    EXPECT_EQ(saves, (Keys{"gameData", "misstionData"}));
}

TEST_F(Forge, ButtonsThatWouldDoNothingLookDisabled) {
    auto can = [&](const char* path) { return Find(path)->GetComponent<platform::Button>()->interactable(); };
    // The undimmed colour is kept before the loop changes anything, as the measure for every case
    // below.
    const platform::Color cost = Find("*/textCurStrengthenCost")->GetComponent<platform::Text>()->color;
    struct Case {
        int32_t grade, best, tickets;
        bool strengthen, sellAndStore, headStart;
    };
    // Head Start needs three things at once: a weapon at grade 1, at least one ticket, and a best
    // grade that reaches the first step of ten. A best of 9 with 4 tickets therefore fails. Grades
    // 3899 and 3900 stand on either side of the limit for strengthening, while selling and storing
    // work from grade 2 up to the limit.
    for (const Case& c : {Case{1, 1, 0, true, false, false}, Case{1, 57, 0, true, false, false},
                          Case{1, 57, 4, true, false, true}, Case{1, 9, 4, true, false, false},
                          Case{2, 57, 4, true, true, false}, Case{3899, 3899, 4, true, true, false},
                          Case{3900, 3900, 4, false, true, false}}) {
        SCOPED_TRACE(c.grade);
        purse().SetStrengthenGrade(c.best);
        Give(1, kStartItem, c.tickets);
        Working(c.grade);
        // The button states and colours are checked after a frame, so that the page has had the
        // chance to take in the new grade and stacks.
        run.Frames(1);
        EXPECT_EQ(can("*/strengthenDlg/btnStrengthen"), c.strengthen);
        EXPECT_EQ(can("*/strengthenDlg/btnSell"), c.sellAndStore);
        EXPECT_EQ(can("*/strengthenDlg/btnInven"), c.sellAndStore);
        EXPECT_EQ(can("*/strengthenDlg/btnStrengthenSpped"), c.headStart);
        // The price greys with the button; the label under Head Start shows only with tickets held.
        const platform::Color shown = Find("*/textCurStrengthenCost")->GetComponent<platform::Text>()->color;
        EXPECT_EQ(shown == cost, c.strengthen);
        if (!c.strengthen) {
            EXPECT_FLOAT_EQ(shown.a, cost.a * 0.5f);
        }
        // The label follows the tickets and not the button: with 4 tickets at grade 2 it shows
        // although Head Start is disabled.
        EXPECT_EQ(Find("*/textHaveStartStrengthenGrade")->activeSelf(), c.tickets > 0);
    }
}

TEST_F(Forge, StartItemsStartAtTenGradesPerItemUpToTheBestGrade) {
    struct Case {
        int32_t held, grade, left;
    };
    // A best grade of 57 allows 57 / 10 = 5 items, rounding down. With 4 held, all 4 go and the
    // weapon starts at 40. With 9 held, 5 go, it starts at 50 and 4 remain.
    for (const Case& c : {Case{4, 40, 0}, Case{9, 50, 4}}) {
        SCOPED_TRACE(c.held);
        purse().SetStrengthenGrade(57);
        Give(1, kStartItem, c.held);
        Working(1);
        run.Frames(1);
        // Held, and what a start uses of them.
        EXPECT_EQ(Label("*/strengthenDlg/textHaveStartStrengthenGrade"),
                  StringFormat::Format(Text(1010), {c.held, std::min(c.held, 5)}));
        page().btnStrengthenSpped->Click();
        EXPECT_EQ(page().getGrade(), c.grade);
        EXPECT_EQ(inven().GetItem_SlotIdx(1)->count, c.left);
        EXPECT_EQ(saves, (Keys{"invenData"}));
        // Only a fresh weapon starts higher.
        saves.clear();
        // In the second case 4 items are still held, so the refusal there comes from the grade and
        // not from an empty stack.
        page().btnStrengthenSpped->Click();
        EXPECT_EQ(page().getGrade(), c.grade);
        EXPECT_TRUE(saves.empty());
    }
}

TEST_F(Forge, StoringSellingAndTakingBackAStoredWeapon) {
    Working(5);
    page().btnInven->Click();
    EXPECT_EQ(saves, (Keys{"invenData"}));
    // A reference into the inventory, so the values compared next are those of the slot itself.
    const InvenData& slot = *inven().GetItem_SlotIdx(0);
    EXPECT_EQ((std::vector<int32_t>{slot.itemIdx, slot.count, slot.strengthenGrade}),
              (std::vector<int32_t>{Define::GetStgItemRecord(5)->index, 1, 5}));
    EXPECT_EQ(page().getGrade(), 1);
    EXPECT_EQ(Label("*/equipListDlg/item0/chiled/itemCount"), "+5");

    // Taking it: a stored weapon's successes go into its slot.
    saves.clear();
    Find("*/equipListDlg/item0")->GetComponent<platform::Button>()->Click();
    // The page holds the slot itself and not a copy, which is why the successful attempt below
    // shows up in the inventory at once. No question came first, because the weapon on the screen
    // was at grade 1 and had nothing to lose.
    EXPECT_EQ(page().getSelectWeapon(), inven().GetItem_SlotIdx(0));
    EXPECT_EQ(page().getGrade(), 5);
    EXPECT_EQ(saves, (Keys{"invenData"}));
    saves.clear();
    Attempt();
    EXPECT_EQ(inven().GetItem_SlotIdx(0)->strengthenGrade, 6);
    EXPECT_EQ(Label("*/equipListDlg/item0/chiled/itemCount"), "+6");
    EXPECT_EQ(saves, (Keys{"invenData", "gameData", "misstionData"}));

    // Storing it again is refused; selling it empties the slot.
    page().btnInven->Click();
    EXPECT_EQ(BoxText(), Text(1063));
    PressBox("btnCenterOk");
    saves.clear();
    const int64_t gold = purse().getGold();
    page().btnSell->Click();
    EXPECT_EQ(purse().getGold(), gold + Define::GetStgSellCost(6));
    // Coins fly from the weapon and clear away once thrown.
    EXPECT_NE(Find("*/strengthenDlg/coins"), nullptr);
    run.Frames(160);
    EXPECT_EQ(Find("*/strengthenDlg/coins"), nullptr);
    EXPECT_EQ(inven().GetItem_SlotIdx(0)->count, 0);
    EXPECT_EQ(page().getGrade(), 1);
    // A sale writes the purse before the inventory, the reverse of an attempt with a stored
    // weapon.
    EXPECT_EQ(saves, (Keys{"gameData", "invenData"}));

    // A full inventory refuses a new weapon.
    for (int i = 0; i < 4; ++i) Give(i, Define::GetStgItemRecord(40)->index, 1, 40);
    Working(3);
    page().btnInven->Click();
    EXPECT_EQ(BoxText(), Text(1007));
    EXPECT_TRUE(saves.empty());
}

// A late player's purse is near the 64-bit limit: a sale keeps the largest balance instead of
// wrapping to a negative sum that the purse would floor at 0.
TEST_F(Forge, ASaleAtTheTopOfTheRangeKeepsTheLargestBalance) {
    // From 5 below the limit the sale would pass it, and from the limit itself there is no room at
    // all; both must end exactly at the limit.
    for (const int64_t gold : {GameDataManagement::kMaxBalance - 5, GameDataManagement::kMaxBalance}) {
        SCOPED_TRACE(gold);
        purse().SetGold(gold);
        Working(45);
        page().btnSell->Click();
        EXPECT_EQ(purse().getGold(), GameDataManagement::kMaxBalance);
        EXPECT_EQ(page().getGrade(), 1);
        EXPECT_EQ(saves, (Keys{"gameData"}));
    }
    // Waits for pending saves to finish before the stored text is read.
    ServerMgr::WaitForSaves();
    // The limit is 2^63 - 1, kept as a quoted string. All 19 digits must survive: a double would
    // round it to 9223372036854775808.
    EXPECT_NE(GameInfoMgr::Instance()->gameData.GetData().find(R"("gold":"9223372036854775807")"),
              std::string::npos);
}

TEST_F(Forge, TakingAStoredWeaponWhileANewOneOfValueIsOnTheScreenAsksFirst) {
    Give(0, Define::GetStgItemRecord(120)->index, 1, 120);
    // Grade 15 has a sale value that would be lost without a word, and that is what brings up the
    // question; a weapon at grade 1 is replaced without one.
    Working(15);
    page().RebuildPicker();
    auto* entry = Find("*/equipListDlg/item0")->GetComponent<platform::Button>();
    // Declined: the new weapon stays and the highlight goes.
    entry->Click();
    EXPECT_EQ(BoxText(), Text(1038));
    PressBox("btnCancel");
    EXPECT_EQ(page().getGrade(), 15);
    EXPECT_EQ(page().getSelectWeapon(), nullptr);
    EXPECT_FALSE(Find("*/equipListDlg/item0/selectImage")->activeSelf());
    EXPECT_TRUE(saves.empty());
    // Confirmed: the new weapon is sold and the stored one comes onto the screen.
    const int64_t gold = purse().getGold();
    entry->Click();
    PressBox("btnOk");
    EXPECT_EQ(purse().getGold(), gold + Define::GetStgSellCost(15));
    EXPECT_EQ(page().getGrade(), 120);
    EXPECT_EQ(page().getSelectWeapon(), inven().GetItem_SlotIdx(0));
    // Two steps in order: the sale of the new weapon writes the purse, then taking the stored one
    // writes the inventory.
    EXPECT_EQ(saves, (Keys{"gameData", "invenData"}));
    // Tapping it again lets it go back to the inventory at the grade it reached.
    Find("*/equipListDlg/item0")->GetComponent<platform::Button>()->Click();
    // Letting go only ends the selection. The slot keeps its weapon, so nothing is sold and a
    // fresh grade 1 weapon takes its place on the screen.
    EXPECT_EQ(page().getSelectWeapon(), nullptr);
    EXPECT_EQ(page().getGrade(), 1);
    EXPECT_EQ(inven().GetItem_SlotIdx(0)->count, 1);
}

TEST_F(Forge, TheWeaponShowsFromThePoolWithItsBandsEffect) {
    Working(95);  // band 4
    ObjectBase* model = page().getAttachObject();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->isLife());
    // The band number names both parts: three digits for the model, 004, and FX4 for its effect.
    EXPECT_EQ(model->gameObject()->name(), "004");
    ASSERT_TRUE(model->effect);
    EXPECT_EQ(model->effect->name(), "FX4");
    EXPECT_FLOAT_EQ(model->gameObject()->localScale.x, 2);
    run.Frames(2);
    // The model takes x and y from the attach point's world position, while its z stays at -1
    // whatever the attach point has.
    const platform::Vec3 at = Find("*/strengthenDlg/attach")->WorldPosition();
    EXPECT_FLOAT_EQ(model->gameObject()->localPosition.x, at.x);
    EXPECT_FLOAT_EQ(model->gameObject()->localPosition.y, at.y);
    EXPECT_FLOAT_EQ(model->gameObject()->localPosition.z, -1);
    // Another band returns this one to the pool; coming back reuses it with its effect.
    page().SetStrengthenGrade(1);
    // Returned to the pool, the object is no longer in use but still exists, so the old pointer
    // can be read here and compared again below.
    EXPECT_FALSE(model->isLife());
    EXPECT_TRUE(ObjectManager::Instance()->IsExistToDie("Weapon/004"));
    page().SetStrengthenGrade(95);
    EXPECT_EQ(page().getAttachObject(), model);
    EXPECT_EQ(model->effect->name(), "FX4");
}

TEST_F(Forge, TheTopBarShowsGoldAndCashInBothMoneyFormats) {
    purse().SetGold(123'456'789);
    purse().SetCash(1'234'567);
    auto& texts = TableMgr::Instance()->stringTable;
    struct Case {
        eSTRING_TYPE type;
        std::string gold;
    };
    // The Korean form splits by ten thousands: 123,456,789 gives 1 hundred million and 2345 ten
    // thousands, and the remaining 6789 is left out. The English form shows every digit, grouped
    // in threes. Cash uses the grouped form under both settings.
    for (const Case& c : {Case{eSTRING_TYPE::KOR, StringFormat::Format(Text(1372), {1}) +
                                                      StringFormat::Format(Text(1371), {2345})},
                          Case{eSTRING_TYPE::ENG, "123,456,789"}}) {
        texts.SetStringType(c.type);
        run.Frames(1);
        EXPECT_EQ(Label("*/goldShow/textShow"), c.gold);
        EXPECT_EQ(Label("*/cashShow/textShow"), "1,234,567");
    }
}

TEST_F(Forge, TheShopButtonOpensTheCashPage) {
    Find("*/topBar/btnInapp")->GetComponent<platform::Button>()->Click();
    ASSERT_NE(UIInappDlg::Instance(), nullptr);
    // Opened from the bar, the shop starts on cash; opened by an attempt without enough gold, it
    // starts on the gold page.
    EXPECT_TRUE(UIInappDlg::Instance()->cashShopDlg->activeSelf());
}

// Back closes what is open, newest first, before it asks to quit; on the break dialog it answers
// as the dialog's close button does: the weapon is let go and no shield is spent.
TEST_F(Forge, BackClosesTheShopAndTheMissionPanelThenAsksAndLetsABreakGo) {
    auto back = [&] {
        run.engine().input().BackKey();
        run.Frames(1);
    };
    auto shown = [&](const char* path) {
        platform::GameObject* o = Find(path);
        return o && o->activeInHierarchy() && !o->destroyPending();
    };
    Find("*/UIMisstionDlg/btnOpen")->GetComponent<platform::Button>()->Click();
    run.Frames(30);  // slid out
    UIInappDlg::OpenDlg(UIInappDlg::eSTATE::GOLD);
    run.Frames(2);
    ASSERT_TRUE(shown("*/UIInappDlg"));
    back();
    EXPECT_FALSE(shown("*/UIInappDlg"));
    EXPECT_FALSE(Find("*/MsgBox"));
    EXPECT_EQ(UIMisstionDlg::Instance()->m_eState, UIMisstionDlg::eSTATE::open);
    back();
    EXPECT_EQ(UIMisstionDlg::Instance()->m_eState, UIMisstionDlg::eSTATE::close);
    EXPECT_FALSE(Find("*/MsgBox"));
    run.Frames(30);
    back();
    EXPECT_EQ(BoxText(), Text(1043));
    back();
    EXPECT_FALSE(Find("*/MsgBox") && !Find("*/MsgBox")->destroyPending());

    Give(0, Define::GetStgItemRecord(57)->index, 1, 57);
    Give(1, 1000, 10);  // shields enough for the revival: Back still does not spend them
    page().Open();
    page().SetSelectWeapon(inven().GetItem_SlotIdx(0));
    NextDraw(false, Define::GetStgSuccRate(57));
    Attempt();
    ASSERT_TRUE(page().destoryDlg->isOpen());
    ASSERT_TRUE(page().destoryDlg->btnRevival->interactable());
    back();
    EXPECT_FALSE(page().destoryDlg->isOpen());
    EXPECT_FALSE(Find("*/MsgBox")) << "the answer is not a question to quit";
    EXPECT_EQ(page().getGrade(), 1);
    EXPECT_EQ(inven().GetItem_SlotIdx(0)->count, 0) << "the stored weapon is gone";
    EXPECT_EQ(inven().GetRevivalItemCount(), 10);
}

TEST_F(Forge, BackAsksToQuitAnswersTheQuestionLikeCancelAndOkEndsTheRun) {
    // Counts the live boxes directly under each root. Find() yields a single object and would not
    // reveal a second question stacked on the first.
    auto boxes = [&] {
        int n = 0;
        run.engine().ForEachRoot([&](platform::GameObject* r) {
            for (size_t i = 0; i < r->childCount(); ++i)
                if (r->child(i)->name() == "MsgBox" && !r->child(i)->destroyPending()) ++n;
        });
        return n;
    };
    run.engine().input().BackKey();
    run.Frames(1);
    EXPECT_EQ(boxes(), 1);
    EXPECT_EQ(BoxText(), Text(1043));
    // A second Back answers the question like Cancel, never opening a second one.
    run.engine().input().BackKey();
    run.Frames(1);
    EXPECT_EQ(boxes(), 0);
    run.engine().input().BackKey();
    run.Frames(1);
    EXPECT_EQ(boxes(), 1);
    PressBox("btnCancel");
    EXPECT_EQ(boxes(), 0);
    EXPECT_FALSE(run.engine().quitRequested());
    run.engine().input().BackKey();
    run.Frames(1);
    EXPECT_EQ(boxes(), 1);
    // Clicked without PressBox(), so the check that follows shows that the press itself requests
    // the quit, with no frame in between.
    Find("*/MsgBox/panel/btnOk")->GetComponent<platform::Button>()->Click();
    EXPECT_TRUE(run.engine().quitRequested());
    // No frame runs after the game asked to quit, and a script stops there.
    const uint64_t frames = run.engine().frameCount();
    run.Frames(5);
    EXPECT_EQ(run.engine().frameCount(), frames);
    std::istringstream script("frames 1\nscene\n");
    std::ostringstream out, err;
    // Stopping because the game quit is not an error, so the result is 0, and the scene command is
    // never carried out, which leaves the output empty.
    EXPECT_EQ(platform::ScriptRunner(run.rt(), {}, out, err).Run(script), 0);
    EXPECT_EQ(out.str(), "");
}

}  // namespace
