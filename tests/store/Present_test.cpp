// The present: first shown 30 to 99 seconds after the scene starts; a touch pays 1 to 3 cash only
// when an interstitial is shown, then hides it for 30 to 299 seconds. And the shop button.
#include <gtest/gtest.h>

#include "store/UIInappDlg.h"
#include "store/UIStorePieces.h"
#include "support/StoreScene.h"

using namespace anvil;
using store_test::StoreScene;

namespace {

const char* kPresent = "*/UIPresent/show";

// Seconds until the present shows, in whole seconds, up to `limit`.
int SecondsUntilShown(StoreScene& s, int limit) {
    // The check comes before the step, so a present that is already up gives 0 and one that comes
    // up after 40 steps gives 40. With a limit of 120 the last check follows 120 seconds of play,
    // and -1 means that none of the checks saw it.
    for (int t = 0; t <= limit; ++t) {
        if (s.Visible(kPresent)) return t;
        s.Seconds(1);
    }
    return -1;
}

TEST(Present, ShowsWithinItsDelayAndPaysOnlyWhenAnInterstitialIsShown) {
    // Each seed builds its own scene, so no purse or timer carries over from one round to the
    // next, and the trace names the seed that failed.
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        anvil::AppOptions o;
        o.seed = seed;
        StoreScene s(o);
        EXPECT_EQ(s.TextAt("*/UIPresent/show/countBg/textCount"), "1~3");
        const int first = SecondsUntilShown(s, 120);
        EXPECT_GE(first, 30);
        // The bound is 100 and not 99 because polling in whole seconds may notice the present one
        // step after it came up.
        EXPECT_LE(first, 100);
        const int64_t cash = s.purse().getCash();
        ASSERT_TRUE(s.Tap("*/UIPresent/show/btnClick"));
        const int64_t paid = s.purse().getCash() - cash;
        EXPECT_GE(paid, 1);
        EXPECT_LE(paid, 3);
        EXPECT_TRUE(s.Find("HouseInterstitial")) << "paid when shown, before it is closed";
        EXPECT_FALSE(s.Visible(kPresent));
        auto* present = s.Find("*/UIPresent")->GetComponent<UIPresent>();
        EXPECT_GE(present->m_maxtime, 30);
        EXPECT_LT(present->m_maxtime, 300);
        s.Seconds(2.1);
        ASSERT_TRUE(s.Tap("HouseInterstitial/btnAdClose"));
        s.CloseMsgBoxes();
        // The limit of 310 lies beyond the longest hiding time of 299 seconds, so a present that
        // returns in time is found before the loop gives up with -1, which the lower bound
        // rejects.
        const int again = SecondsUntilShown(s, 310);
        EXPECT_GE(again, 29);
        EXPECT_LE(again, 300);
    }
}

TEST(Present, WithNoInterstitialATouchPaysNothingAndTheButtonStays) {
    anvil::AppOptions o;
    o.adsFill = "NONE";
    StoreScene s(o);
    // Greater than 0 rejects both -1, never shown, and 0, shown from the start.
    ASSERT_GT(SecondsUntilShown(s, 120), 0);
    const int64_t cash = s.purse().getCash();
    ASSERT_TRUE(s.Tap("*/UIPresent/show/btnClick"));
    s.run.Frames(1);
    EXPECT_EQ(s.purse().getCash(), cash);
    EXPECT_TRUE(s.Visible(kPresent));
    EXPECT_TRUE(s.MsgBoxes().empty());
}

TEST(ShopButton, OpensTheShopOnItsCashPage) {
    StoreScene s;
    ASSERT_TRUE(s.Tap("*/UIInappOpenButton"));
    ASSERT_TRUE(UIInappDlg::Instance());
    EXPECT_TRUE(s.Visible("*/cashShopDlg"));
    EXPECT_FALSE(s.Visible("*/UICashItemDlg/cashItemObject")) << "no product owned";
}

}  // namespace
