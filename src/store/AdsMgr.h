// AdsMgr: the game's entry to advertising. It remembers what the next rewarded advertisement
// pays and pays it when the network reports the reward earned; everything else goes to the
// network adapter VendorAds, which drives the platform's advertising client.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/XcSingleton.h"
#include "platform/AdService.h"
#include "platform/Component.h"

namespace anvil {

// The adapter base: every operation does nothing and answers false.
class Ads : public platform::Component {
public:
    virtual void Init() {}
    virtual void LoadCheck() {}
    virtual bool ShowPopup() { return false; }
    virtual bool IsRewardReady() { return false; }
    virtual bool ShowReward() { return false; }
    virtual void ShowBanner() {}
    virtual void HideBanner() {}
    virtual void UpdateLogic() {}
};

class VendorAds : public Ads {
public:
    std::shared_ptr<platform::InterstitialAd> m_popup;
    std::shared_ptr<platform::RewardedAd> m_reward;
    std::shared_ptr<platform::BannerView> bannerView;
    bool m_isLoadingPopup = false;
    bool m_isLoadingReward = false;
    // Identifiers at the advertising network: build settings.
    std::string appId = ANVIL_ADS_APP_ID;
    std::string rewardId = ANVIL_ADS_REWARD_ID;
    std::string InterstitialId = ANVIL_ADS_INTERSTITIAL_ID;
    std::string banner = ANVIL_ADS_BANNER_ID;

    void Init() override;
    void LoadCheck() override;
    bool ShowPopup() override;
    bool IsRewardReady() override;
    bool ShowReward() override;
    void ShowBanner() override;
    void HideBanner() override;

    void RequestInterstitial();
    void CreateAndLoadRewardedAd();
    // A closed advertisement is replaced by a fresh load on the next frame, so the next request
    // finds one ready.
    void Update(float seconds) override;

private:
    bool m_reloadPopup = false;
    bool m_reloadReward = false;
    platform::AdService* Service() const;
    // A handler that sets `flag` to `on`, through a weak handle: the advertisement may outlive
    // the adapter.
    std::function<void()> Set(bool VendorAds::*flag, bool on);
    // `loading` stays up from the advertisement's opening until it loads, fails or closes; a close
    // also raises `reload`.
    template <class Ad>
    void WatchLoading(Ad& ad, bool VendorAds::*loading, bool VendorAds::*reload);
};

class AdsMgr : public PersistentMgr<AdsMgr> {
public:
    static constexpr const char* kObjectName = "AdsMgr";
    enum class eREWARD_TYPE { timeRecovery = 0, gold = 1, cash = 2 };

    eREWARD_TYPE rewardType = eREWARD_TYPE::timeRecovery;
    int32_t rewardValue = 0;
    int32_t rewardValue_1 = 0;
    VendorAds* m_vendor = nullptr;

    void Awake() override;
    void Init();
    void ShowBanner();
    void HideBanner();
    void LoadCheck();
    void LoadAds();
    // True when an interstitial was shown.
    bool ShowPopup();
    // A rewarded advertisement is loaded and a press would show it.
    bool IsRewardReady() const;
    // Starts a fresh load when no rewarded advertisement is ready or showing (a failed load is not
    // retried by itself).
    void KeepRewardLoading();
    // Shows a rewarded advertisement that pays `type` with `value_1` once earned. When none is
    // ready a load starts and the player is told there is none to show yet (text 1376).
    void ShowReward(eREWARD_TYPE type, int32_t value_1, int32_t value_2);
    // Pays the pending reward (only cash pays).
    void Reward();
};

}  // namespace anvil
