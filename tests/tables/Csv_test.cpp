// Reading and writing sheets as RFC 4180 text.
#include <gtest/gtest.h>

#include "tables/Csv.h"

using namespace anvil;
using Records = std::vector<std::vector<std::string>>;

TEST(Csv, ReadsTheFieldsOfEveryRecord) {
    struct Case {
        const char* name;
        std::string text;
        Records records;
        std::vector<int> lines;
    } cases[] = {
        {"plain", "a,b\n1,2\n3,4\n", {{"1", "2"}, {"3", "4"}}, {2, 3}},
        {"no final line end", "a,b\n1,2", {{"1", "2"}}, {2}},
        {"CRLF", "a,b\r\n1,2\r\n", {{"1", "2"}}, {2}},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "a,b\n1,2\n",
         {{"1", "2"}},
         {2}},
        {"empty fields", "a,b,c\n,,\n1,,\n", {{"", "", ""}, {"1", "", ""}}, {2, 3}},
        {"last field empty at the end", "a,b\n1,", {{"1", ""}}, {2}},
        {"quoted comma", "a,b\n\"x, y\",2\n", {{"x, y", "2"}}, {2}},
        {"doubled quotes", "a,b\n\"say \"\"hi\"\"\",\"\"\"\"\n", {{"say \"hi\"", "\""}}, {2}},
        {"line breaks inside quotes",
         "a,b\n\"one\ntwo\",\"x\r\ny\"\n3,4\n",
         {{"one\ntwo", "x\r\ny"}, {"3", "4"}},
         {2, 5}},
        {"blank lines skipped", "a,b\n\n1,2\r\n\r\n3,4\n\n", {{"1", "2"}, {"3", "4"}}, {3, 5}},
        {"spaces kept", "a,b\n 1 , two \n", {{" 1 ", " two "}}, {2}},
        {"UTF-8", "a,b\n무기,武器\n", {{"무기", "武器"}}, {2}},
        {"header only", "a,b\n", {}, {}},
    };
    for (const Case& c : cases) {
        csv::Document doc;
        csv::Error error;
        ASSERT_TRUE(csv::Parse(c.text, doc, error)) << c.name << ": " << error.line << " " << error.reason;
        // The header must be as wide as the first record. "header only" has no record to measure,
        // so its width of 2 is given here.
        EXPECT_EQ(doc.header.size(), c.records.empty() ? 2 : c.records[0].size()) << c.name;
        // With the byte-order mark left in, the first name would be the mark followed by "a", and
        // this would fail.
        EXPECT_EQ(doc.header[0], "a") << c.name;
        EXPECT_EQ(doc.records, c.records) << c.name;
        EXPECT_EQ(doc.lines, c.lines) << c.name;
    }
}

TEST(Csv, MalformedTextGivesTheLineAndReason) {
    struct Case {
        std::string text;
        int line;
        const char* reason;
    } cases[] = {
        {"", 1, "no header row"},
        {"\n\n", 1, "no header row"},
        {"a,b\n1,2\n\"open,3\n4,5\n", 3, "quoted field never closed"},
        {"a,b\n1,x\"y\n", 2, "quote inside an unquoted field (quote the whole field)"},
        {"a,b\n\"x\"y,2\n", 2, "text after the closing quote of a field"},
        {"a,b\n1,2\n\"multi\nline\",2,3\n", 3, "3 fields where the header has 2"},
        {"a,b\n1\n", 2, "1 fields where the header has 2"},
        {"a,b\n1,\xFF\n", 2, "invalid UTF-8"},
        {"a,b\n1,2\r3,4\n", 2, "carriage return without a line feed outside quotes"},
        {"a,,b\n", 1, "column 2 has no name"},
        {"a,b,a\n", 1, "column \"a\" appears twice"},
    };
    for (const Case& c : cases) {
        csv::Document doc;
        csv::Error error;
        EXPECT_FALSE(csv::Parse(c.text, doc, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_EQ(error.reason, c.reason) << c.text;
    }
}

// Sends every kind of field that needs quoting through Write and back through Parse and ToRows:
// commas, quotes and both kinds of line break, along with outer spaces and an empty cell that must
// survive.
TEST(Csv, WrittenSheetReadsBackToTheSameRows) {
    const std::vector<std::string> columns = {"index", "text", "more"};
    const std::vector<Row> rows = {
        {{"index", "1"}, {"text", "plain"}, {"more", ""}},
        {{"index", "2"}, {"text", "comma, inside"}, {"more", "\"quoted\""}},
        {{"index", "3"}, {"text", "two\nlines"}, {"more", "cr\r\nlf"}},
        {{"index", "4"}, {"text", "  spaces  "}, {"more", "무기,武器"}},
    };
    const std::string text = csv::Write(columns, rows);
    // The cut keeps the line feed, so this also shows that the header ends in "\n" alone, without
    // a carriage return.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "index,text,more\n");
    csv::Document doc;
    csv::Error error;
    ASSERT_TRUE(csv::Parse(text, doc, error)) << error.line << " " << error.reason;
    EXPECT_EQ(doc.header, columns);
    EXPECT_EQ(csv::ToRows(doc), rows);
}

TEST(Csv, FieldsThatReadingWouldSkipAreQuoted) {
    struct Case {
        std::vector<std::string> columns;
        std::vector<Row> rows;
        std::string text;
    } cases[] = {
        // A lone empty field would be a blank line.
        {{"name"}, {{{"name", ""}}, {{"name", "x"}}}, "name\n\"\"\nx\n"},
        // A mark at the very start would be taken for the byte-order mark.
        {{"\xEF\xBB\xBFid", "b"}, {}, "\"\xEF\xBB\xBFid\",b\n"},
    };
    for (const Case& c : cases) {
        const std::string text = csv::Write(c.columns, c.rows);
        // The exact text also shows that fields needing no quotes, such as x and b, are written
        // bare.
        EXPECT_EQ(text, c.text);
        csv::Document doc;
        csv::Error error;
        ASSERT_TRUE(csv::Parse(text, doc, error)) << error.reason;
        EXPECT_EQ(doc.header, c.columns);
        // Unquoted, the empty name would leave a blank line, which Parse skips, and one row would
        // come back instead of two.
        EXPECT_EQ(csv::ToRows(doc), c.rows);
    }
}
