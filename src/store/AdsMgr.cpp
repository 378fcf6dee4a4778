// Advertising: the manager and the network adapter.
#include "store/AdsMgr.h"

#include <utility>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "store/StoreUtil.h"
#include "ui/UIMsgBoxMgr.h"

namespace anvil {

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

void VendorAds::RequestInterstitial() {
    if (m_isLoadingPopup) return;
    platform::AdService* s = Service();
    if (!s) return;
    m_isLoadingPopup = true;
    if (m_popup) m_popup->Destroy();
    m_popup = s->CreateInterstitial(InterstitialId);
    // The handlers reach the adapter through a weak handle: the advertisement may outlive it.
    platform::Weak<VendorAds> self(this);
    auto set = [self](bool on) {
        return [self, on] {
            if (auto* v = self.Get()) v->m_isLoadingPopup = on;
        };
    };
    m_popup->onAdLoaded.AddListener(set(false));
    m_popup->onAdFailedToLoad.AddListener(set(false));
    m_popup->onAdOpening.AddListener(set(true));
    m_popup->onAdClosed.AddListener(set(false));
    m_popup->onAdClosed.AddListener([self] {
        if (auto* v = self.Get()) v->m_reloadPopup = true;
    });
    m_popup->onAdLeavingApplication.AddListener(set(false));
    m_popup->LoadAd({{"game"}});
}

void VendorAds::CreateAndLoadRewardedAd() {
    platform::AdService* s = Service();
    if (!s) return;
    m_reward = s->CreateRewarded(rewardId);
    platform::Weak<VendorAds> self(this);
    auto set = [self](bool on) {
        return [self, on] {
            if (auto* v = self.Get()) v->m_isLoadingReward = on;
        };
    };
    m_reward->onAdLoaded.AddListener(set(false));
    m_reward->onAdFailedToLoad.AddListener(set(false));
    m_reward->onAdFailedToShow.AddListener(set(false));
    m_reward->onAdClosed.AddListener(set(false));
    m_reward->onAdClosed.AddListener([self] {
        if (auto* v = self.Get()) v->m_reloadReward = true;
    });
    m_reward->onAdOpening.AddListener(set(true));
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
    if (std::exchange(m_reloadPopup, false)) RequestInterstitial();
    if (std::exchange(m_reloadReward, false)) CreateAndLoadRewardedAd();
}

void VendorAds::LoadCheck() {
    if (!m_reward || !m_reward->IsLoaded()) CreateAndLoadRewardedAd();
    if (!m_popup || !m_popup->IsLoaded()) RequestInterstitial();
}

bool VendorAds::IsRewardReady() {
    return m_reward && m_reward->IsLoaded();
}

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
    RequestInterstitial();
    return false;
}

void VendorAds::ShowBanner() {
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

void AdsMgr::Awake() {
    m_vendor = gameObject()->AddComponent<VendorAds>();
}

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
void AdsMgr::LoadAds() {
    LoadCheck();
}
bool AdsMgr::ShowPopup() {
    return m_vendor && m_vendor->ShowPopup();
}

void AdsMgr::ShowReward(eREWARD_TYPE type, int32_t value_1, int32_t value_2) {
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
    store::PayCash(rewardValue);
}

}  // namespace anvil
