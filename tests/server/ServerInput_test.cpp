// The server's readers of client text and its small helpers, without a server.
#include <gtest/gtest.h>

#include "HtmlPage.h"
#include "Input.h"
#include "RateLimiter.h"
#include "Store.h"

namespace server_test {
namespace {

using namespace anvil::server;

TEST(ServerInput, Utf8LengthCountsCodePointsAndRefusesMalformedText) {
    const std::vector<std::pair<std::string, std::optional<std::size_t>>> cases = {
        {"", 0},
        {"Smith0001", 9},
        {"대장장이", 4},
        {"鍛冶屋さん", 5},
        {"\xF0\x9F\x94\xA8", 1},  // U+1F528, four bytes
        {"\xC3\xA9", 1},
        {"\xFF", std::nullopt},
        {"\xC0\xAF", std::nullopt},          // overlong '/'
        {"\xE0\x80\xAF", std::nullopt},      // overlong, three bytes
        {"\xF0\x80\x80\xAF", std::nullopt},  // overlong, four bytes
        {"\xED\xA0\x80", std::nullopt},      // a surrogate
        {"\xF4\x90\x80\x80", std::nullopt},  // above U+10FFFF
        {"\xE3\x81", std::nullopt},          // cut short
        {"a\x80", std::nullopt},             // a lone continuation byte
    };
    for (const auto& [text, length] : cases) EXPECT_EQ(Utf8Length(text), length) << text;
}

TEST(ServerInput, ControlCharactersAreTheC0AndC1Ranges) {
    for (std::string text : {std::string("a\tb"), std::string(1, '\0'), std::string("\x7F"),
                             std::string("x\xC2\x80"), std::string("\xC2\x9F")})
        EXPECT_TRUE(HasControlCharacter(text)) << text;
    for (std::string text : {"Smith 0001", "\xC2\xA0", "대장장이", "\xC3\x80"})
        EXPECT_FALSE(HasControlCharacter(text)) << text;
}

TEST(ServerInput, NicknamesAreComposedAndThoseThatHideOrImpersonateAreRefused) {
    const std::vector<std::pair<std::string, std::string>> composed = {
        {"Smith0001", "Smith0001"},
        {"Cafe\xCC\x81", "Caf\xC3\xA9"},               // e + U+0301 -> U+00E9
        {"\xE1\x84\x80\xE1\x85\xA1", "\xEA\xB0\x80"},  // Hangul jamo -> one syllable
        {"\xEB\x8C\x80\xEC\x9E\xA5", "\xEB\x8C\x80\xEC\x9E\xA5"},
        {"a b", "a b"},
        {"Vi\xE1\xBB\x87t", "Vi\xE1\xBB\x87t"},
        {"\xD0\x9A\xD1\x83\xD0\xB7\xD0\xBD\xD0\xB5\xD1\x86 7",
         "\xD0\x9A\xD1\x83\xD0\xB7\xD0\xBD\xD0\xB5\xD1\x86 7"},              // Cyrillic alone
        {"Smith\xEB\x8C\x80\xEC\x9E\xA5", "Smith\xEB\x8C\x80\xEC\x9E\xA5"},  // Latin beside Hangul
        {"\xCE\xA3\xCE\xB9\xCE\xB4", "\xCE\xA3\xCE\xB9\xCE\xB4"},            // Greek alone
    };
    for (const auto& [given, stored] : composed) {
        std::string name = given;
        EXPECT_FALSE(NormaliseNickName(name)) << given;
        EXPECT_EQ(name, stored) << given;
    }
    for (std::string bad :
         {std::string("Smith0001\xE2\x80\x8B"),  // zero-width space
          std::string("\xE2\x80\x8FSmith"),      // right-to-left mark
          std::string("a\xE2\x80\xAE"
                      "cba"),            // right-to-left override
          std::string("\xEF\xBB\xBFx"),  // byte order mark
          std::string("a\xC2\xAD"
                      "b"),  // soft hyphen
          std::string("a\xE2\x80\xA8"
                      "b"),  // line separator
          std::string("a\xE2\x80\xA9"
                      "b"),  // paragraph separator
          std::string("   "),
          std::string("\xE3\x80\x80"),
          std::string("\xE3\x85\xA4"),
          std::string("\xCC\x81\xCC\x82"),                                // only marks
          "a" + std::string("\xCC\x81\xCC\x82\xCC\x83\xCC\x84\xCC\x85"),  // four left stacked
          std::string("\xEE\x80\x80"),                                    // private use
          std::string("\xF3\xA0\x80\x81"),                                // tag character
          std::string("\xD0\x85mith0001"),                                // Cyrillic DZE for the S
          std::string("Sm\xCE\xB9th0001"),                                // Greek iota for the i
          std::string("\xD0\x90\xCE\x92"),                                // Cyrillic A beside Greek B
          std::string(""),
          std::string("a\tb"),
          std::string("\xC0\xAF")}) {
        std::string name = bad;
        EXPECT_EQ(NormaliseNickName(name).status, 400) << bad;
        EXPECT_EQ(name, bad);
    }
}

TEST(ServerInput, FormsDecodeEscapesAndRefuseBadOnesAndRepeats) {
    auto form = ParseForm("UserID=a%20b+c&Pass=%E2%9C%93&&NickName=&Flag");
    ASSERT_TRUE(form);
    EXPECT_EQ((*form)["UserID"], "a b c");
    EXPECT_EQ((*form)["Pass"], "\xE2\x9C\x93");
    EXPECT_EQ((*form)["NickName"], "");
    EXPECT_EQ((*form)["Flag"], "");
    for (const char* bad : {"a=%", "a=%4", "a=%zz", "a=1&a=2", "%G0=1"}) EXPECT_FALSE(ParseForm(bad)) << bad;
}

TEST(ServerInput, TheBearerIsAUserKeyOfThirtyTwoHexDigits) {
    std::string token;
    EXPECT_FALSE(ReadBearer("Bearer 0123456789abcdef0123456789abcdef", token));
    EXPECT_EQ(token, "0123456789abcdef0123456789abcdef");
    for (const char* bad :
         {"", "Bearer", "Bearer ", "bearer 0123456789abcdef0123456789abcdef",
          "Bearer 0123456789ABCDEF0123456789ABCDEF", "Bearer 0123456789abcdef0123456789abcde",
          "Bearer 0123456789abcdef0123456789abcdef0", "Basic 0123456789abcdef0123456789abcdef"}) {
        Refusal r = ReadBearer(bad, token);
        EXPECT_EQ(r.status, 401) << bad;
    }
}

TEST(ServerInput, ABucketAllowsItsBurstThenRefillsAtItsRate) {
    RateLimiter limiter(2, 3);
    auto t0 = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
    int retry = 0;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Take("10.0.0.1", t0, retry)) << i;
    EXPECT_FALSE(limiter.Take("10.0.0.1", t0, retry));
    EXPECT_EQ(retry, 1);
    // Another address has a bucket of its own.
    EXPECT_TRUE(limiter.Take("10.0.0.2", t0, retry));
    // Half a second gives one token back at 2 per second, not more.
    EXPECT_TRUE(limiter.Take("10.0.0.1", t0 + std::chrono::milliseconds(500), retry));
    EXPECT_FALSE(limiter.Take("10.0.0.1", t0 + std::chrono::milliseconds(500), retry));
    // A long pause refills only up to the burst.
    auto later = t0 + std::chrono::minutes(5);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Take("10.0.0.1", later, retry)) << i;
    EXPECT_FALSE(limiter.Take("10.0.0.1", later, retry));
    // Buckets that have refilled are forgotten.
    EXPECT_TRUE(limiter.Take("10.0.0.3", later + std::chrono::minutes(10), retry));
    EXPECT_EQ(limiter.TrackedAddresses(), 1u);

    RateLimiter off(0, 1);
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(off.Take("10.0.0.1", t0, retry));
}

TEST(ServerInput, LoggedDatabaseTextsHideThePassword) {
    EXPECT_EQ(DescribeDatabase("postgresql://anvil:hunter2@db.example/anvil"),
              "postgresql://anvil:***@db.example/anvil");
    EXPECT_EQ(DescribeDatabase("postgresql:///anvil?host=/run/pg&password=hunter2&user=a"),
              "postgresql:///anvil?host=/run/pg&password=***&user=a");
    EXPECT_EQ(DescribeDatabase("postgres://anvil@db/anvil"), "postgres://anvil@db/anvil");
    EXPECT_EQ(DescribeDatabase("sqlite:/var/lib/anvil.db"), "sqlite:/var/lib/anvil.db");
}

TEST(ServerInput, HtmlEscapingCoversTheFiveSpecialCharacters) {
    EXPECT_EQ(HtmlEscape("<a href=\"x\">&'</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;");
    EXPECT_EQ(HtmlEscape("대장장이"), "대장장이");
}

}  // namespace
}  // namespace server_test
