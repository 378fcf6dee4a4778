// The readers of the server's replies refuse what does not hold, field by field; the transfer
// code as typed; the rank
// management's prize and time left.
#include <gtest/gtest.h>

#include "online/OnlineReplies.h"
#include "online/RankManagement.h"
#include "online/UIRankList.h"
#include "support/TestRun.h"

namespace {

using namespace anvil;

// The key is taken as it stands: upper-case hex is refused, not lowered, unlike a typed transfer
// code, whose case is folded.
TEST(OnlineReplies, LoginTakesOnlyA32DigitLowercaseHexKey) {
    EXPECT_EQ(online::ReadLoginReply(R"({"TbID":"0123456789abcdef0123456789abcdef","registered":false})"),
              "0123456789abcdef0123456789abcdef");
    // The samples fail at different depths: a key of the wrong form, a key of the wrong type, an
    // object without a key, JSON that is no object, and text that is no JSON. Each must give an
    // empty result without throwing.
    for (const char* bad :
         {R"({"TbID":"0123456789ABCDEF0123456789ABCDEF"})", R"({"TbID":"abc"})", R"({"TbID":12})",
          R"({"error":"wrong Pass for this UserID"})", "[]", "not json", ""})
        EXPECT_FALSE(online::ReadLoginReply(bad)) << bad;
}

TEST(OnlineReplies, ARefusalsErrorTextOrNothing) {
    EXPECT_EQ(online::ReadErrorText(R"({"error":"unknown code"})"), "unknown code");
    for (const char* none : {R"({"error":12})", R"({"TbID":"x"})", "[]", "not json", ""})
        EXPECT_EQ(online::ReadErrorText(none), "") << none;
}

// Only the JSON literal true counts. The string "true", the number 1, a missing field and an
// unreadable reply all read as false.
TEST(OnlineReplies, OnlyRegisteredTrueIsANewPlayer) {
    EXPECT_TRUE(online::ReadRegistered(R"({"TbID":"0123456789abcdef0123456789abcdef","registered":true})"));
    for (const char* no : {R"({"TbID":"0123456789abcdef0123456789abcdef","registered":false})",
                           R"({"TbID":"0123456789abcdef0123456789abcdef"})", R"({"registered":"true"})",
                           R"({"registered":1})", "not json"})
        EXPECT_FALSE(online::ReadRegistered(no)) << no;
}

// What a player types becomes the code the server is sent; what is not 12 of the code's letters
// and digits is never sent.
TEST(TransferCode, TypedCodesLoseCaseSpacesAndDashesAndOnlyTwelveOfTheAlphabetPass) {
    // One row follows a code through the three functions: typed is normalized, and the normalized
    // form is what gets grouped for display and judged.
    struct Case {
        const char* typed;
        const char* normalized;
        // Null where the grouped form is not checked.
        const char* shown;
        bool passes;
    };
    // Normalizing only strips and folds; it does not filter. So "!" and the look-alikes survive it
    // and are refused by IsTransferCode(). Grouping accepts any length: five letters give
    // "ABCD-E", thirteen end in "-P". Ñ keeps its two UTF-8 bytes, making 13 bytes in all.
    for (const Case& c : std::initializer_list<Case>{
             {"ABCD-EFGH-JKMN", "ABCDEFGHJKMN", "ABCD-EFGH-JKMN", true},
             {"abcd efgh jkmn", "ABCDEFGHJKMN", "ABCD-EFGH-JKMN", true},
             {" ab-cd--efghjk mn ", "ABCDEFGHJKMN", "ABCD-EFGH-JKMN", true},
             {"23456789ABCD", "23456789ABCD", "2345-6789-ABCD", true},
             {"ABCDE", "ABCDE", "ABCD-E", false},
             {"ABCD-EFGH-JKMNP", "ABCDEFGHJKMNP", "ABCD-EFGH-JKMN-P", false},
             {"ABCD-EFGH-JKM!", "ABCDEFGHJKM!", "ABCD-EFGH-JKM!", false},
             // Look-alikes are never in a code.
             {"ABCD-EFGH-JKM0", "ABCDEFGHJKM0", "ABCD-EFGH-JKM0", false},
             {"ABCD-EFGH-JKMo", "ABCDEFGHJKMO", "ABCD-EFGH-JKMO", false},
             {"ABCD-EFGH-JKM1", "ABCDEFGHJKM1", "ABCD-EFGH-JKM1", false},
             {"abcd-efgh-jkmi", "ABCDEFGHJKMI", "ABCD-EFGH-JKMI", false},
             {"abcd-efgh-jkml", "ABCDEFGHJKML", "ABCD-EFGH-JKML", false},
             {"ABCD-EFGH-JKMÑ", "ABCDEFGHJKM\xC3\x91", nullptr, false},
             {"", "", "", false},
         }) {
        const std::string n = online::NormalizeTransferCode(c.typed);
        EXPECT_EQ(n, c.normalized) << c.typed;
        // Comparing a std::string with a null char pointer is undefined, so the null case has to
        // be skipped.
        if (c.shown) {
            EXPECT_EQ(online::GroupTransferCode(n), c.shown) << c.typed;
        }
        EXPECT_EQ(online::IsTransferCode(n), c.passes) << c.typed;
    }
}

TEST(TransferCode, TheIssueReplyIsTakenOnlyWhole) {
    // The reader brings the code to its display form: lower case with dashes and upper case
    // without them both come out as "ABCD-EFGH-JKMN".
    auto ok = online::ReadTransferReply(R"({"code":"abcd-efgh-jkmn","expiresIn":86400})");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->code, "ABCD-EFGH-JKMN");
    EXPECT_EQ(ok->expiresIn, 86400);
    EXPECT_EQ(online::ReadTransferReply(R"({"code":"ABCDEFGHJKMN","expiresIn":60})")->code, "ABCD-EFGH-JKMN");
    // A bad field refuses the whole reply. The lifetime has limits on both sides: 60 and 86400 are
    // taken, 0 and 99999999 are not, and a number in quotes is no number.
    for (const char* bad :
         {R"({"code":"ABCD-EFGH","expiresIn":86400})", R"({"code":"ABCD-EFGH-JKM<","expiresIn":86400})",
          R"({"code":"ABCD-EFGH-JKMN","expiresIn":0})", R"({"code":"ABCD-EFGH-JKMN","expiresIn":99999999})",
          R"({"code":"ABCD-EFGH-JKMN","expiresIn":"86400"})", R"({"code":12,"expiresIn":86400})",
          R"({"code":"ABCD-EFGH-JKMN"})", "[]", ""})
        EXPECT_FALSE(online::ReadTransferReply(bad)) << bad;
}

TEST(OnlineReplies, LeaderboardRefusesEveryBrokenField) {
    // The ranked total may exceed the entries sent: two places are listed out of five ranked. The
    // grade 3900 is the highest taken, as 3901 is refused below.
    auto ok = online::ReadLeaderboardReply(
        R"({"top":[{"rank":1,"value":3900,"displayName":"Smith0001"},{"rank":2,"value":7,"displayName":"대장장이"}],)"
        R"("player":{"rank":2,"value":7,"displayName":"대장장이"},"ranked":5})");
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->top.size(), 2u);
    EXPECT_EQ(ok->top[1].displayName, "대장장이");
    EXPECT_EQ(ok->player->rank, 2);
    // When adding a sample, keep its other fields valid, or it may be refused for another reason
    // than the one meant. Places must start at 1, and ranked may be less than neither the listed
    // entries nor the player's own place.
    const char* bad[] = {
        R"({"top":[{"rank":2,"value":1,"displayName":"a"}],"player":null,"ranked":1})",     // place 1 missing
        R"({"top":[{"rank":1,"value":3901,"displayName":"a"}],"player":null,"ranked":1})",  // grade too high
        R"({"top":[{"rank":1,"value":-1,"displayName":"a"}],"player":null,"ranked":1})",    // negative grade
        R"({"top":[{"rank":1,"value":1.5,"displayName":"a"}],"player":null,"ranked":1})",   // not whole
        R"({"top":[{"rank":1,"value":1,"displayName":""}],"player":null,"ranked":1})",      // empty name
        R"({"top":[{"rank":1,"value":1,"displayName":"a\u0007"}],"player":null,"ranked":1})",  // control char
        R"({"top":[{"rank":1,"value":1,"displayName":"12345678901234567"}],"player":null,"ranked":1})",  // 17
        R"({"top":[{"rank":1,"value":1}],"player":null,"ranked":1})",                    // no name
        R"({"top":[],"ranked":0})",                                                      // no player
        R"({"top":[],"player":{"rank":3,"value":1,"displayName":"a"},"ranked":2})",      // past ranked
        R"({"top":[{"rank":1,"value":1,"displayName":"a"}],"player":null,"ranked":0})",  // ranked too low
        R"({"top":{},"player":null,"ranked":0})",
        R"({"top":[],"player":null,"ranked":"0"})",
    };
    for (const char* b : bad) EXPECT_FALSE(online::ReadLeaderboardReply(b)) << b;
    // Invalid UTF-8 in a name.
    EXPECT_FALSE(
        online::ReadLeaderboardReply("{\"top\":[{\"rank\":1,\"value\":1,\"displayName\":\"\xc3\"}],"
                                     "\"player\":null,\"ranked\":1}"));
}

TEST(OnlineReplies, AchievementsAreTheFiveInOrderWithinRange) {
    // The ids are strings and the result is indexed from zero, so id "2" with its 12.5 percent is
    // element 1.
    auto ok = online::ReadAchievementsReply(
        R"({"achievements":[{"id":"1","percent":0,"unlocked":false},{"id":"2","percent":12.5,"unlocked":false},)"
        R"({"id":"3","percent":100,"unlocked":true},{"id":"4","percent":0,"unlocked":false},)"
        R"({"id":"5","percent":0,"unlocked":false}]})");
    ASSERT_TRUE(ok);
    EXPECT_DOUBLE_EQ((*ok)[1].percent, 12.5);
    EXPECT_TRUE((*ok)[2].unlocked);
    EXPECT_FALSE(
        online::ReadAchievementsReply(R"({"achievements":[{"id":"1","percent":0,"unlocked":false}]})"));
    // The count is right here, but ids 2 and 1 are swapped and the last percent is above 100.
    EXPECT_FALSE(online::ReadAchievementsReply(
        R"({"achievements":[{"id":"2","percent":0,"unlocked":false},{"id":"1","percent":0,"unlocked":false},)"
        R"({"id":"3","percent":0,"unlocked":false},{"id":"4","percent":0,"unlocked":false},)"
        R"({"id":"5","percent":101,"unlocked":false}]})"));
}

TEST(RankPrize, PlacesOneToTenPayElevenLessThePlace) {
    // The prize is 11 less the place: 11 - 1 = 10 and 11 - 10 = 1. The formula alone would pay 11
    // for place 0 and 14 for place -3, so places below 1 need their own bound.
    const std::pair<int32_t, int64_t> cases[] = {{1, 10}, {2, 9}, {10, 1}, {11, 0}, {0, 0}, {-3, 0}};
    for (auto [rank, prize] : cases) EXPECT_EQ(UIRankSlot::GetGetCost(rank), prize) << rank;
}

TEST(RankPrize, TimeLeftOneDayAfterAPrizeIs518400) {
    testing_support::TestRun run;
    RankManagement& ranks = *RankManagement::Instance();
    EXPECT_EQ(ranks.GetRemainTime(), 0);  // never paid
    // Despite its name, remainTime holds the moment of the last prize in ticks, with 0 for never.
    // The time left is a week less the time since then, in seconds: 604800 - 86400 = 518400, six
    // whole days.
    ranks.remainTime = run.rt().device().NowTicks() - 86'400 * RankManagement::kTicksPerSecond;
    EXPECT_EQ(ranks.GetRemainTime(), 518'400);
    EXPECT_EQ(ranks.GetRemainTime_string(), "6d 0h 0m 0s");
    // The prize now lies eight days back: 604800 - 691200 = -86400. An overdue prize gives a
    // negative number, not zero.
    ranks.remainTime -= 7 * 86'400 * RankManagement::kTicksPerSecond;
    EXPECT_LT(ranks.GetRemainTime(), 0);
    // Without a player entry the prize pays nothing and notes nothing.
    const int64_t before = ranks.remainTime;
    // By the clock the prize is due, so only the absent player entry can hold it back. An
    // unchanged remainTime shows that no new week was started.
    ranks.ReceiveData();
    EXPECT_EQ(ranks.remainTime, before);
}

}  // namespace
