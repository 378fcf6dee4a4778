// AdService: the advertising client the game talks to (interstitial, rewarded and banner
// advertisements with load, loaded test, show and destroy, and their events), and HouseAds, the
// local implementation that draws its own full-screen panels in the window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/Object.h"

namespace platform {

class Text;

class Engine;
class GameObject;

struct AdRequest {
    std::vector<std::string> keywords;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    // Events fire on the main thread, in the order: loaded or failed to load; opening; closed.
    Event<> onAdLoaded, onAdFailedToLoad, onAdOpening, onAdClosed, onAdLeavingApplication;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
};

class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    // Loaded or failed to load; then opening (or failed to show), user earned the reward, closed.
    Event<> onAdLoaded, onAdFailedToLoad, onAdOpening, onAdFailedToShow, onAdClosed;
    Event<const std::string&, double> onUserEarnedReward;  // reward type, amount
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
};

enum class AdPosition { Top, Bottom, TopLeft };

class BannerView {
public:
    virtual ~BannerView() = default;
    Event<> onAdLoaded, onAdFailedToLoad, onAdOpening, onAdClosed;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Destroy() = 0;
};

class AdService {
public:
    virtual ~AdService() = default;
    virtual void Initialize(const std::string& appId) = 0;
    virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) = 0;
    virtual std::shared_ptr<RewardedAd> CreateRewarded(const std::string& unitId) = 0;
    // The standard banner size at `position`.
    virtual std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdPosition position) = 0;
};

// What a house advertisement shows: a picture (resource path) and one line of text.
struct HouseCreative {
    std::string picture;
    std::string line;
    // Given the labels of the line and of the advertisement mark once they stand, so the game can
    // keep them in the player's language; none leaves them as written.
    std::function<void(Text& line, Text& mark)> bindLabels;
};

// House advertisements: every load succeeds (or, with fill off, fails) a short while after it
// was asked for; an interstitial can be closed after 2 seconds; a rewarded advertisement counts
// down 5 seconds and only then reports the reward; the banner is a slim strip across the top that
// changes its creative once the creatives no longer hold it.
class HouseAds final : public AdService {
public:
    static constexpr double kLoadDelay = 0.5;
    static constexpr double kInterstitialCloseAfter = 2;
    static constexpr double kRewardCountdown = 5;
    static constexpr float kBannerHeight = 60;
    // How often the banner asks whether its creative is still one to show.
    static constexpr double kBannerRecheck = 0.25;

    explicit HouseAds(Engine& engine);
    ~HouseAds() override;

    // False: every load fails (to play the not-ready paths).
    bool fill = true;
    // The creatives to promote, asked for at each show; none gives a plain panel.
    std::function<std::vector<HouseCreative>()> creatives;

    void Initialize(const std::string& appId) override;
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;
    std::shared_ptr<RewardedAd> CreateRewarded(const std::string& unitId) override;
    std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdPosition position) override;

    // Moves the house network's clock (the run calls it once per frame with the frame's seconds).
    void Tick(double seconds);

    const std::string& appId() const { return m_appId; }
    // Units asked for so far (in order).
    const std::vector<std::string>& requestedUnits() const { return m_units; }

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
    std::string m_appId;
    std::vector<std::string> m_units;
};

}  // namespace platform
