// The table manager: loading from the build's resources, and replacing a table from sheet rows.
#include <gtest/gtest.h>

#include "game/TableMgr.h"
#include "platform/Log.h"
#include "support/TableBytes.h"
#include "support/TestRun.h"

using namespace anvil;
using namespace testing_support;
using platform::LogCapture;
using platform::LogLevel;

namespace {

// Copies the rows of each named table into a map, so a snapshot taken before a load can be
// compared with one taken after it. GetSheet is dereferenced without a check, so each name from
// TableNames() needs a sheet by then.
std::map<std::string, std::vector<Row>> AllSheets(const TableMgr& mgr) {
    std::map<std::string, std::vector<Row>> all;
    for (const std::string& t : TableMgr::TableNames()) all[t] = mgr.GetSheet(t)->rows;
    return all;
}

}  // namespace

TEST(TableMgr, FirstRequestLoadsEveryTableFromTheBuildsResources) {
    TestRun run;
    // The capture has to stand before Instance() is called, or errors logged during the loading
    // would be missed.
    LogCapture log;
    TableMgr* mgr = TableMgr::Instance();
    EXPECT_TRUE(log.Texts(LogLevel::Error).empty());
    EXPECT_EQ(TableMgr::Instance(), mgr);
    EXPECT_NE(mgr->stringTable.GetRecord(1008), nullptr);
    EXPECT_EQ(mgr->etcTable.GetLong(21), 1000);
    for (int item : {1, 2, 3, 1000, 1001, 1004}) EXPECT_NE(mgr->itemTable.GetRecord(item), nullptr) << item;
    for (const std::string& t : TableMgr::TableNames()) EXPECT_FALSE(mgr->GetSheet(t)->rows.empty()) << t;
}

TEST(TableMgr, SheetNameIsMatchedWithoutLetterCase) {
    TestRun run;
    TableMgr* mgr = TableMgr::Instance();
    for (const char* name : {"ETCTABLE", "etctable", "EtcTable"}) {
        ASSERT_TRUE(mgr->Load(name, {{{"index", "21"}, {"value", "5"}}})) << name;
        EXPECT_EQ(mgr->etcTable.GetLong(21), 5) << name;
        // One record after the load shows that the new rows replace the table and are not merged
        // into it.
        EXPECT_EQ(mgr->etcTable.getRecordList().size(), 1u) << name;
        // Empties the table again, so the next spelling can't pass on the row this one left. An
        // empty row list is a valid load.
        ASSERT_TRUE(mgr->Load("EtcTable", {}));
    }
}

TEST(TableMgr, OtherSheetNamesChangeNothing) {
    TestRun run;
    TableMgr* mgr = TableMgr::Instance();
    const auto before = AllSheets(*mgr);
    const std::vector<Row> rows = {{{"index", "21"}, {"value", "5"}}};
    // "Etc" and "EtcTable2" show that the whole name has to match, not a prefix of it.
    for (const char* name : {"StrengthenTable", "STRENGTHENTABLE", "Etc", "EtcTable2", ""})
        EXPECT_FALSE(mgr->Load(name, rows)) << name;
    EXPECT_EQ(AllSheets(*mgr), before);
}

TEST(TableMgr, TextSheetThatCannotBeReadKeepsTheOldTable) {
    TestRun run;
    TableMgr* mgr = TableMgr::Instance();
    const auto before = mgr->GetSheet("StringTable")->rows;
    struct Case {
        Row bad;
        const char* line;
    } cases[] = {
        {{{"index", "x"}, {"kor_text", ""}, {"jap_text", ""}, {"eng_text", ""}},
         "TableMgr::Load()[ StringTable not built ] : index is not a 32-bit number: \"x\""},
        {{{"index", "5"}, {"kor_text", ""}, {"jap_text", ""}},
         "TableMgr::Load()[ StringTable not built ] : no column \"eng_text\""},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const Row good = {{"index", "4"}, {"kor_text", "a"}, {"jap_text", "b"}, {"eng_text", "c"}};
        // The good row comes first: a load that applied rows as it read them would already have
        // changed the table when the bad one fails.
        EXPECT_FALSE(mgr->Load("StringTable", {good, c.bad}));
        EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{c.line});
        EXPECT_EQ(mgr->GetSheet("StringTable")->rows, before);
    }
}

TEST(TableMgr, RecordKeptFromAReplacedTableStaysReadable) {
    TestRun run;
    TableMgr* mgr = TableMgr::Instance();
    const ItemRecord* kept = mgr->itemTable.GetRecord(1);
    ASSERT_NE(kept, nullptr);
    // Copied before the load, so the later check compares the record with a value held outside it.
    const int32_t nameIdx = kept->nameIdx;
    ASSERT_TRUE(mgr->Load("ItemTable", {}));
    EXPECT_EQ(mgr->itemTable.getRecordList().size(), 0u);
    EXPECT_EQ(kept->nameIdx, nameIdx);
    EXPECT_EQ(kept->index, 1);
}
