// Effect sizing, replay and colours.
#include "ui/EffectSystem.h"
#include <algorithm>
#include <array>
#include <vector>
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "platform/Widgets.h"

namespace anvil {
using namespace platform;

// Scales each widget's size in place, so a second run would multiply by the factor again; a size
// of exactly 1 skips the search.
void EffectSystem::Awake() {
    if (size == 1.0f) return;
    std::vector<Widget*> widgets;
    gameObject()->GetComponentsInChildren(widgets, true);
    for (Widget* w : widgets) w->size = {w->size.x * size, w->size.y * size};
}

void EffectSystem::OnEnable() {
    // One tween destroyed since the last search discards the whole cached list, so the replay loop
    // below can dereference every weak handle without a test.
    if (m_found && std::any_of(m_tweens.begin(), m_tweens.end(), [](const Weak<Tween>& t) { return !t; }))
        m_found = false;
    if (!m_found) {
        std::vector<Tween*> tweens;
        gameObject()->GetComponentsInChildren(tweens, true);
        m_tweens.assign(tweens.begin(), tweens.end());
        m_found = true;
    }
    for (const Weak<Tween>& t : m_tweens) t->Restart();
}

Color EffectSystem::BandColor(int fxIndex) {
    static const std::array<Color, 5> tiers = {Color::FromHex("#B8C2CC"), Color::FromHex("#46C75A"),
                                               Color::FromHex("#4F9BFF"), Color::FromHex("#B260FF"),
                                               Color::FromHex("#FF8A2A")};
    // Out-of-range indexes take the nearest end's colour. For 13, i is 12, giving tier 2 and step
    // 2: #4F9BFF blended 20% towards white. Step stops at 4, so a blend never passes 40%.
    const int i = std::clamp(fxIndex, 1, 25) - 1;
    const int tier = i / 5, step = i % 5;
    Color c = tiers[static_cast<size_t>(tier)];
    // The last tier runs from orange to glowing red-gold; the others brighten towards white.
    const Color toward = tier == 4 ? Color::FromHex("#FFD23F") : Color::White();
    c = Color::Lerp(c, toward, 0.1f * static_cast<float>(step));
    return c;
}

void Effect_Destroy::Update(float seconds) {
    m_time += seconds;
    // Tested after adding the frame's time, so the object can outlast lifeTime by part of a frame.
    if (m_time >= lifeTime) engine().Destroy(gameObject());
}

}  // namespace anvil
