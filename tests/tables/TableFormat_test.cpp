// The binary table resources: counts, duplicates, faults, and the files the writer makes.
#include <gtest/gtest.h>

#include <climits>

#include "base/DezovurUtil.h"
#include "game/TableMgr.h"
#include "platform/Log.h"
#include "support/TableBytes.h"
#include "support/TestRun.h"

using namespace anvil;
using namespace testing_support;
using platform::LogCapture;
using platform::LogLevel;

namespace {

// Counts the rows the table kept, which can be fewer than its bytes announce. `table` must be a
// name the manager knows.
size_t RowCount(const TableMgr& mgr, const std::string& table) { return mgr.GetSheet(table)->rows.size(); }

}  // namespace

// The bytes read as a count of 1, then the number F0 03 00 00 = 0x3F0 = 1008, then three texts,
// each a length byte 02 followed by 4F 4B, "OK".
TEST(TableFormat, TextResourceFromThePartsBytes) {
    ScratchDir res("res");
    res.Write("Table/StringTable.bytes", Hex("01 00 00 00 F0 03 00 00 02 4F 4B 02 4F 4B 02 4F 4B"));
    AppOptions o;
    o.resDir = res.path().string();
    // The run comes before the first use of TableMgr::Instance(): its constructor destroys the
    // singletons, and its options name the folder the tables are then loaded from.
    TestRun run(o);
    const StringTable& texts = TableMgr::Instance()->stringTable;
    ASSERT_EQ(texts.getRecordList().size(), 1u);
    const StringRecord* r = texts.GetRecord(1008);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->strText_kor, "OK");
    EXPECT_EQ(r->strText_jap, "OK");
    EXPECT_EQ(r->strText_eng, "OK");
}

// One record in 16 bytes: a count of 1, the number 0x15 = 21 in four bytes, and the value 0x3E8 =
// 1000 in eight.
TEST(TableFormat, TunableResourceFromThePartsBytes) {
    ScratchDir res("res");
    res.Write("Table/EtcTable.bytes", Hex("01 00 00 00 15 00 00 00 E8 03 00 00 00 00 00 00"));
    AppOptions o;
    o.resDir = res.path().string();
    TestRun run(o);
    EXPECT_EQ(TableMgr::Instance()->etcTable.getRecordList().size(), 1u);
    EXPECT_EQ(TableMgr::Instance()->etcTable.GetLong(21), 1000);
}

TEST(TableFormat, WriterGivesThePartsBytesWithTheirZeroTail) {
    // Each case pairs one sheet row with the exact bytes expected for it, count first. Words in
    // enum columns are written as numbers: in ItemTable "use" is 1, "rate_up" is 2 and "cash" is
    // 1. The buyCost of 5000000000 does not fit in 32 bits, so a writer that narrowed it would
    // fail here. MisstionTable has two counts, one for the groups and one for the rows of the
    // group, before the first field.
    struct Case {
        std::string table;
        Row row;
        std::string bytes;
    } cases[] = {
        {"StringTable",
         {{"index", "1008"}, {"kor_text", "OK"}, {"jap_text", "OK"}, {"eng_text", "OK"}},
         Hex("01 00 00 00 F0 03 00 00 02 4F 4B 02 4F 4B 02 4F 4B")},
        {"EtcTable",
         {{"index", "21"}, {"value", "1000"}},
         Hex("01 00 00 00 15 00 00 00 E8 03 00 00 00 00 00 00")},
        // Every field its own value, so that two fields trading places shows.
        {"ItemTable",
         {{"index", "1"},
          {"nameIdx", "2"},
          {"destIdx", "3"},
          {"type", "use"},
          {"subType", "rate_up"},
          {"path", "p"},
          {"icon", "i"},
          {"buy_type", "cash"},
          {"buyCost", "5000000000"},
          {"buyCount", "6"},
          {"successRate", "7"}},
         Int32(1) + Int32(1) + Int32(2) + Int32(3) + Int32(1) + Int32(2) + Text("p") + Text("i") + Int32(1) +
             Int64(5000000000) + Int32(6) + Int32(7)},
        {"EventTable",
         {{"index", "1"},
          {"nameIdx", "2"},
          {"destIdx", "3"},
          {"icon", "i"},
          {"successRate", "4"},
          {"needCost", "5"},
          {"rewardCost", "6"},
          {"exp", "7"},
          {"misstionTime", "8"},
          {"successDest", "9"},
          {"failedDest", "10"},
          {"rewardCost_type", "cash"}},
         Int32(1) + Int32(1) + Int32(2) + Int32(3) + Text("i") + Int32(4) + Int64(5) + Int64(6) + Int32(7) +
             Int32(8) + Int32(9) + Int32(10) + Int32(1)},
        {"ItemShopTable",
         {{"index", "1"}, {"itemIdx", "2"}, {"limitStrengthenGrade", "3"}},
         Int32(1) + Int32(1) + Int32(2) + Int32(3)},
        {"CastleTable",
         {{"index", "1"},
          {"nameIdx", "2"},
          {"destIdx", "3"},
          {"icon", "i"},
          {"rewardCost", "4"},
          {"rewardCost_level", "5"},
          {"needGold", "6"},
          {"needGold_level", "7"}},
         Int32(1) + Int32(1) + Int32(2) + Int32(3) + Text("i") + Int64(4) + Int64(5) + Int64(6) + Int64(7)},
        {"MisstionTable",  // one group of one row
         {{"type", "shiled_buy"},
          {"destIdx", "2"},
          {"level", "3"},
          {"count", "4"},
          {"rewardType", "item"},
          {"rewardCost", "5"}},
         Int32(1) + Int32(1) + Int32(1) + Int32(2) + Int32(3) + Int32(4) + Int32(2) + Int32(5)},
        {"TalkTable",
         {{"groupIndex", "1"}, {"index", "2"}, {"destIdx", "3"}, {"aniName", "a"}, {"aniLoop", "True"}},
         Int32(1) + Int32(1) + Int32(2) + Int32(3) + Text("a") + Hex("01")},
    };
    for (const Case& c : cases) {
        TableMgr mgr{TableMgr::Empty{}};
        ASSERT_TRUE(mgr.Load(c.table, {c.row}));
        ScratchDir out("out");
        ASSERT_TRUE(mgr.Save(out.path()));
        const std::string file = ReadFile(out.path() / ("Table/" + c.table + ".bytes"));
        // Every row here needs far less than 256 bytes, so the file is one buffer of the smallest
        // size. For EtcTable that is 16 bytes of data and 240 zeros.
        ASSERT_EQ(file.size(), 256u) << c.table;
        EXPECT_EQ(file.substr(0, c.bytes.size()), c.bytes) << c.table;
        EXPECT_EQ(file.substr(c.bytes.size()), std::string(256 - c.bytes.size(), '\0')) << c.table;
    }
}

// Each record takes 4 bytes of number and 8 of value, so 30 of them and the count come to 364
// bytes. That is more than 256, and one doubling to 512 holds it.
TEST(TableFormat, BufferDoublesPastTwoHundredFiftySixBytes) {
    std::vector<Row> rows;
    for (int i = 0; i < 30; ++i)
        rows.push_back({{"index", std::to_string(i)}, {"value", "1"}});  // 4 + 30 x 12
    TableMgr mgr{TableMgr::Empty{}};
    ASSERT_TRUE(mgr.Load("EtcTable", rows));
    ScratchDir out("out");
    ASSERT_TRUE(mgr.Save(out.path()));
    const std::string file = ReadFile(out.path() / "Table/EtcTable.bytes");
    ASSERT_EQ(file.size(), 512u);
    // The last 148 bytes must be zeros as well, so the part gained by growing may not carry
    // leftovers into the file.
    EXPECT_EQ(file.substr(364), std::string(512 - 364, '\0'));
}

TEST(TableFormat, ZeroOrNegativeCountIsAnEmptyTableWithoutError) {
    for (const std::string& table : TableMgr::TableNames()) {
        // The count is signed. Taken as unsigned, -1 would announce 4294967295 records, and the
        // six bytes that follow are too few for even one record of any table.
        for (int32_t count : {0, -1, INT32_MIN}) {
            TableMgr mgr{TableMgr::Empty{}};
            LogCapture log;
            // Whatever follows a count of nothing is never read.
            EXPECT_TRUE(mgr.LoadBytes(table, Int32(count) + Hex("07 00 00 00 FF FF")));
            EXPECT_EQ(RowCount(mgr, table), 0u) << table << " " << count;
            EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << table << " " << count;
        }
    }
}

// A group starts with nothing but its row count; the mission type stands in the rows. A group
// without rows therefore has no type to be filed under, and reading must simply go on to the next
// count.
TEST(TableFormat, MissionGroupWithNoRowsAddsNothing) {
    TableMgr mgr{TableMgr::Empty{}};
    // In order: type 2, text number 2401, level 1, count 10, reward type 0 and reward 5. Type 2 is
    // what files the row under strengthen_make below.
    const std::string row = Int32(2) + Int32(2401) + Int32(1) + Int32(10) + Int32(0) + Int32(5);
    // Three groups are announced, with 0, -4 and 1 rows. Had the -4 been taken as a fault or as a
    // large number, the one real row would be lost.
    ASSERT_TRUE(mgr.LoadBytes("MisstionTable", Int32(3) + Int32(0) + Int32(-4) + Int32(1) + row));
    ASSERT_EQ(mgr.misstionTable.getRecordList().size(), 1u);
    EXPECT_EQ(mgr.misstionTable.getRecordList().at(eMISSTION_TYPE::strengthen_make).size(), 1u);
}

TEST(TableFormat, DuplicateKeyKeepsTheFirstAndLogsTheKeyOnce) {
    // The messages are compared in full, so their wording is part of the test. It differs by
    // source, resource or rows, and TalkTable says "exist index: 7" where the others say "exist
    // key : 7". MisstionTable has no case, as it keeps a list of rows for each type.
    struct Case {
        std::string table;
        Row key;             // the cells that make the key 7
        std::string marker;  // a column that tells the two records apart
        std::string resourceText, rowText;
    } cases[] = {
        {"StringTable",
         {{"index", "7"}},
         "eng_text",
         "StringTable::ReadDataDelegate()[ exist key : 7",
         "StringTable::StringTable()[ exist key : 7"},
        {"ItemTable",
         {{"index", "7"}},
         "nameIdx",
         "ItemTable::ReadDataDelegate()[ exist key : 7",
         "ItemTable::StringTable()[ exist key : 7"},
        {"EventTable",
         {{"index", "7"}},
         "nameIdx",
         "EventTable::ReadDataDelegate()[ exist key : 7",
         "EventTable::StringTable()[ exist key : 7"},
        {"ItemShopTable",
         {{"index", "7"}},
         "itemIdx",
         "ItemShopTable::ReadDataDelegate()[ exist key : 7",
         "ItemShopTable::StringTable()[ exist key : 7"},
        {"CastleTable",
         {{"index", "7"}},
         "nameIdx",
         "CastleTable::ReadDataDelegate()[ exist key : 7",
         "CastleTable::StringTable()[ exist key : 7"},
        {"TalkTable",
         {{"groupIndex", "1"}, {"index", "7"}},
         "destIdx",
         "TalkTable::ReadDataDelegate()[ exist index: 7",
         "TalkTable::TalkTable()[ exist index: 7"},
        {"EtcTable",
         {{"index", "7"}},
         "value",
         "EtcTable::ReadDataDelegate()[ exist key : 7",
         "EtcTable::StringTable()[ exist key : 7"},
    };
    for (const Case& c : cases) {
        Row first = c.key, second = c.key;
        // The two rows share the key and differ only in the marker, so a surviving "1" proves that
        // the first was kept and not overwritten.
        first[c.marker] = "1";
        second[c.marker] = "2";
        const Row a = FullRow(c.table, first), b = FullRow(c.table, second);

        // From sheet rows.
        TableMgr fromRows{TableMgr::Empty{}};
        {
            LogCapture log;
            ASSERT_TRUE(fromRows.Load(c.table, {a, b}));
            // Comparing with a list of one text also checks that nothing else was logged as an
            // error. The capture ends with this block, so the messages of the second load are
            // collected apart.
            EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{c.rowText}) << c.table;
        }
        const Sheet sheet = *fromRows.GetSheet(c.table);
        ASSERT_EQ(sheet.rows.size(), 1u) << c.table;
        EXPECT_EQ(sheet.rows[0].at(c.marker), "1") << c.table;

        // From a resource holding both records, each as a one-record table writes it.
        TableMgr one{TableMgr::Empty{}}, other{TableMgr::Empty{}};
        ASSERT_TRUE(one.Load(c.table, {a}));
        ASSERT_TRUE(other.Load(c.table, {b}));
        // substr(4) cuts off each table's own count of 1, and a single count of 2 goes in front.
        // For EtcTable that makes 4 + 12 + 12 = 28 bytes.
        const std::string twice =
            Int32(2) + WrittenBytes(one, c.table).substr(4) + WrittenBytes(other, c.table).substr(4);
        TableMgr fromBytes{TableMgr::Empty{}};
        LogCapture log;
        // A repeated key is logged but is no reading fault: the load still succeeds, and the bytes
        // of the second record must be consumed all the same.
        ASSERT_TRUE(fromBytes.LoadBytes(c.table, twice));
        EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{c.resourceText}) << c.table;
        const Sheet read = *fromBytes.GetSheet(c.table);
        ASSERT_EQ(read.rows.size(), 1u) << c.table;
        EXPECT_EQ(read.rows[0].at(c.marker), "1") << c.table;
    }
}

// The reader has to stop where the bytes end, whatever the count says. In StringTable the six
// bytes give a number and a text length of 5 with one byte behind it. In MisstionTable the first
// four are a row count of 0x04030201, with two bytes left for the rows.
TEST(TableFormat, HostileCountFailsAtTheEndOfTheBytes) {
    for (const std::string& table : TableMgr::TableNames()) {
        TableMgr mgr{TableMgr::Empty{}};
        LogCapture log;
        EXPECT_FALSE(mgr.LoadBytes(table, Int32(INT32_MAX) + Hex("01 02 03 04 05 06")));
        EXPECT_EQ(RowCount(mgr, table), 0u) << table;
        ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u) << table;
        // Only the start of the message is compared, up to the bracket that opens the reason. One
        // error per table is expected, not one per record that could not be read.
        EXPECT_TRUE(log.Texts(LogLevel::Error)[0].starts_with("FileSystemUtil::ReadResFile() : ]Table/" +
                                                              table + "["))
            << log.Texts(LogLevel::Error)[0];
    }
}

TEST(TableFormat, TruncatedResourceKeepsTheRecordsBeforeTheFault) {
    const std::string one = Int32(5) + Int64(50);
    // Three records are announced. 4 and 5 are whole, while 6 has only two of the eight bytes of
    // its value.
    const std::string bytes = Int32(3) + Int32(4) + Int64(40) + one + Int32(6) + Hex("01 02");
    TableMgr mgr{TableMgr::Empty{}};
    LogCapture log;
    EXPECT_FALSE(mgr.LoadBytes("EtcTable", bytes));
    // The records read before the fault stay, although the load reports failure, and the half-read
    // 6 is not added. A caller that gets false must not take the table for empty.
    ASSERT_EQ(mgr.etcTable.getRecordList().size(), 2u);
    EXPECT_EQ(mgr.etcTable.GetRecord(5)->GetData_long(), 50);
    EXPECT_EQ(
        log.Count(LogLevel::Error, "FileSystemUtil::ReadResFile() : ]Table/EtcTable[unexpected end of data"),
        1u);
}

TEST(TableFormat, ReadResFileRefusesAnEmptyNameAndReportsAMissingResource) {
    TestRun run;
    LogCapture log;
    bool called = false;
    EXPECT_FALSE(DezovurUtil::ReadResFile("", [&](BinaryReader&) { called = true; }));
    EXPECT_TRUE(log.Has(LogLevel::Error, "CFileSystem::ReadResFile()[ _path error length ]"));
    EXPECT_FALSE(DezovurUtil::ReadResFile("Table/NoSuchTable", [&](BinaryReader&) { called = true; }));
    EXPECT_TRUE(log.Has(LogLevel::Error, "ResUtil::LoadRawData()[ null == TextAsset ] : Table/NoSuchTable"));
    // One flag serves both calls: the callback may not run when there is nothing to read, or it
    // would be handed a reader without data.
    EXPECT_FALSE(called);
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
}

TEST(TableFormat, MissingResourceLeavesTheTableEmptyAndLookupsLogged) {
    ScratchDir res("res");  // no tables at all
    AppOptions o;
    o.resDir = res.path().string();
    TestRun run(o);
    // The capture has to start before the first Instance(), because that call loads the tables and
    // logs one error for each of the eight missing resources.
    LogCapture log;
    TableMgr* mgr = TableMgr::Instance();
    EXPECT_EQ(log.Count(LogLevel::Error, "ResUtil::LoadRawData()[ null == TextAsset ] : Table/"), 8u);
    EXPECT_EQ(mgr->itemTable.GetRecord(1), nullptr);
    EXPECT_TRUE(log.Has(LogLevel::Error, "ItemTable::GetRecord()[ not find : 1"));
    // Unlike GetRecord, which returns null, GetText answers with a text that carries the number,
    // so a label always has something to show.
    EXPECT_EQ(mgr->stringTable.GetText(1008), "StringTable::GetText()[ not find  : 1008");
}

TEST(TableFormat, WriteResFileKeepsTheNameInsideItsFolder) {
    ScratchDir out("out");
    // Each name breaks the rule in its own way: empty, climbing out at the start or midway,
    // absolute, a "." part, and a backslash. An absolute name matters because joining it to a path
    // with / drops the folder in front.
    for (const char* name : {"", "../Escape", "Table/../../Escape", "/tmp/Escape", "Table/./X", "a\\b"}) {
        LogCapture log;
        // The target is a folder "res" inside the scratch folder, so a name that climbs one level
        // out would land in the scratch folder itself, where the check after the loop looks for
        // it.
        EXPECT_FALSE(DezovurUtil::WriteResFile(out.path() / "res", name, [](BinaryWriter& w) {
            w.WriteInt32(0);
        })) << name;
        EXPECT_EQ(log.Count(LogLevel::Error, "DezovurUtil::WriteResFile()[ unsafe name ] : "), 1u) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(out.path() / "Escape.bytes"));
    // The name is fine this time and the writer is missing. That must be refused as well, without
    // leaving an empty file.
    EXPECT_FALSE(DezovurUtil::WriteResFile(out.path(), "Table/X", nullptr));
    EXPECT_FALSE(std::filesystem::exists(out.path() / "Table/X.bytes"));
}

TEST(TableFormat, SaveWritesEveryTableBelowTheDataFolderByDefault) {
    TestRun run;
    TableMgr* mgr = TableMgr::Instance();
    // Without an argument, Save writes below "Resources" in the data folder of the current run, so
    // the build's own files are only read here.
    ASSERT_TRUE(mgr->Save());
    const auto folder = run.dataDir() / "Resources/Table";
    size_t files = 0;
    for (const std::string& table : TableMgr::TableNames()) {
        const std::string written = ReadFile(folder / (table + ".bytes"));
        // Read from the build's resources and written back: the same bytes.
        EXPECT_EQ(written, ReadFile(platform::Runtime::DefaultResDir() / ("Table/" + table + ".bytes")))
            << table;
        // Buffers start at 256 bytes and double, so every size is a multiple of 256.
        EXPECT_EQ(written.size() % 256, 0u) << table;
        ++files;
    }
    EXPECT_EQ(files, 8u);
    // Only finished .bytes files may be in the folder, so a file under any other extension fails
    // the test by its path.
    for (auto& e : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(e.path().extension(), ".bytes") << "left behind: " << e.path();
}
