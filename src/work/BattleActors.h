// The battle actors: the hero and the enemy of a work battle, each an object made of small
// components that talk by named events. They decide when blows land and what the actor shows;
// every number comes from WorkManagement, which they call at the moment of each blow. The same
// simulation runs headless and in the window: how it looks follows the Animator's parameters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace platform {
class Animator;
class GameObject;
}  // namespace platform

namespace anvil {

class Alive;
class Fighter;

// A stalled window (a drag, a debugger) must not let an actor skip through a whole attack in
// one frame: the battle takes at most this many seconds from any one frame and slows instead.
inline constexpr float kMaxBattleFrameSeconds = 0.1f;
inline float BattleSeconds(float seconds) {
    return seconds < 0 ? 0 : (seconds > kMaxBattleFrameSeconds ? kMaxBattleFrameSeconds : seconds);
}

// One event, sent by name to every actor component on one actor.
struct ActorEvent {
    std::string_view name;
    bool faceLeft = false;        // "OnWalkStarted"
    Alive* target = nullptr;      // "OnAttack", "OnTargetLost", "OnTargetDead"
    Fighter* attacker = nullptr;  // "OnGotHit"
};

namespace actor_event {
inline constexpr std::string_view OnWalkStarted = "OnWalkStarted";
inline constexpr std::string_view OnWalkDone = "OnWalkDone";
inline constexpr std::string_view OnAttack = "OnAttack";
inline constexpr std::string_view OnGotHit = "OnGotHit";
inline constexpr std::string_view OnDead = "OnDead";
inline constexpr std::string_view OnTargetLost = "OnTargetLost";
inline constexpr std::string_view OnTargetDead = "OnTargetDead";
}  // namespace actor_event

class ActorComponent : public platform::Component {
public:
    // Components without a reaction ignore the event.
    virtual void OnActorEvent(const ActorEvent& /*e*/) {}
    // Delivers `e` at once to every actor component of `actor`.
    static void Send(platform::GameObject* actor, const ActorEvent& e);
};

class Alive : public ActorComponent {
public:
    int64_t hp = 100;
    int64_t HP() const { return hp; }
    void SetHP(int64_t v) { hp = v; }
    bool IsDead() const { return hp <= 0; }
    // "OnGotHit" while alive; otherwise hp becomes 0 and "OnDead".
    void GetHit(Fighter* attacker);
};

class Fighter : public ActorComponent {
public:
    enum class eATTACK_TARGET : int32_t { monster = 0, hero = 1 };

    std::string effectObject;  // template of the blow's effect; empty for none
    int32_t damage = 10;       // not used for any number
    float attackRate = 1.0f;   // recovery after the blow
    float left = -1.0f;        // side of the effect
    float startTime = 0.4f;    // wind-up before the blow
    eATTACK_TARGET attack_target = eATTACK_TARGET::hero;

    bool IsFighting() const { return fighting; }
    // Starts an attack on a living target: wind-up, blow, recovery.
    void Fight(Alive* target);
    void StopFight() { fighting = false; }
    // Blows landed since the actor was made (for the presentation and tests).
    int32_t landedCount() const { return m_landed; }

    void OnEnable() override;
    void Update(float seconds) override;

private:
    platform::Weak<platform::GameObject> m_effectObject;
    platform::Weak<Alive> m_target;
    bool fighting = false;
    float m_startTime = 0;
    float m_attackRateTime = 0;
    bool m_isHited = false;
    int32_t m_landed = 0;

    void Land();
};

class Walker : public ActorComponent {
public:
    float walkSpeed = 1.0f;  // canvas units per second along a horizontal walk
    // Walks in a straight line to `destination` (world position); a dead actor stays. The
    // component is enabled exactly while a walk is in progress.
    void WalkTo(platform::Vec3 destination);

    void Awake() override { SetEnabled(false); }
    void Update(float seconds) override;

private:
    float t = 0;
    platform::Vec3 walkStart, walkEnd;
    float walkSpeedModificator = 0;
    bool m_zeroLength = false;
};

class VisualController : public ActorComponent {
public:
    platform::Animator* anim = nullptr;
    platform::GameObject* swappingFaceTransform = nullptr;  // mirrored to face the other way
    bool isFacingLeft = true;

    void Face(bool faceLeft);
    void FaceLeft() { Face(true); }
    void FaceRight() { Face(false); }
    void PlayWalk();
    void StopWalk();
    void PlayAttack();
    void PlayDeath();
    void PlayHit();
    void PlayCast();
};

class CharController : public ActorComponent {
public:
    VisualController* visualController = nullptr;
    Walker* walker = nullptr;
    Fighter* fighter = nullptr;
    Alive* alive = nullptr;
    platform::Weak<Alive> currentTarget;
    bool CommandIssued = false;
    platform::Component* collisionShape = nullptr;  // switched off when the actor dies

    void Command_WalkTo(platform::Vec3 position);
    void Command_Attack(Alive* target);
    bool IsDead() const { return !alive || alive->IsDead(); }
    // Standing still with a fighter that is not already striking: free to start a blow.
    bool ReadyToStrike() const;

    void Awake() override;
    void OnActorEvent(const ActorEvent& e) override;
};

// What the hero and a minion share: the controller they command and the health they stand on.
class Combatant : public ActorComponent {
public:
    CharController* charController = nullptr;
    Alive* alive = nullptr;
    bool IsDead() const { return !alive || alive->IsDead(); }
    void Awake() override;
};

class Hero : public Combatant {
public:
    void OnActorEvent(const ActorEvent& e) override;
};

class Minion : public Combatant {
public:
    Fighter* fighter = nullptr;
    void Awake() override;
    void OnActorEvent(const ActorEvent& e) override;
};

// What the two strike clocks share: the opponent, the time waited, and the blow itself.
class StrikeClock : public ActorComponent {
public:
    platform::Weak<Alive> target;
    float idleTime = 0;

    void SetTarget(Alive* a) { target = a; }

protected:
    // The actor's controller when it may start a blow now (in battle, standing, not striking
    // already), with this frame's battle time added to the wait; otherwise null.
    CharController* Waiting(const Combatant* actor, float seconds);
    void Strike(CharController& c);
};

// When the hero strikes: every 3 seconds of waiting, or at once with the automatic-attack item.
class HeroEntity : public StrikeClock {
public:
    static constexpr float kAttackWait = 3.0f;
    Hero* hero = nullptr;

    void Awake() override;
    void Update(float seconds) override;
};

// When the enemy strikes: 3 seconds the first time, then a fresh wait of 0 to 2 seconds.
class MinionEntity : public StrikeClock {
public:
    Minion* minion = nullptr;
    float m_maxAttackTime = 3.0f;

    void Awake() override;
    void Update(float seconds) override;
};

}  // namespace anvil
