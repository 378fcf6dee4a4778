// The shop dialog's pages: the advertisement slot of the cash page and the gold page's offers.
#include <gtest/gtest.h>

#include "core/MathUtil.h"
#include "store/AdsMgr.h"
#include "store/UIInappDlg.h"
#include "store/UIShopPages.h"
#include "support/StoreScene.h"

using namespace anvil;
using store_test::StoreScene;

namespace {

// The cash page's first slot, which pays by advertisement; the tests tap this path, read its label
// and check whether it can be pressed.
const char* kBuyAd = "*/cashShopDlg/slotList/item0/btnBuy";

TEST(ShopPages, GoldOpensTheGoldPageWithItsFourOffersAndTheCashToggleOff) {
    StoreScene s;
    UIInappDlg::OpenDlg(UIInappDlg::eSTATE::GOLD);
    EXPECT_TRUE(s.Visible("*/goldShopDlg"));
    EXPECT_FALSE(s.Visible("*/cashShopDlg"));
    EXPECT_FALSE(UIInappDlg::Instance()->toggleCash->isOn());
    EXPECT_EQ(s.TextAt("*/goldShopDlg/textTitle"), "Gold Shop");
    // Tunables 9 to 12 are the prices, 13 to 16 the amounts (in the money format of the choice).
    const std::vector<std::pair<std::string, int64_t>> offers = {
        {"10", 1'000'000'000}, {"30", 3'500'000'000}, {"100", 13'000'000'000}, {"300", 45'000'000'000}};
    // Slot i shows tunable 9 + i as its price and 13 + i as its amount, so item2 must read "100"
    // and the money text of 13,000,000,000. The expected numbers are written out here rather than
    // read from the table, so a changed tunable fails this test.
    for (size_t i = 0; i < offers.size(); ++i) {
        const std::string slot = "*/goldShopDlg/slotList/item" + std::to_string(i);
        EXPECT_EQ(s.TextAt(slot + "/btnBuy/textCost"), offers[i].first);
        EXPECT_EQ(s.TextAt(slot + "/textCash"), MathUtil::GetMoney(offers[i].second));
    }
}

TEST(ShopPages, AGoldOfferPricedAtTheCashHeldSucceedsAndLeavesNone) {
    StoreScene s;
    // Exactly the price of item0, so the purchase sits on the boundary: 10 - 10 leaves 0. A check
    // that asked for more cash than the price would refuse it.
    s.purse().SetCash(10);
    // The starting gold is whatever the scene gives, so the later checks are made against this
    // reading and not against a fixed total.
    const int64_t gold = s.purse().getGold();
    UIInappDlg::OpenDlg(UIInappDlg::eSTATE::GOLD);
    ASSERT_TRUE(s.Tap("*/goldShopDlg/slotList/item0/btnBuy"));
    EXPECT_EQ(s.purse().getCash(), 0);
    EXPECT_EQ(s.purse().getGold(), gold + 1'000'000'000);
    EXPECT_EQ(s.MsgBoxes(), (std::vector<std::string>{"You received 1,000,000,000 gold!"}));

    // Short of cash: the cash page opens and nothing changes.
    s.CloseMsgBoxes();
    // The purse now holds 0 and item1 costs 30. The tap itself must still land, because an offer
    // that can't be paid for stays pressable and leads to the cash page. The boxes were closed
    // just before, so an empty list at the end shows that this tap raised none.
    ASSERT_TRUE(s.Tap("*/goldShopDlg/slotList/item1/btnBuy"));
    EXPECT_EQ(s.purse().getCash(), 0);
    EXPECT_EQ(s.purse().getGold(), gold + 1'000'000'000);
    EXPECT_TRUE(s.Visible("*/cashShopDlg"));
    EXPECT_TRUE(UIInappDlg::Instance()->toggleCash->isOn());
    EXPECT_TRUE(s.MsgBoxes().empty());
}

TEST(ShopPages, TheAdvertisementSlotPaysOneToTwentyOnlyWhenTheCountdownEnds) {
    StoreScene s;
    s.Seconds(1);  // the rewarded advertisement asked for at start has loaded
    UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH);
    EXPECT_EQ(s.TextAt("*/cashShopDlg/textTitle"), "Gem Shop");
    EXPECT_EQ(s.TextAt("*/cashShopDlg/slotList/item0/textCash"), "1~20");
    EXPECT_EQ(s.TextAt(kBuyAd), "Watch an ad");
    EXPECT_EQ(s.TextAt("*/cashShopDlg/slotList/item0/textDest"), "Watch an ad");
    // Taken before the first showing; both the showing that is closed early and the first paid
    // round are measured from it.
    const int64_t cash = s.purse().getCash();

    // Closed before the end: nothing.
    ASSERT_TRUE(s.Tap(kBuyAd));
    ASSERT_TRUE(s.Find("HouseRewarded"));
    // Stops short of the reward, which the rounds below collect after 5.1 seconds.
    s.Seconds(4.5);
    EXPECT_FALSE(s.Find(kBuyAd)->GetComponent<platform::Button>()->interactable()) << "one is showing";
    ASSERT_TRUE(s.Tap("HouseRewarded/btnAdClose"));
    s.Seconds(1);  // the next one loads
    EXPECT_EQ(s.purse().getCash(), cash);
    EXPECT_TRUE(s.MsgBoxes().empty());

    // Watched to the end, over several showings: 1 to 20 each time.
    int64_t before = cash;
    // The payment varies, so one round proves little about its range. Each round must leave things
    // ready for the next: the panel closed, the message dismissed and a second passed for the next
    // advertisement to load, or the tap at the top fails.
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(s.Tap(kBuyAd)) << round;
        s.Seconds(5.1);
        // Read while the panel is still up: the reward is due when the countdown ends, not when
        // the player closes the panel.
        const int64_t paid = s.purse().getCash() - before;
        EXPECT_GE(paid, 1);
        EXPECT_LE(paid, 20);
        // The manager's record, the purse and the message must agree on one amount; a second draw
        // for any of them would show here.
        EXPECT_EQ(AdsMgr::Instance()->rewardValue, paid);
        EXPECT_EQ(s.MsgBoxes(),
                  (std::vector<std::string>{"You received " + std::to_string(paid) + " gems!"}));
        ASSERT_TRUE(s.Tap("HouseRewarded/btnAdClose"));
        s.CloseMsgBoxes();
        s.Seconds(1);
        // Moves the base line up so that the next round measures only its own payment. With 100 at
        // first and 7 paid, the next round counts from 107.
        before = s.purse().getCash();
    }
}

TEST(ShopPages, WithNoAdvertisementReadyTheButtonsAreDisabledAndSayWhy) {
    anvil::AppOptions o;
    // Has to be set before the scene is built, since the options are handed to its constructor.
    o.adsFill = "NONE";
    StoreScene s(o);
    s.Seconds(1);
    UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH);
    const int64_t cash = s.purse().getCash();
    // Tap returns false on a button that is not interactable, so a refused tap is the expected
    // result here.
    EXPECT_FALSE(s.Tap(kBuyAd));
    EXPECT_FALSE(s.Find(kBuyAd)->GetComponent<platform::Button>()->interactable());
    EXPECT_EQ(s.TextAt("*/cashShopDlg/slotList/item0/textDest"), "No ad is ready yet");
    ASSERT_TRUE(s.Tap("*/toggleTime"));
    // The page just chosen gets one frame before its button and note are read.
    s.run.Frames(1);
    EXPECT_FALSE(s.Tap("*/etcShopDlg/btnAdd"));
    EXPECT_EQ(s.TextAt("*/etcShopDlg/textAdNote"), "No ad is ready yet");
    // Loads are asked for again while the page waits; none comes, nothing is shown or paid.
    s.Seconds(10);
    EXPECT_EQ(s.purse().getCash(), cash);
    EXPECT_FALSE(s.Find("HouseRewarded"));
    EXPECT_TRUE(s.MsgBoxes().empty());
}

TEST(ShopPages, TheThirdPagePlaysTheCashPagesAdvertisementAndListsTheOwnedProducts) {
    StoreScene s;
    s.Seconds(1);
    UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH);
    ASSERT_TRUE(s.Tap("*/toggleTime"));
    s.run.Frames(1);
    EXPECT_EQ(s.TextAt("*/etcShopDlg/btnAdd"), "Watch an ad for gems");
    EXPECT_EQ(s.TextAt("*/etcShopDlg/btnPassive"), "Owned products");
    EXPECT_EQ(s.TextAt("*/etcShopDlg/textAdNote"), "1~20");
    const int64_t cash = s.purse().getCash();
    ASSERT_TRUE(s.Tap("*/etcShopDlg/btnAdd"));
    ASSERT_TRUE(s.Find("HouseRewarded"));
    s.Seconds(5.1);
    // The third page has to pay by the same rules as the cash page's slot: 1 to 20, recorded in
    // rewardValue, once the countdown is over.
    const int64_t paid = s.purse().getCash() - cash;
    EXPECT_GE(paid, 1);
    EXPECT_LE(paid, 20);
    EXPECT_EQ(AdsMgr::Instance()->rewardValue, paid);
    ASSERT_TRUE(s.Tap("HouseRewarded/btnAdClose"));
    s.CloseMsgBoxes();

    // The owned products' list, shown and hidden by its button; none are owned here.
    EXPECT_FALSE(s.Visible("*/etcShopDlg/passiveList"));
    // One button does both: the first tap shows the list and the second hides it again.
    ASSERT_TRUE(s.Tap("*/etcShopDlg/btnPassive"));
    EXPECT_TRUE(s.Visible("*/etcShopDlg/passiveList"));
    EXPECT_EQ(s.TextAt("*/etcShopDlg/passiveList/textPassiveList"), "You own no periodic products.");
    ASSERT_TRUE(s.Tap("*/etcShopDlg/btnPassive"));
    EXPECT_FALSE(s.Visible("*/etcShopDlg/passiveList"));
}

TEST(ShopPages, TheStandalonePages) {
    StoreScene s;
    UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH);
    // The pages as dialogs of their own open only when no page of that kind is up.
    UICashShopDlg::OpenDlg();
    EXPECT_FALSE(s.Find("*/UICashShopDlg")) << "the shop dialog's cash page is up";
    // The shop dialog must be gone before a page can open by itself. The frame after the destroy,
    // like the one after the close tap below, lets the removal take effect before anything is
    // looked up.
    s.engine().Destroy(UIInappDlg::Instance()->gameObject());
    s.run.Frames(1);
    UIGoldShopDlg::OpenDlg();
    ASSERT_TRUE(s.Find("UIRoot/UIGoldShopDlg"));
    EXPECT_EQ(s.TextAt("UIRoot/UIGoldShopDlg/panel/page/slotList/item3/btnBuy/textCost"), "300");
    ASSERT_TRUE(s.Tap("UIRoot/UIGoldShopDlg/panel/btnClose"));
    s.run.Frames(1);
    EXPECT_FALSE(s.Find("UIRoot/UIGoldShopDlg"));
}

}  // namespace
