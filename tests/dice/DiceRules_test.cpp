// The dice game's rules: the money of each level (up to where it leaves the 64-bit range), the
// level in the scrambled preferences, a throw won and lost, the reward, the special stake and its
// offer, and the table that counts each die's report once.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/ServerMgr.h"
#include "dice/DiceManagement.h"
#include "dice/DiceObject.h"
#include "dice/UIDiceController.h"
#include "game/GameInfoMgr.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Prefs.h"
#include "scenes/DiceTableBuilder.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"

using namespace anvil;
using testing_support::TestRun;

namespace {

constexpr int64_t kMax = INT64_MAX;

class DiceRules : public ::testing::Test {
protected:
    TestRun run;
    void SetUp() override { run.Frames(2); }
    DiceManagement& dice() { return GameInfoMgr::Instance()->diceData; }
    GameDataManagement& purse() { return GameInfoMgr::Instance()->gameData; }
    std::string SavedGold() {
        ServerMgr::WaitForSaves();
        const std::string json = testing_support::JsonOfSaveFileAt(run.dataDir() / "GameData.bytes");
        const auto at = json.find("\"gold\"");
        return at == std::string::npos ? "(none)" : json.substr(at, json.find(',', at) - at);
    }
};

}  // namespace

TEST_F(DiceRules, MoneyOfEachLevelSaturatesWhereItLeavesTheRange) {
    struct Case {
        int64_t level, spec;
        int64_t need, have, reward, rewardNext, add;
    } cases[] = {
        {1, 0, 80'000'000, 80'000'000, 80'000'000, 120'000'000, 5},
        {2, 0, 800'000'000, 800'000'000, 120'000'000, 1'600'000'000, 10},
        {3, 0, 8'000'000'000, 8'000'000'000, 1'600'000'000, 20'000'000'000, 15},
        {4, 0, 80'000'000'000, 80'000'000'000, 20'000'000'000, 240'000'000'000, 20},
        // A special stake of level 1 accepted at level 3, and the level a win reaches with it.
        {3, 1, 88'000'000'000, 168'000'000'000, 321'600'000'000, 420'000'000'000, 15},
        {4, 1, 160'000'000'000, 240'000'000'000, 420'000'000'000, 720'000'000'000, 20},
        {2, 6, 680'800'000'000, 1'360'800'000'000, 2'040'120'000'000, 2'721'600'000'000, 10},
        // The product of the next reward leaves the range at level 11 but the reward does not.
        {11, 0, 800'000'000'000'000'000, 800'000'000'000'000'000, 480'000'000'000'000'000,
         5'200'000'000'000'000'000, 55},
        // The reward's product from level 12; the next reward itself no longer fits.
        {12, 0, 8'000'000'000'000'000'000, 8'000'000'000'000'000'000, 5'200'000'000'000'000'000, kMax, 60},
        // The stake from level 13.
        {13, 0, kMax, kMax, kMax, kMax, 65},
        {14, 0, kMax, kMax, kMax, kMax, 70},
        {14, 6, kMax, kMax, kMax, kMax, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " special " << c.spec);
        dice().SetLevel(c.level);
        dice().specLevel = c.spec;
        EXPECT_EQ(dice().GetNeedGold(), c.need);
        EXPECT_EQ(dice().GetHaveGold(), c.have);
        EXPECT_EQ(dice().GetRewardGold(), c.reward);
        EXPECT_EQ(dice().GetRewardGold_next(), c.rewardNext);
        EXPECT_EQ(dice().getAdd_next(), c.add);
    }
    const int64_t prices[] = {80'000'000'000,  120'000'000'000, 200'000'000'000,
                              320'000'000'000, 480'000'000'000, 680'000'000'000};
    for (int s = 1; s <= 6; ++s) EXPECT_EQ(DiceManagement::GetSpecLevelGold(s), prices[s - 1]) << s;
}

TEST_F(DiceRules, TheLevelLivesScrambledInThePreferences) {
    platform::Prefs& store = run.engine().securePrefs();
    EXPECT_FALSE(store.HasKey("dice_level"));
    EXPECT_EQ(dice().getLevel(), 1);
    dice().SetLevel(5);
    EXPECT_EQ(dice().getLevel(), 5);
    EXPECT_FALSE(run.engine().prefs().HasKey("dice_level")) << "not in the plain store";
    ServerMgr::WaitForSaves();
    const std::string file = testing_support::ReadBytes(store.file());
    EXPECT_EQ(file.find("dice_level"), std::string::npos);
    dice().SetLevel(-3);
    EXPECT_EQ(dice().getLevel(), 1);
    // A value that is no number reads as level 1.
    store.SetString("dice_level", "lots");
    EXPECT_EQ(dice().getLevel(), 1);
}

TEST_F(DiceRules, AWinRaisesTheLevelAndALossTakesTheStakeAndStartsOver) {
    purse().SetGold(10'000'000'000);
    // Level 1, odd, total 7: won; the result offers 120,000,000 and a throw at 800,000,000.
    dice().isCheck = true;
    EXPECT_TRUE(dice().CanPayStake());
    EXPECT_EQ(dice().Resolve(7), 0);
    EXPECT_EQ(dice().getLevel(), 2);
    EXPECT_EQ(dice().GetRewardGold(), 120'000'000);
    EXPECT_EQ(dice().GetNeedGold(), 800'000'000);
    EXPECT_EQ(purse().getGold(), 10'000'000'000) << "a win pays nothing until the reward is taken";

    // Level 3, even, total 9: lost 8,000,000,000; level 1 and the purse saved.
    dice().SetLevel(3);
    dice().isCheck = false;
    dice().specLevel = 0;
    EXPECT_EQ(dice().Resolve(9), -8'000'000'000);
    EXPECT_EQ(dice().getLevel(), 1);
    EXPECT_EQ(purse().getGold(), 2'000'000'000);
    EXPECT_EQ(SavedGold(), "\"gold\":\"2000000000\"");

    // A loss with a special stake takes all of it even from a purse that holds less; it stops at 0.
    dice().SetLevel(3);
    dice().specLevel = 1;
    dice().isCheck = true;
    EXPECT_EQ(dice().Resolve(4), -88'000'000'000);
    EXPECT_EQ(purse().getGold(), 0);
    EXPECT_EQ(static_cast<int64_t>(dice().specLevel), 0);
    EXPECT_EQ(dice().getLevel(), 1);
}

TEST_F(DiceRules, TheRewardPaysTheLevelReachedAndStartsOver) {
    purse().SetGold(1'000);
    dice().SetLevel(2);
    EXPECT_EQ(dice().TakeReward(), 120'000'000);
    EXPECT_EQ(purse().getGold(), 120'001'000);
    EXPECT_EQ(dice().getLevel(), 1);
    EXPECT_EQ(dice().GetNeedGold(), 80'000'000);
    EXPECT_EQ(SavedGold(), "\"gold\":\"120001000\"");

    // Special stake 1 accepted at level 3: stake 88,000,000,000; a win reaches level 4 and pays
    // (8,000,000,000 + 160,000,000,000) x 2.5.
    purse().SetGold(100'000'000'000);
    dice().SetLevel(3);
    ASSERT_TRUE(DiceManagement::CanAcceptSpec(1));
    dice().specLevel = 1;
    EXPECT_EQ(dice().GetNeedGold(), 88'000'000'000);
    dice().isCheck = false;
    dice().Resolve(8);
    EXPECT_EQ(dice().getLevel(), 4);
    EXPECT_EQ(dice().TakeReward(), 420'000'000'000);
    EXPECT_EQ(purse().getGold(), 520'000'000'000);
    EXPECT_EQ(static_cast<int64_t>(dice().specLevel), 0);

    // A saturated reward meets the purse's own top.
    purse().SetGold(kMax - 5);
    dice().SetLevel(14);
    EXPECT_EQ(dice().TakeReward(), kMax);
    EXPECT_EQ(purse().getGold(), kMax);
    // And only a full purse can pay a saturated stake.
    dice().SetLevel(13);
    EXPECT_TRUE(dice().CanPayStake());
    purse().SetGold(kMax - 1);
    EXPECT_FALSE(dice().CanPayStake());
}

TEST_F(DiceRules, TheSpecialOfferComesAboveLevelTwoAndNeverWhileOneIsSet) {
    std::set<int64_t> offered;
    int none = 0;
    for (int level : {1, 2}) {
        dice().SetLevel(level);
        for (int i = 0; i < 50; ++i) EXPECT_EQ(dice().DrawSpecialOffer(), 0) << "level " << level;
    }
    dice().SetLevel(3);
    for (int i = 0; i < 400; ++i) {
        const int64_t s = dice().DrawSpecialOffer();
        if (s == 0)
            ++none;
        else
            offered.insert(s);
    }
    EXPECT_GT(none, 120);
    EXPECT_LT(none, 280);
    EXPECT_EQ(offered, (std::set<int64_t>{1, 2, 3, 4, 5, 6}));
    dice().specLevel = 2;
    for (int i = 0; i < 50; ++i) EXPECT_EQ(dice().DrawSpecialOffer(), 0);
    // Its price is checked against the purse.
    purse().SetGold(119'999'999'999);
    EXPECT_TRUE(DiceManagement::CanAcceptSpec(1));
    EXPECT_FALSE(DiceManagement::CanAcceptSpec(2));
}

TEST_F(DiceRules, TheTableCountsEachDieOnceAndOnlyItsOwn) {
    DiceTable table = MakeDiceTable(run.engine(), "TestWorld");
    auto* controller = table.world->AddComponent<UIDiceController>();
    controller->positionList = table.positionList;
    DiceObject* a = MakeDice(table.world, "dice0", "white");
    DiceObject* b = MakeDice(table.world, "dice1", "white");
    DiceObject* stranger = MakeDice(table.world, "dice2", "white");
    controller->diceObjectList = {a, b};
    run.Frames(1);

    a->onResult.Invoke(a, "white", 3);
    a->onResult.Invoke(a, "white", 5);  // the same die again
    stranger->onResult.Invoke(stranger, "white", 6);
    EXPECT_FALSE(controller->IsEndResult());
    EXPECT_EQ(controller->GetTotalCount(), 3);
    b->onResult.Invoke(b, "white", 4);
    EXPECT_TRUE(controller->IsEndResult());
    EXPECT_EQ(controller->GetTotalCount(), 7);
    EXPECT_EQ(controller->resultList(), (std::vector<int32_t>{3, 4}));

    // A throw forgets the last one and sends each die from its own marker.
    controller->Roll();
    EXPECT_EQ(controller->GetTotalCount(), 0);
    EXPECT_FALSE(controller->IsEndResult());
    EXPECT_TRUE(a->rolling);
    EXPECT_TRUE(b->rolling);
    EXPECT_FALSE(stranger->rolling);
    EXPECT_NE(a->gameObject()->WorldPosition().x * 10 + a->gameObject()->WorldPosition().z,
              b->gameObject()->WorldPosition().x * 10 + b->gameObject()->WorldPosition().z);
}
