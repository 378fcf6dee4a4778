// What the player reads where a number meets a word: English singulars and plurals (Korean and
// Japanese count without them), chances that never pass 100 % nor start with a padding zero, and
// the time left of every countdown.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/MathUtil.h"
#include "core/StringFormat.h"
#include "game/TableMgr.h"
#include "support/TestRun.h"
#include "weapons/UIStrengthenDlg.h"

using namespace anvil;

namespace {

TEST(Wording, CountsChooseTheirWordAndTheRestStaysAsItWas) {
    struct Case {
        std::string shown, expect;
    };
    const std::vector<Case> cases = {
        {StringFormat::Format("{0} {0:gem|gems}", {1}), "1 gem"},
        {StringFormat::Format("{0} {0:gem|gems}", {2}), "2 gems"},
        {StringFormat::Format("{0} {0:gem|gems}", {0}), "0 gems"},
        {StringFormat::Format("{0} {0:gem|gems}", {-1}), "-1 gems"},
        // Counts that arrive already written, as money does.
        {StringFormat::Format("{0} {0:gem|gems}", {"1"}), "1 gem"},
        {StringFormat::Format("{0} {0:gem|gems}", {"1,000"}), "1,000 gems"},
        {StringFormat::Format("{0} {0:gem|gems}", {1.0}), "1 gem"},
        // The word may follow another placeholder's count.
        {StringFormat::Format("Use {1} {1:shield|shields} (+{0})", {5, 1}), "Use 1 shield (+5)"},
        {StringFormat::Format("{0:|s}", {3}), "s"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.shown, c.expect);
}

TEST(Wording, TheGamesTextsInEachLanguage) {
    testing_support::TestRun run;
    StringTable& texts = TableMgr::Instance()->stringTable;
    struct Case {
        eSTRING_TYPE language;
        std::function<std::string()> shown;
        std::string expect;
    };
    auto text = [&](int32_t n, std::initializer_list<FormatArg> args) {
        return [&texts, n, a = std::vector<FormatArg>(args)] {
            switch (a.size()) {
                case 1: return StringFormat::Format(texts.GetText(n), {a[0]});
                case 2: return StringFormat::Format(texts.GetText(n), {a[0], a[1]});
                default: return StringFormat::Format(texts.GetText(n), {a[0], a[1], a[2]});
            }
        };
    };
    auto chance = [](int32_t c, int32_t bonus) {
        return [=] { return UIStrengthen_rate::ChanceText(c, bonus); };
    };
    auto time = [](int64_t s) { return [=] { return MathUtil::GetTimeString(s); }; };
    auto clock = [](int64_t s) { return [=] { return MathUtil::GetClockString(s); }; };
    using L = eSTRING_TYPE;
    const std::vector<Case> cases = {
        {L::ENG, text(1022, {"1"}), "You received 1 gem!"},
        {L::ENG, text(1022, {"20"}), "You received 20 gems!"},
        {L::KOR, text(1022, {"1"}), "보석 1개를 받았어요!"},
        {L::JAP, text(1022, {"1"}), "ジェムを1個手に入れました！"},
        {L::ENG, text(1005, {5, 1, 1}), "Your +5 weapon is cracking! Use 1 shield to save it? (You have 1)"},
        {L::ENG, text(1005, {57, 6, 0}),
         "Your +57 weapon is cracking! Use 6 shields to save it? (You have 0)"},
        {L::KOR, text(1005, {5, 1, 1}), "+5 무기에 금이 갔어요! 방패 1개로 지킬까요? (보유 1개)"},
        {L::ENG, text(1018, {1}), "1 grade higher than last time! Your hammer is getting good."},
        {L::ENG, text(2644, {"1"}), "You surfaced with 1 gem!"},
        {L::JAP, text(2644, {"1"}), "ジェムを1個持って浮かび上がりました！"},
        {L::ENG, text(1335, {12}), "Gems every 12 hours"},
        {L::ENG, text(2703, {7, 100}), "Strengthen 100 times (7/100)"},
        // The chance: no padding zero, never above 100 %, a space before the bonus.
        {L::ENG, chance(10000, 0), "Success 100.00%"},
        {L::ENG, chance(9990, 3000), "Success 100.00% (+30%)"},
        {L::ENG, chance(1, 0), "Success 0.01%"},
        {L::ENG, chance(1, 3000), "Success 30.01% (+30%)"},
        {L::ENG, chance(9500, 0), "Success 95.00%"},
        {L::KOR, chance(1, 3000), "성공 확률 30.01% (+30%)"},
        // Time left: days, hours, minutes and seconds; a time already past reads zero.
        {L::ENG, time(39'600), "0d 11h 0m 0s"},
        {L::ENG, time(90'061), "1d 1h 1m 1s"},
        {L::ENG, time(-5), "0d 0h 0m 0s"},
        {L::JAP, time(43'110), "0日 11時間 58分 30秒"},
        // The same as a clock (the owned products, the expeditions): every hour counted.
        {L::ENG, clock(39'600), "11:00:00"},
        {L::ENG, clock(90'061), "25:01:01"},
        {L::ENG, clock(-5), "00:00:00"},
    };
    for (const Case& c : cases) {
        texts.SetStringType(c.language);
        EXPECT_EQ(c.shown(), c.expect);
    }
}

}  // namespace
