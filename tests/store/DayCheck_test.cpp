// The daily check at start, by moving the clock: the streak continues 24 to 48 hours after the
// last paid check, restarts later, and nothing happens earlier or with the clock set back.
#include <gtest/gtest.h>

#include "core/MathUtil.h"
#include "core/ServerMgr.h"
#include "game/GameInfoMgr.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "store/UIDayCheckDlg.h"
#include "support/SaveFiles.h"
#include "support/StoreScene.h"
#include "support/TestRun.h"

using namespace anvil;
using store_test::StoreScene;

namespace {

constexpr int64_t kHour = 3600 * platform::Device::kTicksPerSecond;
constexpr int64_t kNow = testing_support::kStartTicks;  // a day in 2022

// Counts the day marks that are switched on. The dialog must be open, since the instance is used
// without a check.
int Marks() {
    UIDayCheckDlg* dlg = UIDayCheckDlg::Instance();
    int n = 0;
    for (auto* m : dlg->imageCheckDay) n += m->activeSelf();
    return n;
}

TEST(DayCheck, EachCaseOfTheStreak) {
    // The first two numbers are what is stored before the check. The rest is what must follow:
    // whether the dialog opens, the day stored afterwards and the gold and cash gained.
    struct Case {
        const char* name;
        int64_t lastDate;  // 0: never checked
        int lastDay;
        bool opens;
        int day;
        int64_t gold, cash;
    };
    // Traced through: 30 hours after day 3 gives day 4 and 2,000,000 gold, while 50 hours after
    // day 5 is too late and starts again at day 1 with 500,000. Day 7 pays 2 cash instead of gold,
    // and the streak stays on day 7 from then on.
    const std::vector<Case> cases = {
        {"first start", 0, 0, true, 1, 500'000, 0},
        {"23 h after day 1", kNow - 23 * kHour, 1, false, 1, 0, 0},
        {"30 h after day 3", kNow - 30 * kHour, 3, true, 4, 2'000'000, 0},
        {"50 h after day 5", kNow - 50 * kHour, 5, true, 1, 500'000, 0},
        {"25 h after day 5", kNow - 25 * kHour, 5, true, 6, 3'000'000, 0},
        {"25 h after day 6", kNow - 25 * kHour, 6, true, 7, 0, 2},
        {"25 h after day 7", kNow - 25 * kHour, 7, true, 7, 0, 2},
        {"clock set back", kNow + 5 * kHour, 4, false, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        anvil::AppOptions o;
        o.clock = kNow;
        StoreScene s(o, /*dailyCheck=*/true, /*enter=*/false);
        // The intro has already run; run it again on the stored moment the case starts from.
        platform::Prefs& prefs = s.run.rt().prefs();
        prefs.SetString("lastDate", std::to_string(c.lastDate));
        prefs.SetInt("daycheck", c.lastDay);
        // The intro's own check has already opened a dialog. It has to be gone, with a frame run
        // to remove it, or the test for an open dialog below would find the old one.
        if (UIDayCheckDlg* open = UIDayCheckDlg::Instance()) s.engine().Destroy(open->gameObject());
        s.run.Frames(1);
        // Read after the intro has paid its day, so the differences below belong to this check
        // alone.
        const int64_t gold = s.purse().getGold(), cash = s.purse().getCash();
        // No frame runs between this reading and the check, so the stored moment can be compared
        // exactly.
        const int64_t now = s.run.rt().device().NowTicks();
        UIDayCheckDlg::OpenDlg();
        EXPECT_EQ(s.purse().getGold() - gold, c.gold);
        EXPECT_EQ(s.purse().getCash() - cash, c.cash);
        EXPECT_EQ(prefs.GetInt("daycheck"), c.day);
        ASSERT_EQ(UIDayCheckDlg::Instance() != nullptr, c.opens);
        if (c.opens) {
            EXPECT_EQ(Marks(), c.day);
            EXPECT_EQ(prefs.GetString("lastDate"), std::to_string(now));
            EXPECT_EQ(UIDayCheckDlg::Instance()->textGiveGold[6]->text, "2");
            EXPECT_EQ(UIDayCheckDlg::Instance()->textGiveGold[0]->text, "500,000");
            // The dialog has a title of its own and says what this check paid.
            EXPECT_EQ(UIDayCheckDlg::Instance()->textTitle->text, "Daily check-in");
            const std::string paid =
                c.cash ? std::to_string(c.cash) + " gems" : MathUtil::GetlongGoldString(c.gold) + " gold";
            EXPECT_EQ(UIDayCheckDlg::Instance()->textReward->text,
                      "Day " + std::to_string(c.day) + ": you received " + paid + "!");
        } else {
            // A check that does not open must leave the old moment in place; storing a new one
            // would push the next paid day further away.
            EXPECT_EQ(prefs.GetString("lastDate"), std::to_string(c.lastDate));
        }
    }
}

// A late player's purse near the 64-bit limit: the day's gold or cash keeps the largest balance,
// on screen and in the file, instead of wrapping to nothing.
TEST(DayCheck, AGainAtTheTopOfTheRangeKeepsTheLargestBalance) {
    constexpr int64_t kTop = 9'223'372'036'854'000'000;  // 922경 and a little: 775,807 below the limit
    // The stored day is one less than the day that pays: 1 leads to the gold of day 2, and 6 to
    // the cash of day 7.
    struct Case {
        const char* name;
        int lastDay;
    } cases[] = {{"day 2 pays 1,000,000 gold", 1}, {"day 7 pays 2 cash", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        anvil::AppOptions o;
        o.clock = kNow;
        testing_support::TestRun run(o, /*dailyCheck=*/true);
        // File and preferences are written before the first frame, because the start sequence
        // loads the purse and runs the check. Adding 1,000,000 gold passes the limit, which is
        // only 775,807 away, and 2 cash passes it by one.
        testing_support::WriteBytes(
            run.dataDir() / "GameData.bytes",
            testing_support::SaveFileOf(R"({"version":"1","gold":")" + std::to_string(kTop) +
                                        R"(","cash":")" + std::to_string(INT64_MAX - 1) +
                                        R"(","strengthenGrade":"300","cupon":"0"})"));
        run.rt().prefs().SetString("lastDate", std::to_string(kNow - 25 * kHour));
        run.rt().prefs().SetInt("daycheck", c.lastDay);
        run.Frames(2);
        ASSERT_NE(UIDayCheckDlg::Instance(), nullptr);
        GameDataManagement& purse = GameInfoMgr::Instance()->gameData;
        EXPECT_EQ(c.lastDay == 6 ? purse.getCash() : purse.getGold(), GameDataManagement::kMaxBalance);
        // The save may still be in progress when the frames are done, so the file is read only
        // after waiting for it.
        ServerMgr::WaitForSaves();
        const std::string saved = testing_support::JsonOfSaveFileAt(run.dataDir() / "GameData.bytes");
        // Balances are stored as quoted text, so the search includes the quotes and matches the
        // whole number, not just part of a longer one.
        EXPECT_NE(saved.find(std::string(c.lastDay == 6 ? R"("cash":")" : R"("gold":")") +
                             std::to_string(INT64_MAX) + R"(")"),
                  std::string::npos)
            << saved;
    }
}

TEST(DayCheck, TheStartSequencePaysDayOneOnAFreshGameAndTheCloseButtonClosesTheDialog) {
    anvil::AppOptions o;
    o.clock = kNow;
    StoreScene s(o, /*dailyCheck=*/true, /*enter=*/false);
    // Day one's 500,000 is already included, so the fresh purse itself holds 40,000,000.
    EXPECT_EQ(s.purse().getGold(), 40'500'000);
    ASSERT_TRUE(UIDayCheckDlg::Instance());
    EXPECT_FLOAT_EQ(UIDayCheckDlg::Instance()->gameObject()->localPosition.z, -1000);
    EXPECT_EQ(Marks(), 1);
    EXPECT_TRUE(s.Tap("*/UIDayCheckDlg/panel/btnClose"));
    // The dialog goes away with the next frame, not within the tap.
    s.run.Frames(1);
    EXPECT_FALSE(UIDayCheckDlg::Instance());
    EXPECT_EQ(s.run.rt().prefs().GetInt("daycheck"), 1);
}

TEST(DayCheck, WithoutAScreenRootTheRewardIsPaidAndStoredSoTheNextStartDoesNotPayAgain) {
    anvil::AppOptions o;
    o.clock = kNow;
    StoreScene s(o, /*dailyCheck=*/true, /*enter=*/false);
    platform::Prefs& prefs = s.run.rt().prefs();
    prefs.SetString("lastDate", std::to_string(kNow - 30 * kHour));
    prefs.SetInt("daycheck", 2);
    s.engine().RegisterScene("Bare", [](platform::Engine&) {});
    s.engine().LoadSceneAsync("Bare");
    s.run.Frames(2);
    platform::LogCapture log;
    const int64_t gold = s.purse().getGold();
    const int64_t now = s.engine().device().NowTicks();
    UIDayCheckDlg::OpenDlg();
    EXPECT_EQ(s.purse().getGold() - gold, 1'500'000);
    EXPECT_TRUE(log.Has(platform::LogLevel::Error, "UIMsgBoxMgr::OpenLoadingImg()[ null == attachUI ]"));
    EXPECT_EQ(prefs.GetInt("daycheck"), 3);
    EXPECT_EQ(prefs.GetString("lastDate", "0"), std::to_string(now));
    // The same start again (a restart a minute later) finds the day paid.
    UIDayCheckDlg::OpenDlg();
    EXPECT_EQ(s.purse().getGold() - gold, 1'500'000);
}

}  // namespace
