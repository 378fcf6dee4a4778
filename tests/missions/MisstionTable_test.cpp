// The mission ladders: grouping by type, lookups by level, and the fixed reward items.
#include <gtest/gtest.h>

#include "game/TableMgr.h"
#include "missions/MisstionTable.h"
#include "platform/Log.h"
#include "support/TableBytes.h"
#include "support/TestRun.h"

using namespace anvil;
using namespace testing_support;
using platform::LogCapture;
using platform::LogLevel;

namespace {

// Builds one row in which only type, level and goal vary; the reward is fixed at 5 cash.
Row Mission(const char* type, int level, int count) {
    return {{"type", type},
            {"destIdx", "2401"},
            {"level", std::to_string(level)},
            {"count", std::to_string(count)},
            {"rewardType", "cash"},
            {"rewardCost", "5"}};
}

// The shiled_buy row sits between the strengthen_grade rows on purpose of the grouping: the table
// has to gather each type's rows wherever they stand in the input.
const MisstionTable kLadders({Mission("strengthen_grade", 1, 10), Mission("shiled_buy", 1, 5),
                              Mission("strengthen_grade", 2, 20), Mission("strengthen_grade", 3, 30)});

}  // namespace

TEST(MisstionTable, LookupByLevel) {
    struct Case {
        int level;
        int goal;  // 0: nothing
    } cases[] = {{1, 10}, {2, 20}, {3, 30}, {4, 30}, {99, 30}, {0, 0}, {-1, 0}};
    // Levels start at 1. A level above the last row falls back to that row, so 4 and 99 both give
    // the goal 30, while 0 and -1 give null. None of these cases may log an error.
    for (const Case& c : cases) {
        LogCapture log;
        const MisstionRecord* r = kLadders.GetRecord(eMISSTION_TYPE::strengthen_grade, c.level);
        if (c.goal == 0) {
            EXPECT_EQ(r, nullptr) << c.level;
        } else {
            ASSERT_NE(r, nullptr) << c.level;
            EXPECT_EQ(r->count, c.goal) << c.level;
        }
        EXPECT_TRUE(log.Lines().empty()) << c.level;
    }
}

TEST(MisstionTable, MaxLevelOnceEveryRowIsClaimed) {
    // The level is the one being worked on, not the last one claimed. At 3 of 3 the last row is
    // still open; only 4 means all are claimed, just as 2 does for the single row of shiled_buy.
    EXPECT_FALSE(kLadders.IsMaxLevel(eMISSTION_TYPE::strengthen_grade, 3));
    EXPECT_TRUE(kLadders.IsMaxLevel(eMISSTION_TYPE::strengthen_grade, 4));
    EXPECT_TRUE(kLadders.IsMaxLevel(eMISSTION_TYPE::shiled_buy, 2));
    EXPECT_FALSE(kLadders.IsMaxLevel(eMISSTION_TYPE::rank_show, 99));  // no rows: never at its maximum
}

TEST(MisstionTable, TypeWithoutRowsIsLoggedByName) {
    LogCapture log;
    // Unlike a level below 1, which quietly gives null, a type with no rows at all is reported as
    // an error.
    EXPECT_EQ(kLadders.GetRecord(eMISSTION_TYPE::rank_show, 1), nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{"MisstionTable::GetRecord()[ not find : rank_show"});
}

TEST(MisstionTable, RowsJoinTheirOwnTypeWhateverGroupTheyCameIn) {
    // Packs one row as six numbers in the same field order as Mission above. The goal is ten times
    // the level, so rows of different levels differ in two places.
    auto row = [](int type, int level) {
        return Int32(type) + Int32(2401) + Int32(level) + Int32(level * 10) + Int32(0) + Int32(5);
    };
    // Group one mixes types 0 and 1; group two brings type 0's third level.
    const std::string bytes = Int32(2) + Int32(3) + row(0, 1) + row(1, 1) + row(0, 2) + Int32(1) + row(0, 3);
    TableMgr mgr{TableMgr::Empty{}};
    ASSERT_TRUE(mgr.LoadBytes("MisstionTable", bytes));
    const auto& lists = mgr.misstionTable.getRecordList();
    // The count is of types, not of groups read: type 0 came in both groups but ends up as one
    // list, with the row from the second group appended as its third.
    ASSERT_EQ(lists.size(), 2u);
    ASSERT_EQ(lists.at(eMISSTION_TYPE::strengthen_grade).size(), 3u);
    EXPECT_EQ(lists.at(eMISSTION_TYPE::strengthen_grade)[2].level, 3);
    // Written back: one group per type, in type order.
    const std::string expected =
        Int32(2) + Int32(3) + row(0, 1) + row(0, 2) + row(0, 3) + Int32(1) + row(1, 1);
    // Writing does not restore the groups as they were read. Type 1's row moves out from between
    // type 0's rows into a group of its own, so these bytes differ from the input although they
    // hold the same four rows.
    EXPECT_EQ(WrittenBytes(mgr, "MisstionTable"), expected);
}

TEST(MisstionTable, RewardItemOfTheThreeItemTypes) {
    // The reward lookup goes through the item table, so this test needs a running game, unlike the
    // ladder lookups above.
    TestRun run;
    struct Case {
        eMISSTION_TYPE type;
        int item;  // 0: none
    } cases[] = {{eMISSTION_TYPE::shiledItem_reward, 1000},
                 {eMISSTION_TYPE::speedStrItem_reward, 1001},
                 {eMISSTION_TYPE::strRateUpItem_reward, 1004},
                 {eMISSTION_TYPE::strengthen_grade, 0}};
    for (const Case& c : cases) {
        MisstionRecord r;
        // Only the type is set, because the item follows from the type and not from the reward
        // fields of the row.
        r.type = c.type;
        LogCapture log;
        const ItemRecord* item = r.getRewardItemRecord();
        if (c.item) {
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->index, c.item);
        } else {
            // A type without a reward item is looked up as item 0, which the item table does not
            // have. The caller gets null and the failed lookup is logged.
            EXPECT_EQ(item, nullptr);
            EXPECT_TRUE(log.Has(LogLevel::Error, "ItemTable::GetRecord()[ not find : 0"));
        }
    }
}
