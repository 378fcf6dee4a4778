// DragonEntity: one dragon hovering over the hero on the work field. Each owned kind acts on its
// own clock during a battle: three give the hero a timed buff through WorkManagement and the
// silver one heals him.
#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Object.h"

namespace platform {
class Animator;
class GameObject;
class Image;
}  // namespace platform

namespace anvil {

class DragonEntity : public platform::Component {
public:
    enum class eKIND : int32_t { fire = 0, land = 1, silver = 2, steel = 3, ice = 4 };

    platform::GameObject* attackEffect = nullptr;
    eKIND kind = eKIND::fire;
    // The small ring that fills as the next action nears (drawing only).
    platform::Image* cooldownRing = nullptr;

    // Hides the effect, keeps the level, and shows the dragon exactly when it is owned.
    void Open(int32_t level);
    int32_t getLevel() const { return m_level; }
    float getAttackTime() const { return m_attackTime; }
    float getMaxAttackTime() const { return m_maxAttackTime; }
    // The amount the dragon of `kind` gives at `level`: a percentage, or hit points for silver.
    static int64_t Ability(eKIND kind, int32_t level);

    void Start() override;
    void Update(float seconds) override;

private:
    float m_attackTime = 0;
    float m_maxAttackTime = 1.0f;
    int32_t m_level = 0;
    platform::Weak<platform::Animator> m_anim;

    void Act();
};

}  // namespace anvil
