// Item records from sheet rows: sub-types read by the row's type, wide prices; shop rows.
#include <gtest/gtest.h>

#include "game/TableMgr.h"
#include "platform/Log.h"
#include "support/TableBytes.h"
#include "support/TestRun.h"
#include "tables/ItemTable.h"
#include "weapons/ItemShopTable.h"

using namespace anvil;
using namespace testing_support;
using platform::LogCapture;
using platform::LogLevel;

// Builds item and shop tables from small hand-made rows and checks the records that come out. The
// type column is read first, because it decides which enumeration the sub-type is looked up in; a
// sub-type that does not fit gives 0 and an error line. The last test switches to the game's
// loaded tables, where records fetch their names and descriptions from the text table and shop
// rows fetch their item by index.
TEST(ItemTable, SubTypeIsReadAgainstTheEnumerationOfTheRowsType) {
    struct Case {
        const char* type;
        const char* subType;
        eITEM_TYPE expectedType;
        int32_t expectedSub;
        // The exact error lines expected; an empty list means that nothing may be logged.
        std::vector<std::string> log;
    } cases[] = {
        {"use", "rate_up", eITEM_TYPE::use, 2, {}},
        {"USE", "Rate_Up", eITEM_TYPE::use, 2, {}},
        {"use", "1", eITEM_TYPE::use, 1, {}},
        {"weapon", "sword", eITEM_TYPE::weapon, 0, {}},
        {"active", "AUTO_ATTACK", eITEM_TYPE::active, 0, {}},
        // A member of another enumeration does not parse: 0 and the catch line.
        {"weapon",
         "rate_up",
         eITEM_TYPE::weapon,
         0,
         {"Converter::Convert() catch : eWEAPON> - [subType] : rate_up"}},
        {"active",
         "shield",
         eITEM_TYPE::active,
         0,
         {"Converter::Convert() catch : eACTIVE> - [subType] : shield"}},
        // A type outside the three: the sub-type is not read at all.
        {"5", "rate_up", static_cast<eITEM_TYPE>(5), 0, {}},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps one case's errors out of the next comparison.
        LogCapture log;
        const ItemTable table(
            {FullRow("ItemTable", {{"index", "1"}, {"type", c.type}, {"subType", c.subType}})});
        // The record exists even when its sub-type failed to parse, so one bad column does not
        // drop the row.
        const ItemRecord* r = table.GetRecord(1);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->type, c.expectedType) << c.type << "/" << c.subType;
        EXPECT_EQ(r->subType, c.expectedSub) << c.type << "/" << c.subType;
        EXPECT_EQ(log.Texts(LogLevel::Error), c.log) << c.type << "/" << c.subType;
    }
}

TEST(ItemTable, EveryColumnLandsInItsField) {
    // The two text numbers, the two paths and the counts all differ, so values landing in swapped
    // fields would be noticed. "CASH" again shows that case is ignored.
    const ItemTable table(std::vector<Row>{{{"index", "1004"},
                                            {"nameIdx", "2112"},
                                            {"destIdx", "2122"},
                                            {"type", "use"},
                                            {"subType", "rate_up"},
                                            {"path", "Weapon/none"},
                                            {"icon", "Icon/rate_up"},
                                            {"buy_type", "CASH"},
                                            {"buyCost", "3000000000"},
                                            {"buyCount", "3"},
                                            {"successRate", "-4"}}});
    const ItemRecord& r = *table.GetRecord(1004);
    EXPECT_EQ(r.nameIdx, 2112);
    EXPECT_EQ(r.destIdx, 2122);
    EXPECT_EQ(r.path, "Weapon/none");
    EXPECT_EQ(r.icon, "Icon/rate_up");
    EXPECT_EQ(r.buy_type, eBUY_TYPE::cash);
    EXPECT_EQ(r.buyCost, 3000000000LL);  // above 2^31: a 64-bit field
    EXPECT_EQ(r.buyCount, 3);
    EXPECT_EQ(r.successRate, -4);
}

TEST(ItemTable, NamesComeFromTheTextTableAndShopRowsFindTheirItem) {
    TestRun run;
    run.rt().device().SetLanguage(platform::SystemLanguage::English);
    TableMgr* mgr = TableMgr::Instance();
    const ItemRecord* sword = mgr->itemTable.GetRecord(1);
    ASSERT_NE(sword, nullptr);
    // Compared with the text table's own entry instead of a fixed word, so a reworded text does
    // not break the test.
    EXPECT_EQ(sword->getName(), mgr->stringTable.GetText(sword->nameIdx));
    // Without this the comparison above would also pass if both texts were empty.
    EXPECT_FALSE(sword->getName().empty());
    const ItemRecord* shield = mgr->itemTable.GetRecord(1000);
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->getDest(), mgr->stringTable.GetText(shield->destIdx));

    // This shop table is local, but getItem looks in the game's item table, which is why row 1
    // must give the very same record as shield. Row 2 names an item that is not there.
    const ItemShopTable shop(
        std::vector<Row>{{{"index", "1"}, {"itemIdx", "1000"}, {"limitStrengthenGrade", "0"}},
                         {{"index", "2"}, {"itemIdx", "9999"}, {"limitStrengthenGrade", "50"}}});
    EXPECT_EQ(shop.GetRecord(1)->getItem(), shield);
    // Capturing starts after the good lookup, so the two lines expected below belong to the two
    // failed ones, in that order. The first comes from the item table and the second from the shop
    // table.
    LogCapture log;
    EXPECT_EQ(shop.GetRecord(2)->getItem(), nullptr);
    EXPECT_EQ(shop.GetRecord(3), nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{"ItemTable::GetRecord()[ not find : 9999",
                                        "ItemShopTable::GetRecord()[ not find : 3"}));
}
