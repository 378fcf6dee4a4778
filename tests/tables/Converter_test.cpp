// The conversion rules from keyed rows and save-file objects into typed fields.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "missions/MisstionTable.h"
#include "platform/Log.h"
#include "tables/Converter.h"
#include "tables/ItemTable.h"

using namespace anvil;
using platform::LogCapture;
using platform::LogLevel;

namespace {

// Sends one text through the row conversion. A start value other than zero lets a test tell a
// field that was zeroed from one that was left alone.
template <class T>
T FromRow(const std::string& text, T start = T{}) {
    T field = start;
    Converter::Convert(field, Row{{"k", text}}, "k");
    return field;
}

}  // namespace

// Surrounding spaces are ignored, and a decimal is taken even when no member has that value, as 7
// and -3 show.
TEST(Converter, EnumerationNamesIgnoreLetterCaseAndDecimalsGiveThatValue) {
    struct Case {
        const char* text;
        eITEM_TYPE expected;
    } cases[] = {
        {"weapon", eITEM_TYPE::weapon},
        {"WEAPON", eITEM_TYPE::weapon},
        {"Use", eITEM_TYPE::use},
        {"aCtIvE", eITEM_TYPE::active},
        {" active ", eITEM_TYPE::active},
        {"2", eITEM_TYPE::active},
        {"1", eITEM_TYPE::use},
        {"7", static_cast<eITEM_TYPE>(7)},
        {"-3", static_cast<eITEM_TYPE>(-3)},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(FromRow(c.text, eITEM_TYPE::use), c.expected) << c.text;
        // A failed conversion also leaves weapon, the zero value, so for the weapon cases only the
        // empty error log proves that the name was recognised.
        EXPECT_TRUE(log.Texts(LogLevel::Error).empty()) << c.text;
    }
    EXPECT_EQ(FromRow<eMISSTION_TYPE>("STRRATEUPITEM_REWARD"), eMISSTION_TYPE::strRateUpItem_reward);
}

// Each field starts at a non-zero value, so a zero afterwards was written by the failed
// conversion. The numeric limits are passed by exactly one: 2147483648 is INT32_MAX + 1, and
// 9223372036854775808 is INT64_MAX + 1. The lambdas hide the differing field types behind one
// signature.
TEST(Converter, TextThatDoesNotConvertZeroesTheFieldAndLogsTheCatchText) {
    struct Case {
        std::function<bool()> convertsToZero;
        const char* line;
    } cases[] = {
        {[] { return FromRow<int32_t>("abc", 9) == 0; },
         "Converter::Convert() catch : System.Int32> - [k] : abc"},
        {[] { return FromRow<int32_t>("2147483648", 9) == 0; },
         "Converter::Convert() catch : System.Int32> - [k] : 2147483648"},
        {[] { return FromRow<int64_t>("9223372036854775808", 9) == 0; },
         "Converter::Convert() catch : System.Int64> - [k] : 9223372036854775808"},
        {[] { return FromRow<int64_t>("", 9) == 0; }, "Converter::Convert() catch : System.Int64> - [k] : "},
        {[] { return FromRow<eITEM_TYPE>("sword", eITEM_TYPE::use) == eITEM_TYPE::weapon; },
         "Converter::Convert() catch : eITEM_TYPE> - [k] : sword"},
        {[] { return FromRow<bool>("yes", true) == false; },
         "Converter::Convert() catch : System.Boolean> - [k] : yes"},
    };
    for (const Case& c : cases) {
        // The capture has to exist before convertsToZero is called, since the conversion happens
        // inside that call. Comparing the whole list also checks that exactly one error was
        // logged.
        LogCapture log;
        EXPECT_TRUE(c.convertsToZero()) << c.line;
        EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{c.line});
    }
}

// A message quotes at most 80 characters of an outside text, never half a character.
TEST(Converter, MessagesQuoteAtMostEightyCharactersOfAText) {
    // The UTF-8 bytes of U+2026, a single character that is added after the 80 quoted ones.
    const std::string ellipsis = "\xE2\x80\xA6";
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // Cut shortens and leaves every character raw; Printable also adds quotes, escapes as \xNN and
    // puts the ellipsis after the closing quote. Exactly 80 characters pass whole, and the 81st
    // brings the ellipsis. In the case with 79 letters the four-byte clef is character 80, so it
    // is kept whole and the b is dropped.
    struct Case {
        std::string text, cut, printable;
    } cases[] = {
        {"", "", "\"\""},
        {std::string(80, 'a'), std::string(80, 'a'), "\"" + std::string(80, 'a') + "\""},
        {std::string(81, 'a'), std::string(80, 'a') + ellipsis,
         "\"" + std::string(80, 'a') + "\"" + ellipsis},
        // Three bytes a character: 80 of them, not 80 bytes.
        {times("무", 81), times("무", 80) + ellipsis, "\"" + times("무", 80) + "\"" + ellipsis},
        {std::string(79, 'a') + "𝄞b", std::string(79, 'a') + "𝄞" + ellipsis,
         "\"" + std::string(79, 'a') + "𝄞\"" + ellipsis},
        // Quotes, backslashes and control characters are escaped; a stray byte is U+FFFD.
        {"a\"b\\c\nd\xFF", "a\"b\\c\nd\xFF", "\"a\\x22b\\x5Cc\\x0Ad\xEF\xBF\xBD\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convert::Cut(c.text), c.cut) << c.text;
        EXPECT_EQ(convert::Printable(c.text), c.printable) << c.text;
    }
    LogCapture log;
    int32_t field = 9;
    // The same limit seen through a real conversion: of 300 characters the log line quotes 80.
    Converter::Convert(field, Row{{"k", std::string(300, 'x')}}, "k");
    EXPECT_EQ(log.Texts(LogLevel::Error),
              std::vector<std::string>{
                  "Converter::Convert() catch : System.Int32> - [k] : " + std::string(80, 'x') + ellipsis});
}

TEST(Converter, SixtyFourBitLimitsConvertExactly) {
    EXPECT_EQ(FromRow<int64_t>("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(FromRow<int64_t>("-9223372036854775808"), INT64_MIN);
    // 4294967301 is 2^32 + 5, so a detour through 32 bits would give 5. A plus sign and
    // surrounding spaces are accepted.
    EXPECT_EQ(FromRow<int64_t>("  +4294967301 "), 4294967301LL);
    EXPECT_EQ(FromRow<int32_t>("-2147483648"), INT32_MIN);
}

TEST(Converter, BooleansAndTexts) {
    EXPECT_TRUE(FromRow<bool>(" TRUE "));
    // Starts at true, so the result shows that false was really written.
    EXPECT_FALSE(FromRow<bool>("false", true));
    // Texts keep their outer spaces, unlike numbers, booleans and enumeration names.
    EXPECT_EQ(FromRow<std::string>("  kept as it is, \"quotes\" too "), "  kept as it is, \"quotes\" too ");
}

// A missing key differs from a bad value in a row: the field keeps its 41 instead of becoming 0.
// The message names numbers by their System type and enumerations by their own name.
TEST(Converter, MissingKeyLeavesTheFieldAndLogsTheTypeAndKey) {
    LogCapture log;
    int32_t n = 41;
    Converter::Convert(n, Row{{"other", "1"}}, "count");
    EXPECT_EQ(n, 41);
    eMISSTION_REWARD r = eMISSTION_REWARD::item;
    Converter::Convert(r, Row{}, "rewardType");
    EXPECT_EQ(r, eMISSTION_REWARD::item);
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{"Converter::Convert()<System.Int32>  [not find] : count",
                                        "Converter::Convert()<eMISSTION_REWARD>  [not find] : rewardType"}));
}

// In a save file a present value that does not convert is damage: the file is unreadable (the
// load takes the backup), the field keeps what it held. Only a missing key is a logged default.
TEST(Converter, SaveObjectsTakeConvertingTextsOnly) {
    // The values in a save object are texts, so even the JSON number 12 is refused although it
    // would fit the field, and so is null.
    const JsonObject obj = {{"n", "12"},       {"nothing", nullptr}, {"number", 12},
                            {"letters", "x9"}, {"empty", ""},        {"wide", "2147483648"},
                            {"flag", "maybe"}, {"kind", "sword2"},   {"name", ""}};
    int32_t n = 0;
    Converter::Convert(n, obj, "n");
    EXPECT_EQ(n, 12);
    for (const char* key : {"nothing", "number", "letters", "empty", "wide"}) {
        LogCapture log;
        EXPECT_THROW(Converter::Convert(n, obj, key), ConvertError) << key;
        // The 12 read before the loop must survive each failure, whereas a bad text in a row would
        // have zeroed it.
        EXPECT_EQ(n, 12) << key;
        EXPECT_TRUE(log.Lines().empty()) << key;  // the load names the file once
    }
    bool flag = true;
    EXPECT_THROW(Converter::Convert(flag, obj, "flag"), ConvertError);
    eUSE kind = eUSE::shield;
    EXPECT_THROW(Converter::Convert(kind, obj, "kind"), ConvertError);
    std::string name = "kept";
    Converter::Convert(name, obj, "name");  // an empty text is a text
    EXPECT_EQ(name, "");
    // Only the wording is checked here; the loop above has already shown that this key throws.
    try {
        Converter::Convert(n, obj, "letters");
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), R"(member "letters" is not a System.Int32 ("x9"))");
    }
    LogCapture log;
    // A missing key does not throw: it is logged and the field stays as it was.
    Converter::Convert(n, obj, "missing");
    EXPECT_EQ(n, 12);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Converter::Convert()<System.Int32>  [not find] : missing"));
}

// Value returns its result instead of filling a field, so a missing key has no earlier value to
// keep and gives 0. A key that is present but null or unreadable still throws.
TEST(Converter, ValueTwinReturnsZeroForAMissingKeyOnly) {
    const JsonObject obj = {{"gold", "9223372036854775807"}, {"bad", "x"}, {"nothing", nullptr}};
    LogCapture log;
    EXPECT_EQ(Converter::Value<int64_t>(obj, "gold"), INT64_MAX);
    EXPECT_EQ(Converter::Value<int64_t>(obj, "missing"), 0);
    EXPECT_THROW(Converter::Value<int64_t>(obj, "nothing"), ConvertError);
    EXPECT_THROW(Converter::Value<int64_t>(obj, "bad"), ConvertError);
    // Only the missing key appears, under the InfoManagement prefix; the two throwing calls log
    // nothing.
    EXPECT_EQ(log.Texts(LogLevel::Error),
              (std::vector<std::string>{"InfoManagement::Convert()<System.Int64>  [not find] : missing"}));
}

TEST(Converter, SheetTextConvertsBackToTheSameValue) {
    EXPECT_EQ(convert::ToText(eUSE::rate_up), "rate_up");
    EXPECT_EQ(convert::ToText(static_cast<eUSE>(9)), "9");  // no member: its number
    EXPECT_EQ(convert::ToText(true), "True");
    EXPECT_EQ(convert::ToText(INT64_MIN), "-9223372036854775808");
    // The number written for a value without a name is read back as a decimal, so such a value
    // survives the round trip too.
    EXPECT_EQ(FromRow<eUSE>(convert::ToText(static_cast<eUSE>(9))), static_cast<eUSE>(9));
    EXPECT_EQ(FromRow<bool>(convert::ToText(true)), true);
}
