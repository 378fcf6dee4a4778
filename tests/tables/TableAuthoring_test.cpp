// The authoring path: sheets into table files and table files back into sheets.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <climits>
#include <cstdio>
#include <sstream>

#include "game/TableAuthoring.h"
#include "game/TableMgr.h"
#include "platform/Runtime.h"
#include "support/TableBytes.h"

using namespace anvil;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Dumps every table file of `tables` into a sheet folder, builds that folder, and expects the
// same bytes back for each.
void ExpectDumpBuildsTheSameBytes(const fs::path& tables) {
    // The dumped sheets and the rebuilt files get separate folders, so neither step can pick up
    // the other's output.
    ScratchDir sheets("sheets"), out("out");
    for (const std::string& t : TableMgr::TableNames()) {
        std::ostringstream csvText, err;
        ASSERT_TRUE(authoring::DumpTable(tables / (t + ".bytes"), t, csvText, err)) << t << ": " << err.str();
        // Success alone is not enough: DumpTable also returns true when it notes that the sheet
        // can't build back, and that note lands in err.
        EXPECT_EQ(err.str(), "") << t;
        sheets.Write(t + ".csv", csvText.str());
    }
    // Starting from an empty manager means that whatever Save writes came from the sheets.
    TableMgr mgr{TableMgr::Empty{}};
    std::ostringstream err;
    ASSERT_TRUE(authoring::BuildSheets(mgr, sheets.path(), err)) << err.str();
    EXPECT_EQ(err.str(), "");
    ASSERT_TRUE(mgr.Save(out.path()));
    for (const std::string& t : TableMgr::TableNames()) {
        const std::string before = ReadFile(tables / (t + ".bytes"));
        // Two empty strings would compare equal, so an empty source is ruled out before the bytes
        // are compared.
        EXPECT_FALSE(before.empty()) << t;
        EXPECT_EQ(ReadFile(out.path() / ("Table/" + t + ".bytes")), before) << t;
    }
}

// The exit code of one tabletool run, or -1 if it could not be started or did not exit normally,
// with its standard output and error output merged into one text.
struct Tool {
    int status;
    std::string output;
};

// The tool is looked for beside the program named by ANVIL_EXE. The command goes through a shell,
// which is what joins the error output to the pipe.
Tool RunTabletool(const std::string& args) {
    const fs::path exe = fs::path(ANVIL_EXE).parent_path() / "tabletool";
    FILE* p = ::popen((exe.string() + " " + args + " 2>&1").c_str(), "r");
    Tool t{-1, ""};
    if (!p) return t;
    char buf[4096];
    // Reads until the pipe is at its end, before pclose waits for the tool; a tool blocked on a
    // full pipe would otherwise never finish. The length n is passed because fread puts no
    // terminator in the buffer.
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) t.output.append(buf, n);
    const int raw = ::pclose(p);
    // pclose gives a wait status, not an exit code, so the code has to be taken out. A tool ended
    // by a signal has none and gives -1.
    t.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return t;
}

}  // namespace

TEST(TableAuthoring, DumpOfTheBuildsTablesBuildsBackIntoTheSameBytes) {
    ExpectDumpBuildsTheSameBytes(platform::Runtime::DefaultResDir() / "Table");
}

// The rows gather what a text sheet can easily lose: the limits of 64-bit numbers, negative keys,
// quotes, commas and line breaks in texts, outer spaces, types given both by name and as bare
// numbers such as 7 and 9, and keys out of ascending order.
TEST(TableAuthoring, DumpOfAwkwardTablesBuildsBackIntoTheSameBytes) {
    const std::map<std::string, std::vector<Row>> awkward = {
        {"StringTable",
         {{{"index", "-5"}, {"kor_text", ""}, {"jap_text", " spaced "}, {"eng_text", "comma, \"quote\""}},
          {{"index", "2147483647"},
           {"kor_text", "두 줄\n텍스트"},
           {"jap_text", "改行\r\nあり"},
           {"eng_text", "{0}"}}}},
        {"ItemTable",
         {FullRow("ItemTable", {{"index", "1"},
                                {"type", "use"},
                                {"subType", "9"},
                                {"buy_type", "5"},
                                {"buyCost", "-9223372036854775808"},
                                {"path", "a,b"}}),
          FullRow("ItemTable", {{"index", "2"}, {"type", "7"}, {"subType", "rate_up"}}),
          FullRow("ItemTable",
                  {{"index", "3"}, {"type", "active"}, {"subType", "auto_attack"}, {"icon", "\""}})}},
        {"EventTable",
         {FullRow("EventTable",
                  {{"index", "1"}, {"needCost", "9223372036854775807"}, {"rewardCost_type", "3"}})}},
        {"ItemShopTable", {FullRow("ItemShopTable", {{"index", "-1"}, {"itemIdx", "-2"}})}},
        {"CastleTable",
         {FullRow("CastleTable", {{"index", "4"}, {"icon", "x\ny"}, {"needGold_level", "-7"}})}},
        {"MisstionTable",
         {FullRow("MisstionTable", {{"type", "9"}, {"level", "2"}}),
          FullRow("MisstionTable", {{"type", "shiled_buy"}, {"level", "2"}, {"rewardType", "item"}}),
          FullRow("MisstionTable", {{"type", "shiled_buy"}, {"level", "1"}, {"rewardType", "4"}})}},
        {"TalkTable",
         {FullRow("TalkTable",
                  {{"groupIndex", "3"}, {"index", "1"}, {"aniName", "a,\"b\"\n"}, {"aniLoop", "True"}}),
          FullRow("TalkTable", {{"groupIndex", "-3"}, {"index", "9"}})}},
        {"EtcTable",
         {{{"index", "1"}, {"value", "-9223372036854775808"}},
          {{"index", "2"}, {"value", "9223372036854775807"}}}},
    };
    TableMgr mgr{TableMgr::Empty{}};
    // All eight tables get rows, so the round trip below compares no table that is merely empty.
    for (const auto& [table, rows] : awkward) ASSERT_TRUE(mgr.Load(table, rows)) << table;
    ScratchDir written("awkward");
    ASSERT_TRUE(mgr.Save(written.path()));
    // Save makes a Table folder below the path it is given, while the helper expects that inner
    // folder itself.
    ExpectDumpBuildsTheSameBytes(written.path() / "Table");
}

TEST(TableAuthoring, FaultySheetStopsTheBuildWithItsFileAndLine) {
    struct Case {
        std::map<std::string, std::string> files;
        std::string file;     // the sheet named in the message
        std::string message;  // after "<file>"
    } cases[] = {
        {{{"EtcTable.csv", "index,value\n1,2\n\"3,4\n"}}, "EtcTable.csv", ":3: quoted field never closed"},
        {{{"EtcTable.csv", "index\n1\n"}}, "EtcTable.csv", ":1: missing column \"value\" of EtcTable"},
        {{{"EtcTable.csv", "index,value\n1,2\n2,lots\n"}},
         "EtcTable.csv",
         ":3: Converter::Convert() catch : System.Int64> - [value] : lots"},
        {{{"EtcTable.csv", "index,value,note\n1,2,\"two\nlines\"\n2,,\n"}},
         "EtcTable.csv",
         ":4: Converter::Convert() catch : System.Int64> - [value] : "},
        {{{"EtcTable.csv", "index,value\n1,2\n\n1,3\n"}},
         "EtcTable.csv",
         ":4: EtcTable: repeated key 1 (the first row with it is kept)"},
        {{{"TalkTable.csv", "groupIndex,index,destIdx,aniName,aniLoop\n1,1,5,,False\n1,1,6,,yes\n"}},
         "TalkTable.csv",
         ":3: Converter::Convert() catch : System.Boolean> - [aniLoop] : yes"},
        {{{"StringTable.csv", "index,kor_text,jap_text,eng_text\n1,a,b,c\nx,a,b,c\n"}},
         "StringTable.csv",
         ":3: TableMgr::Load()[ StringTable not built ] : index is not a 32-bit number: \"x\""},
        {{{"EtcTable.csv", "index,value\n"}, {"etctable.csv", "index,value\n"}},
         "etctable.csv",
         ": a second sheet for EtcTable"},
    };
    for (const Case& c : cases) {
        ScratchDir sheets("sheets");
        // The last case relies on a file system that tells EtcTable.csv from etctable.csv;
        // elsewhere the second write would replace the first.
        for (const auto& [name, text] : c.files) sheets.Write(name, text);
        TableMgr mgr{TableMgr::Empty{}};
        std::ostringstream err;
        EXPECT_FALSE(authoring::BuildSheets(mgr, sheets.path(), err));
        const std::string expected = (sheets.path() / c.file).string() + c.message;
        // Only containment is checked, because these folders lack the sheets of most tables and
        // the build may report that as well.
        EXPECT_NE(err.str().find(expected), std::string::npos)
            << "want: " << expected << "\ngot: " << err.str();
    }
}

TEST(TableAuthoring, SheetNamesIgnoreLetterCaseAndOtherSheetsAreSkipped) {
    ScratchDir sheets("sheets");
    sheets.Write("ETCTABLE.csv", "index,value\n21,7\n");
    sheets.Write("StrengthenTable.csv", "grade,rate\n1,100\n");
    sheets.Write("notes.txt", "not a sheet");
    TableMgr mgr{TableMgr::Empty{}};
    std::ostringstream err;
    // Every other sheet is missing: built as far as it goes, then refused.
    EXPECT_FALSE(authoring::BuildSheets(mgr, sheets.path(), err));
    // The rows are in the manager although BuildSheets returned false, so its result has to be
    // checked before anything is saved.
    EXPECT_EQ(mgr.etcTable.GetLong(21), 7);
    EXPECT_NE(err.str().find("StrengthenTable.csv: not a table sheet"), std::string::npos) << err.str();
    // The line feed belongs to the expected text, which shows that nothing follows the sheet's
    // name.
    EXPECT_NE(err.str().find("no sheet StringTable.csv\n"), std::string::npos) << err.str();
}

TEST(TableAuthoring, DumpRefusesAnUnknownTableAndUnreadableBytes) {
    ScratchDir dir("dump");
    // The count promises two records, but the second ends after its key 22, without the eight
    // bytes of its value.
    const fs::path cut = dir.Write("Cut.bytes", Int32(2) + Int32(21) + Int64(1000) + Int32(22));
    std::ostringstream out, err;
    EXPECT_FALSE(authoring::DumpTable(cut, "StrengthenTable", out, err));
    EXPECT_NE(err.str().find("unknown table \"StrengthenTable\""), std::string::npos);
    // The table name is accepted in any letter case and is reported in its proper spelling, as the
    // message shows.
    EXPECT_FALSE(authoring::DumpTable(cut, "etctable", out, err));
    EXPECT_NE(err.str().find("FileSystemUtil::ReadResFile() : ]Table/EtcTable[unexpected end of data"),
              std::string::npos)
        << err.str();
    // The first record, 21 with 1000, could be read, yet nothing of it reaches the output: a
    // failed dump leaves no partial sheet.
    EXPECT_EQ(out.str(), "");
}

TEST(TableAuthoring, DumpSaysWhenTheSheetCannotHoldTheFile) {
    // An item of type 7 with sub-type 3: built from a sheet, its sub-type would be 0.
    const std::string item = Int32(1) + Int32(0) + Int32(0) + Int32(7) + Int32(3) + Text("") + Text("") +
                             Int32(0) + Int64(0) + Int32(0) + Int32(0);
    ScratchDir dir("dump");
    const fs::path file = dir.Write("ItemTable.bytes", Int32(1) + item);
    std::ostringstream out, err;
    // The dump counts as a success, because the sheet shows what the file holds: 7 and 3 stay as
    // numbers, and the buy type 0 is written as gold. Only the note tells the caller that a build
    // would give other bytes.
    EXPECT_TRUE(authoring::DumpTable(file, "ItemTable", out, err));
    EXPECT_NE(out.str().find("\n1,0,0,7,3,,,gold,0,0,0\n"), std::string::npos) << out.str();
    EXPECT_EQ(err.str(), file.string() + ": note: this dump does not build back into the same table\n");
}

// The sheets of every table but the tunables, each with its columns and no rows: a build needs
// every sheet, and a sheet without rows is an empty table on purpose.
void WriteEmptySheets(ScratchDir& sheets) {
    for (const std::string& t : TableMgr::TableNames()) {
        // Left out because the tests that use this write an EtcTable sheet of their own.
        if (t == "EtcTable") continue;
        std::string header;
        // The comma goes in front of each name but the first, so the header doesn't end in an
        // empty column name, which Parse refuses.
        for (const std::string& c : *TableMgr::Columns(t)) header += (header.empty() ? "" : ",") + c;
        sheets.Write(t + ".csv", header + "\n");
    }
}

TEST(TableAuthoring, TabletoolBuildsAndDumps) {
    ScratchDir sheets("sheets"), out("out");
    WriteEmptySheets(sheets);
    sheets.Write("EtcTable.csv", "index,value\n21,1000\n");
    const Tool build = RunTabletool("build " + sheets.path().string() + " " + out.path().string());
    EXPECT_EQ(build.status, 0) << build.output;
    // Little-endian 32-bit count 1, key 0x15 = 21, then the 64-bit value 0x3E8 = 1000. The cut at
    // 16 leaves out the zero tail that follows.
    EXPECT_EQ(ReadFile(out.path() / "Table/EtcTable.bytes").substr(0, 16),
              Hex("01 00 00 00 15 00 00 00 E8 03 00 00 00 00 00 00"));

    const Tool dump =
        RunTabletool("dump " + (out.path() / "Table/EtcTable.bytes").string() + " --table EtcTable");
    EXPECT_EQ(dump.status, 0) << dump.output;
    // Error output is merged in, so an exact match also proves that the tool printed no notes.
    EXPECT_EQ(dump.output, "index,value\n21,1000\n");

    // Replaces the good sheet by one with an unclosed quote, to show that the tool passes on the
    // file and line and exits with 1.
    sheets.Write("EtcTable.csv", "index,value\n21,\"1000\n");
    const Tool bad = RunTabletool("build " + sheets.path().string() + " " + out.path().string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("EtcTable.csv:2: quoted field never closed"), std::string::npos) << bad.output;
}

TEST(TableAuthoring, TabletoolWithoutAnOutputFolderWritesBelowTheDataFolder) {
    ScratchDir sheets("sheets"), data("data");
    WriteEmptySheets(sheets);
    sheets.Write("EtcTable.csv", "index,value\n21,1000\n");
    const Tool build =
        RunTabletool("build " + sheets.path().string() + " --data-dir " + data.path().string());
    EXPECT_EQ(build.status, 0) << build.output;
    // One record takes 4 + 12 = 16 bytes, which the writer fills up to 256.
    EXPECT_EQ(ReadFile(data.path() / "Resources/Table/EtcTable.bytes").size(), 256u);
}
