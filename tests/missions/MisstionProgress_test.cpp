// Mission progress: counters, totals across levels, the last level, claims and the save form.
#include <gtest/gtest.h>

#include "game/GameInfoMgr.h"
#include "game/TableMgr.h"
#include "platform/Log.h"
#include "support/TestRun.h"

using namespace anvil;
using T = eMISSTION_TYPE;

namespace {

// Builds one table row with its numbers as text. The destIdx is the same for every row, since
// these tests look at goals, levels and rewards and not at texts.
Row MissionRow(const char* type, int level, int goal, const char* reward, int cost) {
    return {{"type", type},
            {"destIdx", "2700"},
            {"level", std::to_string(level)},
            {"count", std::to_string(goal)},
            {"rewardType", reward},
            {"rewardCost", std::to_string(cost)}};
}

class MisstionTest : public ::testing::Test {
protected:
    // Members are initialized in the order they are declared, so the test run is set up before m
    // is fetched from the GameInfoMgr singleton. Keep this order.
    testing_support::TestRun run;
    MisstionManagement& m = GameInfoMgr::Instance()->misstionData;
    void SetUp() override {
        run.Frames(2);  // the intro: save files read, a screen root for message boxes
        ASSERT_TRUE(
            TableMgr::Instance()->Load("MisstionTable", {MissionRow("strengthen_grade", 1, 10, "cash", 3),
                                                         MissionRow("strengthen_grade", 2, 20, "cash", 5),
                                                         MissionRow("strengthen_grade", 3, 30, "gold", 1000),
                                                         MissionRow("shiledItem_reward", 1, 1, "item", 10),
                                                         MissionRow("strengthen_make", 1, 0, "cash", 1)}));
    }
};

TEST_F(MisstionTest, AFreshGameHasNothingToClaimAndGoalsAreTotals) {
    EXPECT_TRUE(m.getDataList().empty());
    // The goal of 0 for strengthen_make is already met, as the next line shows, but that type has
    // no entry yet. With an empty data list there is nothing to report as claimable.
    EXPECT_FALSE(m.IsExistSuuess());
    EXPECT_TRUE(m.IsSuccessCount(T::strengthen_make)) << "a goal of 0 is met without an entry";
    EXPECT_FALSE(m.IsSuccessCount(T::strengthen_grade));
    m.SetSuccessCount(T::strengthen_grade, 15);
    EXPECT_TRUE(m.IsExistSuuess());
    const int64_t cash = GameInfoMgr::Instance()->gameData.getCash();
    EXPECT_EQ(m.ClaimReward(T::strengthen_grade), MisstionManagement::eCLAIM::paid);
    EXPECT_EQ(GameInfoMgr::Instance()->gameData.getCash(), cash + 3);
    EXPECT_EQ(m.GetMisstionLevel(T::strengthen_grade), 2);
    EXPECT_EQ(m.GetHaveScucCount(T::strengthen_grade), 15) << "the counter is not reset";
    EXPECT_FALSE(m.IsSuccessCount(T::strengthen_grade));
    // The second argument is added to the stored progress for the comparison: 15 + 5 reaches the
    // level 2 goal of 20, while 15 alone does not.
    EXPECT_TRUE(m.IsSuccessCount(T::strengthen_grade, 5));
    m.SetSuccessCount(T::strengthen_grade, 20);
    EXPECT_TRUE(m.IsSuccessCount(T::strengthen_grade));
}

TEST_F(MisstionTest, AfterTheLastLevelTheTypeIsDoneForGood) {
    m.SetSuccessCount(T::strengthen_grade, 99);
    const int64_t gold = GameInfoMgr::Instance()->gameData.getGold();
    // One total of 99 covers the goals 10, 20 and 30, so three claims succeed in a row with no new
    // progress and the level goes from 1 to 4. The first two pay cash and only the third pays
    // gold.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(m.ClaimReward(T::strengthen_grade), MisstionManagement::eCLAIM::paid);
    EXPECT_EQ(GameInfoMgr::Instance()->gameData.getGold(), gold + 1000) << "the gold reward is paid";
    EXPECT_EQ(m.GetMisstionLevel(T::strengthen_grade), 4);
    EXPECT_TRUE(TableMgr::Instance()->misstionTable.IsMaxLevel(T::strengthen_grade, 4));
    // Past the last level the lookup still returns the last row, here level 3, so a record that is
    // not null does not mean there is something left to do. IsMaxLevel tells the two apart;
    // without it 99 against 30 would look claimable.
    ASSERT_NE(TableMgr::Instance()->misstionTable.GetRecord(T::strengthen_grade, 4), nullptr);
    EXPECT_EQ(TableMgr::Instance()->misstionTable.GetRecord(T::strengthen_grade, 4)->level, 3);
    EXPECT_FALSE(m.IsExistSuuess());
}

TEST_F(MisstionTest, ItemRewardsWaitForRoomAndCountOnlyAtTheirGrade) {
    m.CheckItemMisstion(24);
    EXPECT_EQ(m.GetHaveScucCount(T::shiledItem_reward), 0);
    m.CheckItemMisstion(25);
    EXPECT_EQ(m.GetHaveScucCount(T::shiledItem_reward), 1);
    InvenManagement& inv = GameInfoMgr::Instance()->invenData;
    for (int i = 0; i < 4; ++i) inv.SetItem(1, 1, 5);  // the one open row is full of weapons
    // With no free slot the claim is refused as a whole: the level and the counter stay as they
    // were, so the same claim can be repeated once there is room.
    EXPECT_EQ(m.ClaimReward(T::shiledItem_reward), MisstionManagement::eCLAIM::refused);
    EXPECT_EQ(m.GetMisstionLevel(T::shiledItem_reward), 1);
    EXPECT_TRUE(m.IsSuccessCount(T::shiledItem_reward)) << "still claimable";
    // A count of 0 makes the slot free again. One slot is enough, because the reward of 10 is ten
    // pieces of the same item stacked together.
    inv.GetItem_SlotIdx(3)->count = 0;
    EXPECT_EQ(m.ClaimReward(T::shiledItem_reward), MisstionManagement::eCLAIM::paid);
    EXPECT_EQ(inv.GetRevivalItemCount(), 10);
    // Its one level is claimed: a later 25 counts nothing more.
    m.SetSuccessCount(T::shiledItem_reward, 0);
    m.CheckItemMisstion(25);
    EXPECT_EQ(m.GetHaveScucCount(T::shiledItem_reward), 1) << "the last row still exists, so it counts";
}

// Each item mission counts at its own grade and at no neighbour of it.
TEST_F(MisstionTest, EachItemMissionCountsAtExactlyItsGrade) {
    const struct {
        T type;
        int32_t grade;
    } cases[] = {{T::shiledItem_reward, 25}, {T::speedStrItem_reward, 45}, {T::strRateUpItem_reward, 65}};
    // This replaces the fixture's table, which has a row for only one of the three item types.
    ASSERT_TRUE(
        TableMgr::Instance()->Load("MisstionTable", {MissionRow("shiledItem_reward", 1, 1, "item", 10),
                                                     MissionRow("speedStrItem_reward", 1, 1, "item", 5),
                                                     MissionRow("strRateUpItem_reward", 1, 1, "item", 5)}));
    for (const auto& c : cases) {
        // The neighbours go first, while the counter is still 0: for 25, the grades 24 and 26 must
        // leave it at 0, and then 25 itself brings it to 1. The three grades lie 20 apart, so a
        // neighbour of one is not the grade of another.
        for (const int32_t g : {c.grade - 1, c.grade + 1}) m.CheckItemMisstion(g);
        EXPECT_EQ(m.GetHaveScucCount(c.type), 0) << c.grade;
        m.CheckItemMisstion(c.grade);
        EXPECT_EQ(m.GetHaveScucCount(c.type), 1) << c.grade;
    }
}

TEST_F(MisstionTest, SaveFormUsesTypeNamesAndTheFirstOfDuplicatesWins) {
    m.AddSuccessCount(T::strengthen_make, 3);
    m.SetSuccessCount(T::strengthen_grade, 12);
    // strengthen_make was counted first but is written second: entries come out in type order, not
    // in the order they were added. A new entry starts at level 1, and all values are saved as
    // strings.
    EXPECT_EQ(m.GetData(),
              R"({"version":"1","count":"2","type_0":"strengthen_grade","level_0":"1","successCount_0":"12",)"
              R"("type_1":"strengthen_make","level_1":"1","successCount_1":"3"})");
    platform::LogCapture log;
    // Type names are read without regard to case, so both entries mean strengthen_make. The first
    // is kept with level 2 and count 9; the second is logged and dropped, and the load still
    // succeeds.
    ASSERT_TRUE(m.SetData(R"({"count":"2","type_0":"STRENGTHEN_MAKE","level_0":"2","successCount_0":"9",)"
                          R"("type_1":"strengthen_make","level_1":"5","successCount_1":"1"})"));
    EXPECT_TRUE(
        log.Has(platform::LogLevel::Error, "MisstionManagement::ReadData()[ exist key ] : strengthen_make"));
    // Loading replaces the old progress instead of merging with it: the strengthen_grade entry
    // with its 12 is gone.
    EXPECT_EQ(m.getDataList().size(), 1u);
    EXPECT_EQ(m.GetMisstionLevel(T::strengthen_make), 2);
    EXPECT_EQ(m.GetHaveScucCount(T::strengthen_make), 9);
    // Asking for a type that has no entry gives null and logs an error, so callers have to check
    // the result.
    EXPECT_EQ(m.GetMisstion(T::rank_show), nullptr);
    EXPECT_TRUE(log.Has(platform::LogLevel::Error, "ReceiveMisstion[ not find key : rank_show"));
}

}  // namespace
