// Balance formulas and number texts: the worked values and the edges that matter.
#include <gtest/gtest.h>

#include "core/Define.h"
#include "core/MathUtil.h"
#include "game/TableMgr.h"
#include "platform/Device.h"
#include "support/TestRun.h"

using namespace anvil;

namespace {

// Pins the strengthening formulas at chosen grades, then ties them together: the sell cost of a
// grade is the gold needed for every grade below it plus that grade's profit. For grade 2 this is
// 100 + 7250 = 7350, the value listed in `sell`.
TEST(Define, StrengtheningByGrade) {
    struct Case {
        // From grade 2 the expected rates follow 10000 - 5 * g: 9990 at 2, 9945 at 11, 5 at 1999.
        // At 2000 that would reach 0, and the rate stays at 1 instead. Grade 1 and anything below
        // it expect the full 10000.
        int32_t g;
        int32_t rate;
        // A negative entry means that the value is not checked for this grade; -1 is not an
        // expected result.
        int64_t need, profit;
    };
    const Case cases[] = {
        {-5, 10000, 100, 0},
        {0, 10000, 100, 0},
        {1, 10000, 100, 0},
        {2, 9990, 400, 7250},
        {11, 9945, 105500, 7200000 + 500},
        {30, 9850, 1731168, 175602250},
        {100, 9500, 90355816, 6986157750},
        {1000, 5000, -1, -1},
        {1999, 5, -1, -1},
        {2000, 1, -1, -1},
        {3899, 1, 6052479281244, -1},
    };
    for (auto& c : cases) {
        EXPECT_EQ(Define::GetStgSuccRate(c.g), c.rate) << c.g;
        if (c.need >= 0) {
            EXPECT_EQ(Define::GetStgNeedGold(c.g), c.need) << c.g;
        }
        if (c.profit >= 0) {
            EXPECT_EQ(Define::GetStgSell_profit(c.g), c.profit) << c.g;
        }
    }
    const std::pair<int32_t, int64_t> sell[] = {
        {1, 0}, {2, 7350}, {12, 9703750}, {100, 9246685734}, {3900, 6330966520772614}};
    for (auto [g, v] : sell) EXPECT_EQ(Define::GetStgSellCost(g), v) << g;
    // The closed form agrees with the plain sum everywhere a player can be.
    int64_t sum = 0;
    // `sum` holds the needed gold of the grades below g, so it may grow only after the comparison.
    // ASSERT ends the test at the first mismatch, which would otherwise carry on through the
    // grades above it.
    for (int32_t g = 1; g <= 3901; ++g) {
        ASSERT_EQ(Define::GetStgSellCost(g), sum + Define::GetStgSell_profit(g)) << g;
        sum += Define::GetStgNeedGold(g);
    }
    // Bands are 30 grades apart, but grades start at 1, so the first band holds 29 of them: 1 to
    // 29, then 30 to 59.
    EXPECT_EQ(Define::GetGrade_min(1), 1);
    EXPECT_EQ(Define::GetGrade_max(1), 29);
    EXPECT_EQ(Define::GetGrade_min(2), 30);
    EXPECT_EQ(Define::GetGrade_max(2), 59);
}

TEST(Define, WildGradesWrapInsteadOfFailing) {
    // A damaged save may hold any grade: the formulas must answer at once and never trap.
    for (int32_t g : {INT32_MAX, INT32_MIN, 2'000'000'000}) {
        (void)Define::GetStgNeedGold(g);
        (void)Define::GetStgSellCost(g);
        EXPECT_GE(Define::GetStgSuccRate(g), 1);
    }
    // Levels at the type's minimum count as level 1 (no overflow computing x - 1).
    EXPECT_EQ(Define::GetLevelUp(INT64_MIN, int64_t{7}, int64_t{3}, int64_t{2}), 7);
    EXPECT_EQ(Define::GetDragonAbility_Fire(INT32_MIN), 60);
    // 64-bit curves wrap like two's complement: compute the expectation in unsigned arithmetic.
    const uint64_t a = static_cast<uint64_t>(INT64_MAX) - 1;
    // `a` is the level minus 1. The curve multiplies its step by 1 plus `a` divided by the last
    // argument, and a divisor of -1 turns that into 1 - a. The sum has to be unsigned, because the
    // same overflow in signed arithmetic is undefined behaviour.
    const uint64_t wrapped = static_cast<uint64_t>(INT64_MAX) + a * 2u * (1u - a);
    EXPECT_EQ(Define::GetLevelUp(INT64_MAX, INT64_MAX, int64_t{2}, int64_t{-1}),
              static_cast<int64_t>(wrapped));
}

TEST(Define, LevelCurvesAndDragons) {
    // With base 100, step 10 and span 70, level 5 gives 100 + 4 * 10 = 140. At level 71 the 70
    // steps fill one span, so each counts double: 100 + 70 * 20 = 1500.
    const std::pair<int64_t, int64_t> up[] = {{1, 100}, {5, 140}, {71, 1500}, {72, 1520}};
    for (auto [x, v] : up) {
        EXPECT_EQ(Define::GetLevelUp(x, int64_t{100}, int64_t{10}, int64_t{70}), v) << x;
        // The 32-bit call must give the same curve as the 64-bit one.
        EXPECT_EQ(Define::GetLevelUp(static_cast<int32_t>(x), 100, 10, 70), static_cast<int32_t>(v)) << x;
    }
    EXPECT_EQ(Define::GetLevelup_normal(3, 10, 5), 20);
    EXPECT_EQ(Define::GetLevelUp_add(11, 999, 7, 10), 7);
    EXPECT_EQ(Define::GetLevelUp_add(25, 999, 7, 10), 28);
    EXPECT_EQ(Define::GetLevelup_normal(int64_t{3}, int64_t{10}, int64_t{5}), 20);
    EXPECT_EQ(Define::GetLevelUp_squ(21, 1, 1, 10, 2, 20, 0, 1, 0, 1), 1 + 20 * (2 + 2));
    EXPECT_EQ(Define::GetDragonAbility_Fire(1), 60);
    EXPECT_EQ(Define::GetDragonAbility_Ice(3), 170);
    EXPECT_EQ(Define::GetDragonAbility_Sliver(2), 10000);
}

// 90061 seconds are 86400 + 3600 + 60 + 1, so each getter must return what is left after the
// larger units: GetHour gives 1, not the 25 hours of the whole span.
TEST(MathUtil, TimeSplitsAndSeparators) {
    EXPECT_EQ(MathUtil::GetDay(90061), 1);
    EXPECT_EQ(MathUtil::GetHour(90061), 1);
    EXPECT_EQ(MathUtil::GetMinute(90061), 1);
    EXPECT_EQ(MathUtil::GetSecond(90061), 1);
    EXPECT_EQ(MathUtil::GetGoldString(1234567), "1,234,567");
    EXPECT_EQ(MathUtil::GetGoldString(0), "0");
    EXPECT_EQ(MathUtil::GetGoldString(-1234), "-1,234");
    EXPECT_EQ(MathUtil::GetlongGoldString(3'000'000'000), "3,000,000,000");
}

// Loads a small string table with plain ASCII unit names in place of the game's texts. `run` is a
// member, so it is constructed before SetUp uses TableMgr, and a failed ASSERT in SetUp keeps the
// test body from running.
class MoneyTest : public ::testing::Test {
protected:
    testing_support::TestRun run;
    void SetUp() override {
        std::vector<Row> rows;
        for (auto [i, unit] : {std::pair{1371, "man"}, {1372, "eok"}, {1373, "jo"}, {1374, "gyeong"}})
            rows.push_back({{"index", std::to_string(i)},
                            {"kor_text", std::string("{0}") + unit},
                            {"jap_text", "{0}"},
                            {"eng_text", std::string("{0}") + unit}});
        ASSERT_TRUE(TableMgr::Instance()->Load("StringTable", rows));
    }
};

// Numbers split into groups of four digits, and only the highest group and the one right below it
// are shown: 123456789 is 1 eok, 2345 man, and the 6789 is dropped. A zero second group is left
// out without looking further down, so 1 gyeong and 5 eok gives just "1gyeong". The lowest group
// has no unit name and uses separators.
TEST_F(MoneyTest, KoreanUnitsShowTheTwoHighestGroups) {
    TableMgr::Instance()->stringTable.SetStringType(eSTRING_TYPE::KOR);
    const std::pair<int64_t, const char*> cases[] = {
        {123456789, "1eok2345man"},
        {12345678, "1234man5,678"},
        {10000, "1man"},
        {0, "0"},
        {-5, "-5"},
        {-12345, "-2,345"},
        {10'000'000'000'000'000 + 500'000'000, "1gyeong"},
        {123'456'789'012'345'678, "12gyeong3456jo"},
        {1'000'000'000'001, "1jo"},
    };
    for (auto [n, text] : cases) EXPECT_EQ(MathUtil::GetMoney(n), text) << n;
}

TEST_F(MoneyTest, OtherLanguageChoicesUseSeparators) {
    for (auto t : {eSTRING_TYPE::ENG, eSTRING_TYPE::JAP}) {
        TableMgr::Instance()->stringTable.SetStringType(t);
        EXPECT_EQ(MathUtil::GetMoney(1234567), "1,234,567");
        EXPECT_EQ(MathUtil::GetMoney(-1234567), "-1,234,567");
    }
}

// With no stored choice the device language decides: Korean units only on a Korean device.
TEST_F(MoneyTest, WithoutAChoiceTheDeviceLanguagePicksTheFormat) {
    const std::pair<platform::SystemLanguage, const char*> cases[] = {
        {platform::SystemLanguage::Korean, "4050man"},
        {platform::SystemLanguage::English, "40,500,000"},
        {platform::SystemLanguage::Japanese, "40,500,000"},
        {platform::SystemLanguage::Other, "40,500,000"},
    };
    // A stored choice would win over the device language, and then the loop would test nothing
    // about the device.
    ASSERT_FALSE(TableMgr::Instance()->stringTable.hasChoice());
    for (auto [language, text] : cases) {
        // The language changes within one run, so GetMoney has to look it up at each call and not
        // keep the first answer.
        run.rt().device().SetLanguage(language);
        EXPECT_EQ(MathUtil::GetMoney(40'500'000), text);
    }
}

// Short money with the game's own texts: whole below the digits asked for, then four-digit units
// in Korean and Japanese and one cut decimal with the scale's name in English.
TEST(ShortMoney, EachLanguageShortensItsOwnWayAndOnlyWhereAskedTo) {
    testing_support::TestRun run;
    struct Case {
        eSTRING_TYPE language;
        int64_t n;
        // Numbers with at most this many digits are written whole: with 12, 999,999,999,999 stays
        // as it is and the next number becomes "1 trillion". Korean ignores it, as the last row
        // shows.
        int fullDigits;
        const char* text;
    };
    const Case cases[] = {
        {eSTRING_TYPE::ENG, 999'999'999'999, 12, "999,999,999,999"},
        {eSTRING_TYPE::ENG, 1'000'000'000'000, 12, "1 trillion"},
        {eSTRING_TYPE::ENG, 987'654'321'987'654'321, 12, "987.6 quadrillion"},
        {eSTRING_TYPE::ENG, INT64_MAX, 12, "9.2 quintillion"},
        {eSTRING_TYPE::ENG, 29'960'000'000'000, 12, "29.9 trillion"},  // cut, never rounded up
        {eSTRING_TYPE::ENG, 190'000'000, 8, "190 million"},
        {eSTRING_TYPE::ENG, 1'999'999, 6, "1.9 million"},
        {eSTRING_TYPE::ENG, 123'456, 0, "123,456"},  // below the first scale
        {eSTRING_TYPE::ENG, -5'000'000'000, 6, "-5,000,000,000"},
        {eSTRING_TYPE::ENG, INT64_MAX, 19, "9,223,372,036,854,775,807"},
        {eSTRING_TYPE::JAP, 987'654'321'987'654'321, 12, "98京7654兆"},
        {eSTRING_TYPE::JAP, 190'000'000, 8, "1億9000万"},
        {eSTRING_TYPE::JAP, 99'999'999, 8, "99,999,999"},
        {eSTRING_TYPE::KOR, 987'654'321'987'654'321, 12, "98경7654조"},
        {eSTRING_TYPE::KOR, 12'345, 19, "1만2,345"},  // Korean money is always in units
    };
    for (const Case& c : cases) {
        // The choice outlasts the call, so each row sets its own language before asking for the
        // text.
        TableMgr::Instance()->stringTable.SetStringType(c.language);
        EXPECT_EQ(MathUtil::GetShortMoney(c.n, c.fullDigits), c.text) << c.n << " " << c.fullDigits;
    }
}

}  // namespace
