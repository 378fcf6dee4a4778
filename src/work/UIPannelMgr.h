// UIPannelMgr, UIPannelDamage and UIPannelData: the floating numbers of the work battle. Numbers
// queue per side (the hero's, the enemy's) and each side shows at most one every half second, so
// that bursts stay readable; each label rises and fades, then removes itself.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "base/XcSingleton.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"

namespace anvil {

struct UIPannelData {
    int64_t damage = 0;
    platform::Color text_color = platform::Color::White();
    std::string text_dest;
};

// One label, made from "UI/UIGoldPannel".
class UIPannelDamage : public platform::Component {
public:
    platform::Text* textDamage = nullptr;
    platform::TweenPosition* positionTween = nullptr;
    platform::TweenAlpha* fadeTween = nullptr;  // optional: fades over the rise
    // The word a critical extra carries; its label is drawn larger, in `criticalColor` when the
    // label sets one (alpha above 0), else in the colour it was queued with.
    static constexpr const char* kCriticalDest = "cri";
    static constexpr int kCriticalFontGrowth = 14;
    platform::Color criticalColor{0, 0, 0, 0};

    void Awake() override;
    void Open(const std::string& dest, int64_t amount, platform::Color color, platform::Vec3 position);
};

class UIPannelMgr : public MonoSingletonBase<UIPannelMgr> {
public:
    static constexpr float kPace = 0.5f;      // seconds between two labels of one side
    static constexpr float kIdleCap = 10.0f;  // the side timers stop growing here
    static constexpr const char* kLabelPath = "UI/UIGoldPannel";

    platform::Vec3 hpPosition{-150, 0, 0};     // where hero-side labels start
    platform::Vec3 attackPosition{150, 0, 0};  // where enemy-side labels start

    // A critical extra was queued: the blow that carries it is landing now (the label itself
    // may wait for its turn). The work screen shakes the struck enemy.
    platform::Event<> onCritical;

    // Queue a label on the enemy side / on the hero side.
    void Create(const std::string& dest, int64_t amount, platform::Color color);
    void Create_player(const std::string& dest, int64_t amount, platform::Color color);
    size_t queued() const { return m_list.size(); }
    size_t queued_player() const { return m_list_player.size(); }

    // Queues the work battle's blows while it lives.
    void Awake() override;
    void OnDestroy() override;
    void Update(float seconds) override;

private:
    size_t m_onEnemyHurt = 0, m_onCriticalExtra = 0, m_onHeroHurt = 0;
    std::deque<UIPannelData> m_list;
    std::deque<UIPannelData> m_list_player;
    float m_time = kIdleCap;
    float m_time_player = kIdleCap;

    static void Pace(std::deque<UIPannelData>& list, float& timer, float dt, platform::Vec3 at);
    static void Show(const UIPannelData& data, platform::Vec3 at);
};

}  // namespace anvil
