// Advertising: the manager and the network adapter.
#include "store/AdsMgr.h"

#include <utility>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "store/StoreManagement.h"
#include "store/StoreUtil.h"
#include "ui/UIMsgBoxMgr.h"

namespace anvil {

// Loads, shows and replaces the interstitial, the rewarded advertisement and the banner, and pays
// the player for a rewarded one. Calls go from AdsMgr through m_vendor to VendorAds, which asks
// the engine for its service and hangs handlers on the advertisements it creates. The interstitial
// and rewarded handlers set flags, and an earned reward also goes back to AdsMgr::Reward; Update
// reads the reload flags and starts the next load. Awake has to run before Init, since it adds the
// adapter that Init uses.
platform::AdService* VendorAds::Service() const {
    platform::AdService* s = engine().ads();
    if (!s) platform::Log::Error("VendorAds::Service()[ null == adService ]");
    return s;
}

void VendorAds::Init() {
    platform::AdService* s = Service();
    if (!s) return;
    s->Initialize(appId);
    RequestInterstitial();
    CreateAndLoadRewardedAd();
}

// The member pointer picks the flag, so one handler body serves them all; once the adapter is gone
// the weak handle yields null and the call does nothing.
std::function<void()> VendorAds::Set(bool VendorAds::*flag, bool on) {
    return [self = platform::Weak<VendorAds>(this), flag, on] {
        if (auto* v = self.Get()) v->*flag = on;
    };
}

template <class Ad>
void VendorAds::WatchLoading(Ad& ad, bool VendorAds::*loading, bool VendorAds::*reload) {
    ad.onAdLoaded.AddListener(Set(loading, false));
    ad.onAdFailedToLoad.AddListener(Set(loading, false));
    ad.onAdOpening.AddListener(Set(loading, true));
    // A close lowers the loading flag and raises the reload flag. The new load waits for Update,
    // so the advertisement is not replaced from inside its own close event.
    ad.onAdClosed.AddListener(Set(loading, false));
    ad.onAdClosed.AddListener(Set(reload, true));
}

void VendorAds::RequestInterstitial() {
    if (m_isLoadingPopup) return;
    platform::AdService* s = Service();
    if (!s) return;
    // Raised only once the service is known: set earlier, a missing service would leave it up and
    // block later requests at the check above.
    m_isLoadingPopup = true;
    if (m_popup) m_popup->Destroy();
    m_popup = s->CreateInterstitial(InterstitialId);
    WatchLoading(*m_popup, &VendorAds::m_isLoadingPopup, &VendorAds::m_reloadPopup);
    m_popup->onAdLeavingApplication.AddListener(Set(&VendorAds::m_isLoadingPopup, false));
    m_popup->LoadAd({{"game"}});
}

void VendorAds::CreateAndLoadRewardedAd() {
    platform::AdService* s = Service();
    if (!s) return;
    m_reward = s->CreateRewarded(rewardId);
    WatchLoading(*m_reward, &VendorAds::m_isLoadingReward, &VendorAds::m_reloadReward);
    m_reward->onAdFailedToShow.AddListener(Set(&VendorAds::m_isLoadingReward, false));
    platform::Weak<VendorAds> self(this);
    // The type and amount the network reports are not used: the game knows what it asked for.
    m_reward->onUserEarnedReward.AddListener([self](const std::string&, double) {
        if (auto* v = self.Get()) {
            if (AdsMgr::Exists()) AdsMgr::Instance()->Reward();
            v->m_isLoadingReward = false;
        }
    });
    m_reward->LoadAd({});
}

void VendorAds::Update(float) {
    // The exchange reads and lowers the flag in one step, so one close starts one reload.
    if (std::exchange(m_reloadPopup, false)) RequestInterstitial();
    if (std::exchange(m_reloadReward, false)) CreateAndLoadRewardedAd();
}

void VendorAds::LoadCheck() {
    if (!m_reward || !m_reward->IsLoaded()) CreateAndLoadRewardedAd();
    if (!m_popup || !m_popup->IsLoaded()) RequestInterstitial();
}

bool VendorAds::IsRewardReady() { return m_reward && m_reward->IsLoaded(); }

bool VendorAds::ShowReward() {
    if (IsRewardReady()) {
        m_reward->Show();
        return true;
    }
    CreateAndLoadRewardedAd();
    return false;
}

bool VendorAds::ShowPopup() {
    if (m_popup && m_popup->IsLoaded()) {
        m_popup->Show();
        return true;
    }
    // False tells the caller that nothing went on screen; the load requested here serves a later
    // call.
    RequestInterstitial();
    return false;
}

void VendorAds::ShowBanner() {
    // Drops the previous banner first, so the adapter holds at most one.
    HideBanner();
    platform::AdService* s = Service();
    if (!s) return;
    bannerView = s->CreateBanner(banner, platform::AdPosition::TopLeft);
    for (auto* e : {&bannerView->onAdLoaded, &bannerView->onAdFailedToLoad, &bannerView->onAdOpening,
                    &bannerView->onAdClosed})
        e->AddListener([] {});
    bannerView->LoadAd({});
}

void VendorAds::HideBanner() {
    if (bannerView) bannerView->Destroy();
    bannerView.reset();
}

void AdsMgr::Awake() { m_vendor = gameObject()->AddComponent<VendorAds>(); }

void AdsMgr::Init() {
    if (m_vendor) m_vendor->Init();
}
void AdsMgr::ShowBanner() {
    if (m_vendor) m_vendor->ShowBanner();
}
void AdsMgr::HideBanner() {
    if (m_vendor) m_vendor->HideBanner();
}
void AdsMgr::LoadCheck() {
    if (m_vendor) m_vendor->LoadCheck();
}
void AdsMgr::LoadAds() { LoadCheck(); }
bool AdsMgr::ShowPopup() { return m_vendor && m_vendor->ShowPopup(); }
bool AdsMgr::IsRewardReady() const { return m_vendor && m_vendor->IsRewardReady(); }
void AdsMgr::KeepRewardLoading() {
    // The flag goes up when the advertisement opens, so one on screen is not replaced.
    if (!m_vendor || m_vendor->IsRewardReady() || m_vendor->m_isLoadingReward) return;
    m_vendor->CreateAndLoadRewardedAd();
}

void AdsMgr::ShowReward(eREWARD_TYPE type, int32_t value_1, int32_t value_2) {
    // Stored before anything is shown, because Reward reads these fields when the network reports
    // the reward earned. With cash and 50, Reward later calls PayCash(50).
    rewardType = type;
    rewardValue = value_1;
    rewardValue_1 = value_2;
    if (!m_vendor) return;
    if (m_vendor->IsRewardReady()) {
        m_vendor->ShowReward();
        return;
    }
    m_vendor->LoadCheck();
    // The press was seen: say that there is nothing to show yet.
    UIMsgBoxMgr::Instance()->Notice(1376);
}

void AdsMgr::Reward() {
    if (rewardType != eREWARD_TYPE::cash) return;
    StoreManagement::PayCash(rewardValue);
}

}  // namespace anvil
