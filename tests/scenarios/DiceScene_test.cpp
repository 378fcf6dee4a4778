// The dice scene played through its screens: a seeded throw whose result shows the faces the dice
// reported, entry on a stored level, the shop when the stake is short, the reward and the gold
// panel, the header, the bet segments, and the way back to the main scene.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/MathUtil.h"
#include "core/StringFormat.h"
#include "dice/DiceManagement.h"
#include "dice/DiceObject.h"
#include "dice/UIDiceController.h"
#include "dice/UIDiceDlg.h"
#include "game/GameInfoMgr.h"
#include "game/TableMgr.h"
#include "platform/Automation.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Widgets.h"
#include "store/UIInappDlg.h"
#include "support/TestRun.h"

using namespace anvil;
using testing_support::TestRun;

namespace {

AppOptions DiceOptions(uint64_t seed = 1234) {
    AppOptions o;
    o.scene = "DiceScene";
    o.language = "en";
    o.seed = seed;
    return o;
}

std::string Text(int32_t n) { return TableMgr::Instance()->stringTable.GetText(n); }

class DiceScene : public ::testing::Test {
protected:
    std::unique_ptr<TestRun> run;

    // A fresh run with this stored level (1: none stored) and purse.
    void Enter(int64_t level = 1, int64_t gold = 900'000'000'000, uint64_t seed = 1234) {
        run.reset();
        run = std::make_unique<TestRun>(DiceOptions(seed));
        if (level != 1) {
            run->engine().securePrefs().SetString("dice_level", std::to_string(level));
        }
        run->Frames(3);
        // After the start, which has read the save files.
        GameDataManagement::Instance()->SetGold(gold);
    }
    DiceManagement& dice() { return *DiceManagement::Instance(); }
    UIDiceDlg& dlg() { return *UIDiceDlg::Instance(); }
    platform::GameObject* Find(const std::string& path) { return run->Find(path); }
    std::string Label(const std::string& path) { return run->Label(path); }
    bool Visible(const std::string& path) {
        platform::GameObject* o = Find(path);
        return o && o->activeInHierarchy();
    }
    bool Press(const std::string& path) { return run->Press(path); }
    // Frames until the throw is read (at most ten seconds of game time).
    bool WaitForResult() {
        for (int i = 0; i < 600 && dlg().getState() == UIDiceDlg::eSTATE::play; ++i) run->Frames(1);
        return dlg().getState() == UIDiceDlg::eSTATE::result;
    }
};

}  // namespace

TEST_F(DiceScene, ASeededThrowShowsTheTotalOfTheFacesTheDiceReported) {
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Enter(1, 900'000'000'000, seed);
        ASSERT_EQ(dlg().getState(), UIDiceDlg::eSTATE::start);
        std::vector<int32_t> faces;
        for (DiceObject* d : UIDiceController::Instance()->diceObjectList)
            d->onResult.AddListener(
                [&faces](DiceObject*, const std::string&, int32_t v) { faces.push_back(v); });

        ASSERT_TRUE(Press("*/uiStart/toggleSelect"));
        EXPECT_TRUE(dice().isCheck);
        ASSERT_TRUE(Press("*/uiStart/btnStart"));
        EXPECT_EQ(dlg().getState(), UIDiceDlg::eSTATE::play);
        EXPECT_TRUE(Visible("*/uiPlay"));
        EXPECT_EQ(Label("*/uiPlay/textTitle"), StringFormat::Format(Text(3200), {2}));
        ASSERT_TRUE(WaitForResult());

        ASSERT_EQ(faces.size(), 2u);
        const int32_t total = faces[0] + faces[1];
        const bool won = total % 2 == 1;
        // Bet on odd: an odd total wins, an even one loses.
        EXPECT_EQ(Label("*/uiResult/textTitle"), StringFormat::Format(Text(won ? 3201 : 3204), {total}));
        EXPECT_EQ(dice().getLevel(), won ? 2 : 1);
        EXPECT_EQ(GameDataManagement::Instance()->getGold(), won ? 900'000'000'000 : 899'920'000'000);
        EXPECT_EQ(Visible("*/uiResult/btn_up"), won);
        EXPECT_EQ(Visible("*/uiResult/effect_succ"), won);
        EXPECT_EQ(Visible("*/uiResult/effect_failed"), !won);
        EXPECT_FALSE(Visible("*/uiResult/btnSpec")) << "never at level 2 or after a loss";
        EXPECT_EQ(Label("*/goldPannel/textGold"), won ? "" : MathUtil::GetMoney(80'000'000));
        EXPECT_EQ(Visible("*/goldPannel"), !won);
    }
}

TEST_F(DiceScene, TheSameSeedThrowsTheSameFaces) {
    std::vector<std::vector<int32_t>> runs;
    for (int i = 0; i < 2; ++i) {
        Enter(1, 900'000'000'000, 77);
        std::vector<int32_t> faces;
        for (DiceObject* d : UIDiceController::Instance()->diceObjectList)
            d->onResult.AddListener(
                [&faces](DiceObject*, const std::string&, int32_t v) { faces.push_back(v); });
        ASSERT_TRUE(Press("*/uiStart/btnStart"));
        ASSERT_TRUE(WaitForResult());
        runs.push_back(faces);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(DiceScene, EnteringOnAStoredLevelOpensTheWonResult) {
    Enter(3);
    EXPECT_EQ(dlg().getState(), UIDiceDlg::eSTATE::result);
    EXPECT_EQ(Label("*/uiResult/textTitle"), Text(1352)) << "no throw yet: the title alone";
    EXPECT_TRUE(Visible("*/uiResult/btn_up"));
    EXPECT_TRUE(Visible("*/uiResult/effect_succ"));
    EXPECT_EQ(Label("*/uiResult/btn_reward_reStart/text"), Text(1358));
    EXPECT_EQ(Label("*/uiResult/btn_reward_reStart/money"), MathUtil::GetMoney(1'600'000'000));
    EXPECT_EQ(Label("*/uiResult/btn_up/text"), Text(1356));
    EXPECT_EQ(Label("*/uiResult/btn_up/money"), MathUtil::GetMoney(8'000'000'000));
    // The header: the pot of level 3, the reward after the next win, the multiplier.
    EXPECT_EQ(Label("*/header/textHaveGold"), MathUtil::GetMoney(8'000'000'000));
    EXPECT_EQ(Label("*/header/textRewardGold"), MathUtil::GetMoney(20'000'000'000));
    EXPECT_EQ(Label("*/header/textAdd"), "2.5");
    // An offer shown keeps its level for the press; its price is the one shown.
    const int64_t s = dlg().uiResult->specLevel();
    EXPECT_EQ(Visible("*/uiResult/btnSpec"), s > 0);
    if (s > 0) {
        EXPECT_EQ(Label("*/uiResult/btnSpec/textSped_gold"),
                  MathUtil::GetMoney(DiceManagement::GetSpecLevelGold(s)));
    }

    // Taking the reward pays it, shows it in white with a plus, and goes back to the start.
    ASSERT_TRUE(Press("*/uiResult/btn_reward_reStart"));
    EXPECT_EQ(GameDataManagement::Instance()->getGold(), 901'600'000'000);
    EXPECT_EQ(dlg().getState(), UIDiceDlg::eSTATE::start);
    EXPECT_EQ(Label("*/goldPannel/textGold"), "+" + MathUtil::GetMoney(1'600'000'000));
    EXPECT_EQ(dlg().goldPannel->textGold->color.r, 1.0f);
    EXPECT_EQ(Label("*/uiStart/textNeedGold"), MathUtil::GetMoney(80'000'000));
    EXPECT_EQ(Label("*/header/textAdd"), "1.5");
    run->Frames(130);
    EXPECT_FALSE(Visible("*/goldPannel")) << "the panel hides after two seconds";
}

TEST_F(DiceScene, TheSpecialOfferRaisesTheStakeOfTheThrowItStarts) {
    // The first seed whose entry at level 3 draws an offer (the draw comes with the result).
    int64_t s = 0;
    for (uint64_t seed = 1; seed < 20 && s == 0; ++seed) {
        Enter(3, 900'000'000'000, seed);
        s = dlg().uiResult->specLevel();
    }
    ASSERT_GT(s, 0);
    GameDataManagement::Instance()->SetGold(DiceManagement::GetSpecLevelGold(s) - 1);
    ASSERT_TRUE(Press("*/uiResult/btnSpec"));
    EXPECT_NE(UIInappDlg::Instance(), nullptr) << "short of the price: the gold shop";
    EXPECT_EQ(static_cast<int64_t>(dice().specLevel), 0);
    EXPECT_EQ(dlg().getState(), UIDiceDlg::eSTATE::result);

    GameDataManagement::Instance()->SetGold(DiceManagement::GetSpecLevelGold(s));
    UIInappDlg::Instance()->gameObject()->SetActive(false);
    run->Frames(1);
    ASSERT_TRUE(Press("*/uiResult/btnSpec"));
    EXPECT_EQ(static_cast<int64_t>(dice().specLevel), s);
    EXPECT_EQ(dlg().getState(), UIDiceDlg::eSTATE::play);
    EXPECT_EQ(dice().GetNeedGold(), 8'000'000'000 + DiceManagement::GetSpecLevelGold(s));
}

TEST_F(DiceScene, AShortPurseOpensTheGoldShopAndStartsNothing) {
    Enter(1, 79'999'999);
    ASSERT_TRUE(Press("*/uiStart/btnStart"));
    EXPECT_EQ(dlg().getState(), UIDiceDlg::eSTATE::start);
    ASSERT_NE(UIInappDlg::Instance(), nullptr);
    EXPECT_FALSE(UIDiceController::Instance()->diceObjectList[0]->rolling);
    EXPECT_EQ(GameDataManagement::Instance()->getGold(), 79'999'999);
}

TEST_F(DiceScene, TheBetSegmentsChooseOddOrEvenOnBothScreens) {
    Enter();
    EXPECT_FALSE(dice().isCheck);
    EXPECT_EQ(Label("*/uiStart/textSelect"), Text(1351));
    ASSERT_TRUE(Press("*/uiStart/toggleSelect"));
    EXPECT_TRUE(dice().isCheck);
    EXPECT_EQ(Label("*/uiStart/textSelect"), Text(1350));
    // Pressing the chosen segment again keeps it.
    ASSERT_TRUE(Press("*/uiStart/toggleSelect"));
    EXPECT_TRUE(dice().isCheck);
    ASSERT_TRUE(Press("*/uiStart/toggleEven"));
    EXPECT_FALSE(dice().isCheck);
    EXPECT_EQ(Label("*/uiStart/textSelect"), Text(1351));
    ASSERT_TRUE(Press("*/uiStart/toggleSelect"));

    // The result screen shows the bet that stands and changes it the same way.
    dlg().SetState(UIDiceDlg::eSTATE::result);
    EXPECT_TRUE(dlg().uiResult->toggleSelect->isOn());
    EXPECT_FALSE(dlg().uiResult->toggleEven->isOn());
    ASSERT_TRUE(Press("*/uiResult/toggleEven"));
    EXPECT_FALSE(dice().isCheck);
    EXPECT_EQ(Label("*/uiResult/textSelect"), Text(1351));
}

TEST_F(DiceScene, TheHeaderShowsTheMultiplierAndASaturatedStakeAsSuch) {
    // The multiplier is what the next win's reward is of the pot: 1 + 5 x 5 / 10 at level 5.
    Enter(5);
    EXPECT_EQ(Label("*/header/textAdd"), "3.5");
    EXPECT_EQ(dice().GetRewardGold_next(), dice().GetHaveGold() / 2 * 7);
    Enter(13);
    EXPECT_EQ(Label("*/header/textHaveGold"), MathUtil::GetMoney(INT64_MAX) + "+");
    EXPECT_EQ(Label("*/uiResult/btn_up/money"), MathUtil::GetMoney(INT64_MAX) + "+");
}

TEST_F(DiceScene, CloseAndTheBackKeyLeadToTheMainScene) {
    Enter();
    ASSERT_TRUE(Press("*/header/btnClose"));
    run->Frames(5);
    EXPECT_EQ(run->engine().activeSceneName(), "MainScene");

    Enter();
    run->engine().input().BackKey();
    run->Frames(5);
    EXPECT_EQ(run->engine().activeSceneName(), "MainScene");
}

namespace {

// The shop tab's Dice button is the way in: a press loads the dice scene.
TEST(DiceSceneEntry, TheShopTabsDiceButtonLoadsTheDiceScene) {
    anvil::AppOptions o;
    o.scene = "MainScene";
    testing_support::TestRun run(o);
    run.Frames(3);
    std::istringstream script("tap */tabShop\nframes 30\ntap */btnDice\nframes 5\nscene\n");
    std::ostringstream out, err;
    EXPECT_EQ(platform::ScriptRunner(run.rt(), {}, out, err).Run(script), 0) << err.str();
    EXPECT_EQ(out.str(), "DiceScene\n");
}

}  // namespace
