// House advertisements and the advertising manager: loads, events in order, the 2-second close of
// an interstitial, the 5-second countdown of a rewarded advertisement, banners, and fill off.
#include <gtest/gtest.h>

#include "platform/AdService.h"
#include "store/AdsMgr.h"
#include "support/StoreScene.h"

using namespace anvil;
using store_test::StoreScene;

namespace {

// Collects event names in the order they fire. The functions made by Add hold a pointer to this
// object, so it must not be moved or copied while they are attached, and it must outlive the last
// event.
struct Recorder {
    std::vector<std::string> events;
    std::function<void()> Add(const char* name) {
        return [this, name] { events.push_back(name); };
    }
};

TEST(HouseAds, EventsFireInOrderAndTheRewardOnlyAtTheCountdownsEnd) {
    StoreScene s;
    platform::HouseAds& ads = s.run.rt().houseAds();
    Recorder rec;
    auto reward = ads.CreateRewarded("unit-r");
    reward->onAdLoaded.AddListener(rec.Add("loaded"));
    reward->onAdOpening.AddListener(rec.Add("opening"));
    reward->onAdClosed.AddListener(rec.Add("closed"));
    // This event passes two arguments, so it needs its own lambda; Add makes functions that take
    // none.
    reward->onUserEarnedReward.AddListener(
        [&](const std::string&, double) { rec.events.push_back("earned"); });
    reward->LoadAd({});
    EXPECT_FALSE(reward->IsLoaded()) << "a load takes a moment";
    s.Seconds(platform::HouseAds::kLoadDelay + 0.1);
    ASSERT_TRUE(reward->IsLoaded());
    reward->Show();
    EXPECT_TRUE(s.Visible("HouseRewarded"));
    // After 4.5 of the 5 seconds the display still says 1, since the remaining half second is
    // rounded up, and nothing has been earned yet.
    s.Seconds(4.5);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"loaded", "opening"}));
    EXPECT_EQ(s.TextAt("HouseRewarded/textAdCountdown"), "1");
    // This brings the total to 5.5 seconds, past the countdown, so the reward is earned before the
    // close button is tapped.
    s.Seconds(1);
    ASSERT_TRUE(s.Tap("HouseRewarded/btnAdClose"));
    // The closed advertisement needs a frame to leave the scene before the search below.
    s.run.Frames(1);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"loaded", "opening", "earned", "closed"}));
    EXPECT_FALSE(s.Find("HouseRewarded"));
    EXPECT_FALSE(reward->IsLoaded()) << "one showing per load";

    // An interstitial's close button works after 2 seconds.
    Recorder pop;
    auto inter = ads.CreateInterstitial("unit-i");
    inter->onAdLoaded.AddListener(pop.Add("loaded"));
    inter->onAdOpening.AddListener(pop.Add("opening"));
    inter->onAdClosed.AddListener(pop.Add("closed"));
    inter->LoadAd({{"game"}});
    s.Seconds(0.6);
    inter->Show();
    // The tap at 1.5 seconds must fail and the one at 2.1 seconds must work, which puts the
    // 2-second limit between them.
    s.Seconds(1.5);
    EXPECT_FALSE(s.Tap("HouseInterstitial/btnAdClose"));
    s.Seconds(0.6);
    EXPECT_TRUE(s.Tap("HouseInterstitial/btnAdClose"));
    EXPECT_EQ(pop.events, (std::vector<std::string>{"loaded", "opening", "closed"}));
}

TEST(HouseAds, WithFillOffEveryLoadFailsAndShowingFails) {
    anvil::AppOptions o;
    o.adsFill = "NONE";
    StoreScene s(o);
    Recorder rec;
    auto reward = s.run.rt().houseAds().CreateRewarded("unit-r");
    reward->onAdFailedToLoad.AddListener(rec.Add("failed to load"));
    reward->onAdFailedToShow.AddListener(rec.Add("failed to show"));
    reward->LoadAd({});
    s.Seconds(1);
    // Nothing was loaded, so Show reports a failure and puts nothing on the screen.
    reward->Show();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"failed to load", "failed to show"}));
    EXPECT_FALSE(s.Find("HouseRewarded"));
}

TEST(AdsMgr, InitLoadsBothAdvertisementsAndASecondInterstitialRequestWhileLoadingDoesNothing) {
    StoreScene s({}, false, false);
    platform::HouseAds& ads = s.run.rt().houseAds();
    EXPECT_EQ(ads.appId(), ANVIL_ADS_APP_ID);
    // The order is checked too: the interstitial is requested first, then the rewarded
    // advertisement.
    EXPECT_EQ(ads.requestedUnits(),
              (std::vector<std::string>{ANVIL_ADS_INTERSTITIAL_ID, ANVIL_ADS_REWARD_ID}));
    VendorAds* vendor = AdsMgr::Instance()->m_vendor;
    // The flag is set by hand to imitate a load in progress. The request must then return without
    // asking for a third unit.
    vendor->m_isLoadingPopup = true;
    vendor->RequestInterstitial();
    EXPECT_EQ(ads.requestedUnits().size(), 2u);
}

TEST(AdsMgr, OnlyACashRewardPaysAndBannersDoNotPileUp) {
    StoreScene s;
    // Read once for all three cases, which works because the only paying case comes last.
    const int64_t cash = s.purse().getCash();
    struct Case {
        AdsMgr::eREWARD_TYPE type;
        int64_t paid;
    };
    for (const Case& c : {Case{AdsMgr::eREWARD_TYPE::gold, 0}, Case{AdsMgr::eREWARD_TYPE::timeRecovery, 0},
                          Case{AdsMgr::eREWARD_TYPE::cash, 7}}) {
        AdsMgr::Instance()->rewardType = c.type;
        // The value is 7 every time, so only the type decides whether anything is paid.
        AdsMgr::Instance()->rewardValue = 7;
        AdsMgr::Instance()->Reward();
        EXPECT_EQ(s.purse().getCash(), cash + c.paid);
    }
    // One message in total: the gold and time recovery cases neither pay nor announce anything.
    EXPECT_EQ(s.MsgBoxes(), (std::vector<std::string>{"You received 7 gems!"}));

    // The test scene's banner came up with the scene; asking twice still leaves one.
    s.Seconds(1);
    AdsMgr::Instance()->ShowBanner();
    AdsMgr::Instance()->ShowBanner();
    s.Seconds(1);
    int banners = 0;
    for (auto& r : s.engine().persistentRoots())
        banners += r->name() == "HouseBanner" && !r->destroyPending();
    EXPECT_EQ(banners, 1);
}

}  // namespace
