// ActorPuppet: how a battle actor looks. It follows the states its Animator enters (the actors'
// requests: walk, two attack swings, hit, two deaths) with tweens on the actor's layered
// pictures: the body bobs while idle and walking, lunges toward the target while the weapon
// swings, flashes white when hit, shakes on a critical hit, and fades away (sliding down or
// toppling) when it dies. None of it moves the actor's own object, which the battle walks.
#pragma once

#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/Widgets.h"

namespace platform {
class Animator;
struct AnimatorController;
class TweenPosition;
class TweenRotation;
class TweenAlpha;
class TweenShake;
}  // namespace platform

namespace anvil {

class ActorPuppet : public platform::Component {
public:
    platform::Animator* anim = nullptr;
    platform::GameObject* body = nullptr;         // bobs and lunges
    platform::GameObject* weaponPivot = nullptr;  // swings
    platform::Image* weapon = nullptr;            // the weapon in hand
    platform::GameObject* flash = nullptr;        // white copy of the body, shown on a hit
    platform::GameObject* fade = nullptr;         // faded out on death
    platform::GameObject* shake = nullptr;        // jolted by a critical hit

    // The states and parameters the actors' requests drive.
    static platform::AnimatorController MakeController();
    // The picture in the actor's hand.
    void SetWeapon(std::shared_ptr<const platform::Sprite> sprite);
    // A critical hit: a short decaying jolt of the pictures, back in place when it ends.
    void Shake();
    bool isShaking() const;
    // The state last entered ("Idle", "Walk", "Attack0" ...), for tests and tools.
    const std::string& lastState() const { return m_last; }

    void Awake() override;

private:
    std::string m_last;
    platform::TweenPosition* m_bodyTween = nullptr;
    platform::TweenRotation* m_swingTween = nullptr;
    platform::TweenRotation* m_topple = nullptr;
    platform::TweenAlpha* m_flashTween = nullptr;
    platform::TweenAlpha* m_fadeTween = nullptr;
    platform::TweenPosition* m_sinkTween = nullptr;
    platform::TweenShake* m_shakeTween = nullptr;

    void Enter(const std::string& state);
};

}  // namespace anvil
