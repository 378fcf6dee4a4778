// The effect components: EffectSystem sizes an effect once and replays its motion each time it
// is shown; Effect_Destroy removes a one-shot effect once it has played.
#pragma once
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Tween.h"

#include <vector>

namespace anvil {

class EffectSystem : public platform::Component {
public:
    float size = 1.0f;  // factor on the size of every picture below it, applied once
    void Awake() override;
    // Shown again (switched off and on): every tween below starts over.
    void OnEnable() override;
    // The effect's colour scheme for a weapon band's effect number (1 to 25): iron grey, then
    // green, blue, purple, orange and red-gold, five bands each, brightening within a tier.
    static platform::Color BandColor(int fxIndex);

private:
    // Its tweens, found once the effect is built (a piece destroyed since sends the search again):
    // an effect replayed at every strengthening attempt walks no tree.
    std::vector<platform::Weak<platform::Tween>> m_tweens;
    bool m_found = false;
};

class Effect_Destroy : public platform::Component {
public:
    float lifeTime = 2.5f;
    void Update(float seconds) override;

private:
    float m_time = 0;
};

}  // namespace anvil
