// The battle actors' per-frame rules, their events and their reactions.
#include "work/BattleActors.h"

#include <cmath>
#include <vector>

#include "base/ResUtil.h"
#include "core/SoundMgr.h"
#include "platform/Animator.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "work/WorkManagement.h"

namespace anvil {
using namespace platform;

namespace {

bool InBattle() { return WorkManagement::Instance()->getBattleState() == WorkManagement::eSTATE::BATTLE; }

// Null without a fighter, and also when its object has no Alive; the callers then do not strike
// back.
Alive* AliveOf(const Fighter* f) { return f ? f->gameObject()->GetComponent<Alive>() : nullptr; }

}  // namespace

// Delivery is immediate: the handlers have run by the time this returns, so a sender must expect
// its own state to have changed.
void ActorComponent::Send(GameObject* actor, const ActorEvent& e) {
    if (!actor) return;
    // A handler may add or remove components: deliver to those present when the event was sent.
    std::vector<Weak<ActorComponent>> receivers;
    for (const auto& c : actor->components())
        if (auto* a = dynamic_cast<ActorComponent*>(c.get())) receivers.emplace_back(a);
    // A receiver destroyed by an earlier handler leaves an empty weak reference and is skipped; a
    // component added meanwhile gets only later events.
    for (auto& r : receivers)
        if (ActorComponent* a = r.Get()) a->OnActorEvent(e);
}

// ---- Alive

void Alive::GetHit(Fighter* attacker) {
    // No damage is subtracted here: Land has already written the new hp, and this only tells a hit
    // from a death.
    if (hp > 0) {
        Send(gameObject(), {.name = actor_event::OnGotHit, .attacker = attacker});
        return;
    }
    // A blow that took more than was left ends at exactly 0.
    hp = 0;
    Send(gameObject(), {.name = actor_event::OnDead});
}

// ---- Fighter

void Fighter::OnEnable() {
    if (GameObject* fx = m_effectObject.Get()) fx->SetActive(false);
}

void Fighter::Fight(Alive* target) {
    m_target = target;
    // A missing or dead target starts no swing and sends no event, though it is still remembered
    // as the target.
    if (!target || target->hp <= 0) return;
    fighting = true;
    m_isHited = false;
    m_startTime = 0;
    m_attackRateTime = 0;
    // Sent last, so that the handlers find the fight already set up.
    Send(gameObject(), {.name = actor_event::OnAttack, .target = target});
}

void Fighter::Land() {
    Alive* target = m_target.Get();
    WorkManagement& work = *WorkManagement::Instance();
    if (attack_target == eATTACK_TARGET::hero) {
        work.Attack_player();
        // WorkManagement holds the real hp and works out the blow; the copy must be made before
        // GetHit, which reads it to choose between hit and death.
        if (target) target->hp = work.getHp_player();
    } else {
        work.Attack_enemy();
        if (target) target->hp = work.getHp_enemy();
    }
    if (!effectObject.empty()) {
        GameObject* fx = m_effectObject.Get();
        if (!fx) {
            fx = ResUtil::CreateObject(effectObject, gameObject());
            if (fx) {
                // The sideways offset is multiplied by left, so a negative value puts the effect
                // on the other side.
                fx->localPosition = {left * 1.69f, 0.46f, -30};
                m_effectObject = fx;
            }
        }
        if (fx) {
            // Off and on again, so that an effect still active from the previous blow is enabled
            // anew; the object is created once and then reused.
            fx->SetActive(false);
            fx->SetActive(true);
            SoundMgr::SetEffectSoundVolume(fx);
        }
    }
    ++m_landed;
    if (target) target->GetHit(this);
    // From here Update waits out the rest of the swing instead of landing the blow again.
    m_isHited = true;
}

// A swing has two waits: startTime until the blow lands, then attackRate until the fight ends. The
// landing frame counts for both: with 0.5 each and battle frames of 0.25, the blow lands in the
// second frame and the fight ends in the third.
void Fighter::Update(float seconds) {
    if (!fighting) return;
    const float dt = BattleSeconds(seconds);
    if (!m_isHited) {
        m_startTime += dt;
        if (m_startTime < startTime) return;
        Land();
        // The events sent by Land may have stopped this fight.
        if (!fighting) return;
    }
    m_attackRateTime += dt;
    if (m_attackRateTime < attackRate) return;
    Alive* target = m_target.Get();
    // A target that no longer exists counts as dead. OnTargetLost goes out after an ordinary swing
    // too, when the target is simply still alive.
    const bool dead = !target || target->hp <= 0;
    Send(gameObject(),
         {.name = dead ? actor_event::OnTargetDead : actor_event::OnTargetLost, .target = target});
    // Cleared after the event, so a new Fight begun inside a handler would be ended here.
    fighting = false;
}

// ---- Walker

void Walker::WalkTo(Vec3 destination) {
    if (Alive* alive = gameObject()->GetComponent<Alive>(); alive && alive->IsDead()) return;
    walkStart = gameObject()->WorldPosition();
    walkEnd = destination;
    const float dx = walkEnd.x - walkStart.x, dy = walkEnd.y - walkStart.y, dz = walkEnd.z - walkStart.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The angle with the horizontal axis: horizontal walks go at full speed, vertical ones at 0.6.
    const float cosTheta = distance > 0 ? std::fabs(dx) / std::sqrt(dx * dx + dy * dy + 1e-30f) : 1.0f;
    m_zeroLength = distance <= 0;
    // The share of the way covered per second: at walkSpeed 2 over a distance of 4, a horizontal
    // walk gets 0.5 and takes 2 seconds, a vertical one gets 0.3. Length 0 is kept out of the
    // division.
    walkSpeedModificator = m_zeroLength ? 0.0f : (cosTheta * 0.4f + 0.6f) * walkSpeed / distance;
    t = 0;
    // Being enabled is what marks the actor as walking; ReadyToStrike relies on it.
    SetEnabled(true);
    // A walk that goes nowhere sideways (to where the actor stands already) leaves it facing as it was.
    bool faceLeft = walkEnd.x < walkStart.x;
    if (std::fabs(dx) < 0.5f)
        if (auto* visual = gameObject()->GetComponent<VisualController>()) faceLeft = visual->isFacingLeft;
    Send(gameObject(), {.name = actor_event::OnWalkStarted, .faceLeft = faceLeft});
}

void Walker::Update(float seconds) {
    // A walk of length 0 has an unbounded speed: it is over in its first frame.
    t = m_zeroLength ? 1.0f : t + BattleSeconds(seconds) * walkSpeedModificator;
    if (t < 1) {
        gameObject()->SetWorldPosition(walkStart + (walkEnd - walkStart) * t);
        return;
    }
    // The last step usually overshoots 1, so the actor is put exactly on its destination.
    gameObject()->SetWorldPosition(walkEnd);
    // Disabled before the event, so that a handler may start the next walk without having it
    // switched off again.
    SetEnabled(false);
    Send(gameObject(), {.name = actor_event::OnWalkDone});
}

// ---- VisualController

void VisualController::Face(bool faceLeft) {
    // The picture is mirrored by flipping a sign, so a repeated call for the same side would turn
    // it the wrong way.
    if (faceLeft == isFacingLeft) return;
    if (swappingFaceTransform) swappingFaceTransform->localScale.x = -swappingFaceTransform->localScale.x;
    isFacingLeft = faceLeft;
}

void VisualController::PlayWalk() {
    if (anim) anim->SetBool("walk", true);
}

void VisualController::StopWalk() {
    if (anim) anim->SetBool("walk", false);
}

void VisualController::PlayAttack() {
    const int type = engine().random().Range(0, 2);
    if (!anim) return;
    // The type goes in before the trigger, so that it is already set when the attack state is
    // chosen.
    anim->SetFloat("attackType", static_cast<float>(type));
    anim->SetTrigger("attack");
}

void VisualController::PlayDeath() {
    const int type = engine().random().Range(0, 2);
    if (!anim) return;
    anim->SetFloat("deathType", static_cast<float>(type));
    anim->SetTrigger("death");
}

void VisualController::PlayHit() {
    if (anim) anim->SetTrigger("hit");
}

void VisualController::PlayCast() {
    if (!anim) return;
    anim->SetFloat("castType", 0);
    anim->SetTrigger("cast");
}

// ---- CharController

void CharController::Awake() {
    GameObject* o = gameObject();
    // References set beforehand are kept; only the missing ones are looked up on the object.
    if (!visualController) visualController = o->GetComponent<VisualController>();
    if (!walker) walker = o->GetComponent<Walker>();
    if (!fighter) fighter = o->GetComponent<Fighter>();
    if (!alive) alive = o->GetComponent<Alive>();
    CommandIssued = false;
}

void CharController::Command_WalkTo(Vec3 position) {
    currentTarget.Reset();
    if (fighter) fighter->StopFight();
    CommandIssued = false;
    if (walker) walker->WalkTo(position);
    // Stays set until OnWalkDone clears it, which keeps a walking hero from answering blows.
    CommandIssued = true;
}

// No swing starts here: the one in progress is dropped and the target noted. The entity's
// StrikeClock begins the next swing, at its own target.
void CharController::Command_Attack(Alive* target) {
    if (fighter) fighter->StopFight();
    CommandIssued = true;
    currentTarget = target;
}

bool CharController::ReadyToStrike() const {
    // An actor without a walker counts as standing; one without a fighter is never ready.
    return !(walker && walker->enabled()) && fighter && !fighter->IsFighting();
}

void CharController::OnActorEvent(const ActorEvent& e) {
    using namespace actor_event;
    if (e.name == OnWalkStarted) {
        if (IsDead() || !visualController) return;
        visualController->Face(e.faceLeft);
        visualController->PlayWalk();
    } else if (e.name == OnWalkDone) {
        if (IsDead()) return;
        if (visualController) visualController->StopWalk();
        CommandIssued = false;
    } else if (e.name == OnAttack) {
        if (IsDead() || !e.target || !visualController) return;
        visualController->Face(e.target->gameObject()->WorldPosition().x < gameObject()->WorldPosition().x);
        visualController->PlayAttack();
    } else if (e.name == OnGotHit) {
        if (!IsDead() && visualController) visualController->PlayHit();
    } else if (e.name == OnDead) {
        currentTarget.Reset();
        // A blow not yet landed must not fall after its owner's death.
        if (fighter) fighter->StopFight();
        if (collisionShape) collisionShape->SetEnabled(false);
        CommandIssued = false;
        if (visualController) visualController->PlayDeath();
    } else if (e.name == OnTargetDead) {
        CommandIssued = false;
    }
}

// ---- Hero and Minion

void Combatant::Awake() {
    if (!charController) charController = gameObject()->GetComponent<CharController>();
    if (!alive) alive = gameObject()->GetComponent<Alive>();
}

void Hero::OnActorEvent(const ActorEvent& e) {
    if (e.name != actor_event::OnGotHit || !charController) return;
    // The first blow received ends the hero's own attack in progress: a blow not yet landed is lost.
    Alive* attacker = AliveOf(e.attacker);
    // Command_Attack leaves CommandIssued set, so further blows do not interrupt the hero again
    // until the flag is cleared, for instance by the target's death.
    if (!charController->CommandIssued && attacker && !attacker->IsDead())
        charController->Command_Attack(attacker);
}

void Minion::Awake() {
    Combatant::Awake();
    if (!fighter) fighter = gameObject()->GetComponent<Fighter>();
}

void Minion::OnActorEvent(const ActorEvent& e) {
    if (!charController) return;
    if (e.name == actor_event::OnGotHit) {
        Alive* attacker = AliveOf(e.attacker);
        // Unlike the hero, a minion in the middle of a swing finishes it.
        if (fighter && !fighter->IsFighting() && attacker && !attacker->IsDead() && !IsDead())
            charController->Command_Attack(attacker);
    } else if (e.name == actor_event::OnTargetDead) {
        charController->Command_Attack(nullptr);
    }
}

// ---- the entities

CharController* StrikeClock::Waiting(const Combatant* actor, float seconds) {
    // While the actor walks, swings or is out of battle, the idle time stands still but is not
    // reset.
    if (!actor || !actor->charController || !InBattle() || !actor->charController->ReadyToStrike())
        return nullptr;
    idleTime += BattleSeconds(seconds);
    return actor->charController;
}

void StrikeClock::Strike(CharController& c) {
    // The wait starts over even if Fight refuses the target. The fighter is there, because Waiting
    // returns only actors that are ready to strike.
    idleTime = 0;
    c.fighter->Fight(target.Get());
}

void HeroEntity::Awake() {
    if (!hero) hero = gameObject()->GetComponent<Hero>();
}

void HeroEntity::Update(float seconds) {
    CharController* c = Waiting(hero, seconds);
    // With auto attack on, the hero strikes as soon as it is ready, without the wait.
    if (c && (idleTime >= kAttackWait || WorkManagement::Instance()->IsAuto_attack())) Strike(*c);
}

void MinionEntity::Awake() {
    if (!minion) minion = gameObject()->GetComponent<Minion>();
}

void MinionEntity::Update(float seconds) {
    CharController* c = Waiting(minion, seconds);
    if (!c || idleTime < m_maxAttackTime) return;
    // A new wait of up to 2 seconds is drawn for the next strike, so the minion's rhythm varies.
    m_maxAttackTime = engine().random().Range(0.0f, 2.0f);
    Strike(*c);
}

}  // namespace anvil
