// House advertisements: panels made of the engine's own widgets, kept across scene loads and
// drawn in front of everything (z -3000), timed by engine tasks.
#include "platform/AdService.h"

#include <cmath>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/HouseWidgets.h"
#include "platform/Resources.h"
#include "platform/Widgets.h"

namespace platform {

// State shared by HouseAds and the advertisements it creates. Each holds it through a shared_ptr,
// so an advertisement that outlives HouseAds still has a valid Impl, with `owner` then null.
// Timers capture advertisements weakly; a strong capture would close a cycle from advertisement to
// Impl to timer and back.
struct HouseAds::Impl {
    Engine* engine = nullptr;
    HouseAds* owner = nullptr;
    // Pending load completions, run by Tick in the order they fall due.
    struct Timer {
        // An absolute time on `clock`, not a remaining delay: 0.5 seconds asked for at clock 10 is
        // stored as 10.5.
        double at;
        std::function<void()> fn;
    };
    double clock = 0;
    std::vector<Timer> timers;
    void After(double seconds, std::function<void()> fn) {
        timers.push_back({clock + seconds, std::move(fn)});
    }
    // Due timers are moved out before any runs, because a callback may call After, and growing
    // `timers` during the loop would invalidate the iterator. A timer added by a callback
    // therefore waits for a later tick at the earliest. Timers due in the same tick run in the
    // order they were added.
    void Tick(double seconds) {
        clock += seconds;
        std::vector<Timer> due;
        for (auto it = timers.begin(); it != timers.end();) {
            if (it->at <= clock) {
                due.push_back(std::move(*it));
                it = timers.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& t : due) t.fn();
    }
    // A round robin over the creatives, so consecutive advertisements differ.
    size_t next = 0;
    // Asks for the list afresh each time, so its length may differ between calls; the modulo keeps
    // the index in range. With `next` at 4 and three creatives it returns index 1. An empty list,
    // or no owner, gives a blank creative and does not advance the counter.
    HouseCreative NextCreative() {
        std::vector<HouseCreative> list =
            owner && owner->creatives ? owner->creatives() : std::vector<HouseCreative>{};
        if (list.empty()) return {};
        return list[next++ % list.size()];
    }
};

namespace {

using namespace house;

// The full-screen panel: an opaque cover that takes every touch, the "AD" mark, the creative's
// picture and line, a close button and a countdown label.
struct Panel {
    // Plain pointers into the engine's object tree, good only while the root exists. Whatever
    // outlasts the building of the panel keeps a Weak instead.
    GameObject* root = nullptr;
    Button* close = nullptr;
    Text* countdown = nullptr;
};

Panel MakePanel(Engine& e, const std::string& name, const HouseCreative& creative) {
    Panel p;
    p.root = e.CreateObject(name);
    // Without this a scene change would remove the panel in the middle of a showing.
    e.DontDestroyOnLoad(p.root);
    p.root->localPosition = {0, 0, kFront};
    AddImage(e, p.root, "cover", {}, {720, 1280}, kCharcoal, ImageShape::Rectangle);
    Image* card = AddImage(e, p.root, "card", {0, 40, -1}, {600, 820}, kPanel, ImageShape::RoundedRect);
    card->borderWidth = 2;
    card->borderColor = kEmber;
    // The card and the picture let touches through to the cover behind them, which stops them
    // there.
    card->raycastTarget = false;
    Text* mark = AddText(e, p.root, "textAdMark", "AD", {-290, 590, -2}, {90, 44}, 22, kMuted);
    mark->bold = true;
    Image* pic = AddImage(e, card->gameObject(), "picture", {0, 120, -1}, {420, 420}, Color::White(),
                          ImageShape::Rectangle);
    pic->raycastTarget = false;
    pic->sprite = creative.picture.empty() ? nullptr : e.resources().FindSprite(creative.picture);
    // With no picture, or one that cannot be found, a plain coloured square fills the place.
    if (!pic->sprite) pic->color = kEmber;
    Text* line =
        AddText(e, card->gameObject(), "textLine", creative.line, {0, -220, -1}, {540, 160}, 40, kTextColor);
    line->bold = true;
    // Called only once both labels exist, since the creative may take hold of either.
    if (creative.bindLabels) creative.bindLabels(*line, *mark);
    Image* btnBg = AddImage(e, p.root, "btnAdClose", {290, 590, -2}, {88, 88}, kPanel, ImageShape::Circle);
    btnBg->borderWidth = 2;
    btnBg->borderColor = kMuted;
    p.close = btnBg->gameObject()->AddComponent<Button>();
    AddText(e, btnBg->gameObject(), "text", "\u00D7", {}, {80, 80}, 48, kTextColor);
    p.countdown = AddText(e, p.root, "textAdCountdown", "", {0, -470, -2}, {600, 80}, 48, kEmber);
    p.countdown->bold = true;
    return p;
}

// Loads finish (or fail) a short while after they were asked for, as a network's would.
template <class Ad>
void FinishLoadLater(HouseAds::Impl& impl, std::weak_ptr<Ad> weak, bool fill, uint64_t generation) {
    impl.After(HouseAds::kLoadDelay, [weak, fill, generation] {
        // The locked pointer keeps the advertisement alive while its listeners run, even if one of
        // them drops the last other reference. A result is discarded if the advertisement has
        // gone, was destroyed, or has since begun a newer load.
        auto ad = weak.lock();
        if (!ad || ad->generation != generation || ad->destroyed) return;
        // The state is settled before the event fires, so a listener may call Show, or LoadAd
        // again, right away; with `loading` still set, LoadAd would return without doing anything.
        ad->loading = false;
        ad->loaded = fill;
        if (fill)
            ad->onAdLoaded.Invoke();
        else
            ad->onAdFailedToLoad.Invoke();
    });
}

// Counts down on the panel's own frames; `onEnd` runs once when the time is up, and never when
// the panel goes first.
class HouseAdCountdown final : public Component {
public:
    double seconds = 0;
    Text* label = nullptr;
    std::string endText;
    std::function<void()> onEnd;
    void Update(float dt) override {
        if (m_done) return;
        m_elapsed += dt;
        // Rounded up for the label: of 5 seconds, 4.7 left reads 5 and 0.2 left reads 1, so 0 is
        // not shown. At zero or below the end text replaces the number.
        const double left = seconds - m_elapsed;
        if (left > 0) {
            if (label) label->text = std::to_string(static_cast<int>(std::ceil(left)));
            return;
        }
        // Set before the callback, so it cannot run a second time.
        m_done = true;
        if (label) label->text = endText;
        if (onEnd) onEnd();
    }

private:
    double m_elapsed = 0;
    bool m_done = false;
};

// What the two full-screen advertisements share: their panel, its closing, their load state.
template <class Base>
class HouseFullScreenAd : public Base {
public:
    bool loaded = false, loading = false, destroyed = false;
    // Raised by each load, so that a pending completion can tell whether it still belongs to the
    // latest one.
    uint64_t generation = 0;

protected:
    explicit HouseFullScreenAd(std::shared_ptr<HouseAds::Impl> impl) : m_impl(std::move(impl)) {}
    std::shared_ptr<HouseAds::Impl> m_impl;
    Weak<GameObject> m_panel;

    void ClosePanel() {
        // The destructors come through here too, possibly after the engine has gone, so the engine
        // is asked for only while there is one. If the panel has already been destroyed elsewhere,
        // the weak reference gives null and nothing is done.
        if (auto* p = m_panel.Get(); p && Engine::HasCurrent()) p->engine().Destroy(p);
        m_panel.Reset();
    }
    // The panel goes before the event, so a listener may show the next advertisement at once; Show
    // refuses while a panel stands.
    void Closed() {
        ClosePanel();
        this->onAdClosed.Invoke();
    }
    // A fresh load; `Self` hears how it ended later.
    template <class Self>
    void StartLoad(Self& self) {
        loading = true;
        loaded = false;
        FinishLoadLater<Self>(*m_impl, self.weak_from_this(), m_impl->owner->fill, ++generation);
    }
    // The panel `name` with the next creative, closing through Closed, and its countdown of `seconds`.
    struct Shown {
        Panel panel;
        HouseAdCountdown* countdown;
    };
    template <class Self>
    Shown ShowPanel(Self& self, const char* name, double seconds) {
        Panel p = MakePanel(*m_impl->engine, name, m_impl->NextCreative());
        m_panel = p.root;
        // The button belongs to the panel, so its listener holds the advertisement weakly and does
        // not keep it alive.
        std::weak_ptr<Self> weak = self.weak_from_this();
        p.close->onClick.AddListener([weak] {
            if (auto ad = weak.lock()) ad->Closed();
        });
        auto* countdown = p.root->AddComponent<HouseAdCountdown>();
        countdown->seconds = seconds;
        countdown->label = p.countdown;
        return {p, countdown};
    }
};

// Loading, showing and closing form a cycle that can repeat until Destroy, after which loads and
// showings are refused for good. It must be owned by a shared_ptr: otherwise weak_from_this yields
// nothing and neither the load's completion nor the close button would reach it.
class HouseInterstitial final : public HouseFullScreenAd<InterstitialAd>,
                                public std::enable_shared_from_this<HouseInterstitial> {
public:
    explicit HouseInterstitial(std::shared_ptr<HouseAds::Impl> impl) : HouseFullScreenAd(std::move(impl)) {}
    ~HouseInterstitial() override { ClosePanel(); }

    void LoadAd(const AdRequest&) override {
        if (destroyed || loading) return;
        StartLoad(*this);
    }
    bool IsLoaded() const override { return loaded && !destroyed; }
    void Show() override {
        if (!IsLoaded() || m_panel) return;
        loaded = false;  // one showing per load
        auto [p, countdown] = ShowPanel(*this, "HouseInterstitial", HouseAds::kInterstitialCloseAfter);
        // The close button is dead until the countdown ends and switches it back on.
        p.close->SetInteractable(false);
        Weak<Button> close(p.close);
        countdown->onEnd = [close] {
            if (auto* b = close.Get()) b->SetInteractable(true);
        };
        // Sent last, when the panel and its countdown are complete.
        onAdOpening.Invoke();
    }
    // Takes the panel away without the closed event. A load still pending finds `destroyed` set
    // and reports nothing.
    void Destroy() override {
        destroyed = true;
        loaded = false;
        ClosePanel();
    }
};

// Unlike the interstitial, it has no Destroy and reports a refused showing through an event
// instead of ignoring it.
class HouseRewarded final : public HouseFullScreenAd<RewardedAd>,
                            public std::enable_shared_from_this<HouseRewarded> {
public:
    explicit HouseRewarded(std::shared_ptr<HouseAds::Impl> impl) : HouseFullScreenAd(std::move(impl)) {}
    ~HouseRewarded() override { ClosePanel(); }

    void LoadAd(const AdRequest&) override {
        if (loading) return;
        StartLoad(*this);
    }
    bool IsLoaded() const override { return loaded; }
    void Show() override {
        // A new load may finish while a panel is still up; Show then fails but leaves `loaded`
        // set, so that load can be used after closing.
        if (!loaded || m_panel) {
            onAdFailedToShow.Invoke();
            return;
        }
        loaded = false;
        // The close button works from the start. Closing after 3 of the 5 seconds destroys the
        // countdown with the panel, so no reward is reported. When the time runs out the reward is
        // reported, but the panel stays until the player closes it.
        HouseAdCountdown* countdown = ShowPanel(*this, "HouseRewarded", HouseAds::kRewardCountdown).countdown;
        std::weak_ptr<HouseRewarded> weak = weak_from_this();
        countdown->endText = "\u2713";
        countdown->onEnd = [weak] {
            if (auto self = weak.lock()) self->onUserEarnedReward.Invoke("reward", 1);
        };
        onAdOpening.Invoke();
    }
};

// Has no public way to show it: a successful load puts up the strip, which then checks its
// creative at intervals until the banner is destroyed.
class HouseBanner final : public BannerView, public std::enable_shared_from_this<HouseBanner> {
public:
    explicit HouseBanner(std::shared_ptr<HouseAds::Impl> impl) : m_impl(std::move(impl)) {}
    ~HouseBanner() override { Destroy(); }
    bool loaded = false, loading = false, destroyed = false;
    uint64_t generation = 0;

    void LoadAd(const AdRequest&) override {
        if (destroyed || loading) return;
        loading = true;
        std::weak_ptr<HouseBanner> weak = weak_from_this();
        // The event is a member of this same banner, so a strong capture would keep the banner
        // alive for ever.
        onAdLoaded.AddListener([weak] {
            if (auto self = weak.lock()) self->ShowStrip();
        });
        FinishLoadLater<HouseBanner>(*m_impl, weak, m_impl->owner->fill, ++generation);
    }
    // May run more than once, as the destructor calls it again; the reset reference makes the
    // second call do nothing. Setting `destroyed` also ends the chain of rechecks.
    void Destroy() override {
        destroyed = true;
        if (auto* p = m_strip.Get(); p && Engine::HasCurrent()) p->engine().Destroy(p);
        m_strip.Reset();
    }

private:
    std::shared_ptr<HouseAds::Impl> m_impl;
    Weak<GameObject> m_strip;
    HouseCreative m_shown;
    // These point into the strip's own widgets and may be used only while `m_strip` is set.
    Image* m_picture = nullptr;
    Text* m_line = nullptr;
    Text* m_mark = nullptr;

    void Show(const HouseCreative& c) {
        Engine& e = *m_impl->engine;
        m_shown = c;
        m_picture->sprite = c.picture.empty() ? nullptr : e.resources().FindSprite(c.picture);
        // White leaves the picture's colours as they are; without a picture the square is tinted
        // instead.
        m_picture->color = m_picture->sprite ? Color::White() : kEmber;
        m_line->text = c.line;
        if (c.bindLabels) c.bindLabels(*m_line, *m_mark);
    }
    // The strip keeps its creative while it is still one to show; once it is not (the screen
    // now shown is the one it promotes, or the language changed), the next one takes its place.
    void Recheck() {
        // Without a strip the widget pointers must not be touched, and without an owner there is
        // no list to compare with.
        if (destroyed || !m_strip || !m_impl->owner) return;
        const std::vector<HouseCreative> list =
            m_impl->owner->creatives ? m_impl->owner->creatives() : std::vector<HouseCreative>{};
        bool current = false;
        // Creatives are compared by picture and line, as std::function has no comparison between
        // two callables. A changed wording therefore counts as a new creative, and an empty list
        // matches nothing, which leaves the strip blank.
        for (const HouseCreative& c : list)
            current = current || (c.picture == m_shown.picture && c.line == m_shown.line);
        if (!current) Show(m_impl->NextCreative());
    }
    // Each timer runs once and sets the next one, so the checks stop by themselves when the banner
    // is destroyed or gone.
    void CheckLater() {
        std::weak_ptr<HouseBanner> weak = weak_from_this();
        m_impl->After(HouseAds::kBannerRecheck, [weak] {
            if (auto self = weak.lock()) {
                self->Recheck();
                if (!self->destroyed) self->CheckLater();
            }
        });
    }

    void ShowStrip() {
        // At most one strip: a later load leaves the one that stands.
        if (destroyed || m_strip) return;
        Engine& e = *m_impl->engine;
        const HouseCreative c = m_impl->NextCreative();
        GameObject* root = e.CreateObject("HouseBanner");
        e.DontDestroyOnLoad(root);
        // The centre is at 640 - 30 = 610, so the strip covers 580 to 640, the top of the
        // 1280-high layout.
        root->localPosition = {0, 640 - HouseAds::kBannerHeight / 2, -900};
        Image* bg =
            AddImage(e, root, "strip", {}, {720, HouseAds::kBannerHeight}, kPanel, ImageShape::Rectangle);
        bg->raycastTarget = false;
        AddImage(e, root, "edge", {0, -HouseAds::kBannerHeight / 2 + 1, -1}, {720, 2}, kEmber,
                 ImageShape::Rectangle)
            ->raycastTarget = false;
        m_mark = AddText(e, root, "textAdMark", "AD", {-320, 0, -1}, {60, 40}, 22, kMuted);
        m_mark->bold = true;
        m_picture =
            AddImage(e, root, "picture", {-250, 0, -1}, {48, 48}, Color::White(), ImageShape::Rectangle);
        m_picture->raycastTarget = false;
        // Centred at 60 and 560 wide, the line begins at -220, just right of the picture's edge at
        // -226.
        m_line = AddText(e, root, "textLine", "", {60, 0, -1}, {560, 50}, 22, kTextColor);
        m_line->alignment = TextAlign::Left;
        m_line->wrap = false;
        // Set before the creative is shown and the checks begin, since Recheck does nothing
        // without it.
        m_strip = root;
        Show(c);
        CheckLater();
    }
};

}  // namespace

HouseAds::HouseAds(Engine& engine) : m_impl(std::make_shared<Impl>()) {
    m_impl->engine = &engine;
    m_impl->owner = this;
}

// Advertisements may still hold the shared state; a null owner tells them that the creatives can
// no longer be asked for.
HouseAds::~HouseAds() { m_impl->owner = nullptr; }

void HouseAds::Tick(double seconds) { m_impl->Tick(seconds); }

void HouseAds::Initialize(const std::string& appId) { m_appId = appId; }

// The unit id is only recorded; it has no influence on the advertisement created.
std::shared_ptr<InterstitialAd> HouseAds::CreateInterstitial(const std::string& unitId) {
    m_units.push_back(unitId);
    return std::make_shared<HouseInterstitial>(m_impl);
}

std::shared_ptr<RewardedAd> HouseAds::CreateRewarded(const std::string& unitId) {
    m_units.push_back(unitId);
    return std::make_shared<HouseRewarded>(m_impl);
}

// The position is not used: the strip has one fixed place at the top.
std::shared_ptr<BannerView> HouseAds::CreateBanner(const std::string& unitId, AdPosition) {
    m_units.push_back(unitId);
    return std::make_shared<HouseBanner>(m_impl);
}

}  // namespace platform
