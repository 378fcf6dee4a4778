// The actors' look: the Animator's states turned into tweens on the layered pictures.
#include "work/ActorPuppet.h"

#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/Tween.h"
#include "ui/Binding.h"

namespace anvil {
using namespace platform;

namespace {

// Builds the state graph the Animator runs and answers each state it enters with tweens on the
// actor's child pictures. Awake installs the graph, registers Enter as the listener and adds the
// tweens disabled, so nothing moves before it is asked to. Enter then fills in a tween's range and
// timing for the new state and restarts it; the tweens keep running across states until another
// state replaces or stops them. Shake stands outside the graph and can overlap any state.
AnimatorState State(const char* name, float length, bool loop) {
    AnimatorState s;
    s.name = name;
    s.clip.name = name;
    s.clip.length = length;
    s.clip.loop = loop;
    return s;
}

AnimatorTransition To(std::string from, std::string to, std::vector<AnimatorCondition> conditions) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.conditions = std::move(conditions);
    t.duration = 0;  // the tweens do the easing
    return t;
}

}  // namespace

AnimatorController ActorPuppet::MakeController() {
    using M = AnimatorConditionMode;
    AnimatorController c;
    // The bool and the triggers carry the requests; a float picks the variant and has to be set
    // before its trigger is raised.
    c.parameters = {{"walk", AnimatorParameterType::Bool},       {"hit", AnimatorParameterType::Trigger},
                    {"attack", AnimatorParameterType::Trigger},  {"death", AnimatorParameterType::Trigger},
                    {"cast", AnimatorParameterType::Trigger},    {"attackType", AnimatorParameterType::Float},
                    {"deathType", AnimatorParameterType::Float}, {"castType", AnimatorParameterType::Float}};
    c.states = {State("Idle", 1.2f, true),     State("Walk", 0.5f, true),  State("Attack0", 0.5f, false),
                State("Attack1", 0.5f, false), State("Hit", 0.25f, false), State("Death0", 1.0f, false),
                State("Death1", 1.0f, false),  State("Cast", 0.6f, false)};
    c.defaultState = "Idle";
    // A fallen actor stays fallen: every request is taken from the living states only.
    for (const char* from : {"Idle", "Walk", "Attack0", "Attack1", "Hit", "Cast"}) {
        // The threshold lies between the two variants: a deathType of 0 is below 0.5 and takes
        // Death0, 1 is above it and takes Death1. The attack pair below works the same way.
        c.transitions.push_back(To(from, "Death0", {{"death", M::If}, {"deathType", M::Less, 0.5f}}));
        c.transitions.push_back(To(from, "Death1", {{"death", M::If}, {"deathType", M::Greater, 0.5f}}));
        c.transitions.push_back(To(from, "Attack0", {{"attack", M::If}, {"attackType", M::Less, 0.5f}}));
        c.transitions.push_back(To(from, "Attack1", {{"attack", M::If}, {"attackType", M::Greater, 0.5f}}));
        c.transitions.push_back(To(from, "Hit", {{"hit", M::If}}));
        c.transitions.push_back(To(from, "Cast", {{"cast", M::If}}));
    }
    // Walk is a bool, not a trigger, so it outlasts an interruption: an actor hit while walking
    // returns to Idle and goes on to Walk from there while the flag is still set.
    c.transitions.push_back(To("Idle", "Walk", {{"walk", M::If}}));
    c.transitions.push_back(To("Walk", "Idle", {{"walk", M::IfNot}}));
    for (const char* from : {"Attack0", "Attack1", "Hit", "Cast"}) {
        AnimatorTransition back = To(from, "Idle", {});
        // With no conditions, the exit time alone ends these states. It is a fraction of the clip,
        // so 1 means the whole of it: 0.5 s for an attack, 0.25 s for a hit. The death states get
        // no way back.
        back.hasExitTime = true;
        back.exitTime = 1;
        c.transitions.push_back(back);
    }
    return c;
}

void ActorPuppet::Awake() {
    if (!anim) anim = gameObject()->GetComponent<Animator>();
    if (anim) {
        anim->SetController(MakeController());
        anim->onStateEnter.AddListener(WeakCall(this, &ActorPuppet::Enter));
    }
    if (body) {
        m_bodyTween = body->AddComponent<TweenPosition>();
        // Disabled until Enter has given it a range; otherwise it would run at once with values
        // nobody chose.
        m_bodyTween->SetEnabled(false);
    }
    if (weaponPivot) {
        m_swingTween = weaponPivot->AddComponent<TweenRotation>();
        m_swingTween->SetEnabled(false);
    }
    // A fade from shown to gone, waiting to be played.
    auto fadeOut = [](GameObject* o, float duration) {
        auto* t = o->AddComponent<TweenAlpha>();
        t->from = 1;
        t->to = 0;
        t->duration = duration;
        t->SetEnabled(false);
        return t;
    };
    if (flash) {
        m_flashTween = fadeOut(flash, 0.1f);
        m_flashTween->ease = Ease::Linear;
        // Hidden until the first Hit. After a flash the object stays active at alpha 0, and the
        // next one starts again from alpha 1.
        flash->SetActive(false);
    }
    if (fade) {
        m_fadeTween = fadeOut(fade, 1.0f);
        // The fallen body stays fully visible for 0.4 s and is gone at 1.4 s. Fade, sink and
        // topple all sit on this one object, so the alpha tween combines with whichever motion the
        // death uses.
        m_fadeTween->delay = 0.4f;
        m_sinkTween = fade->AddComponent<TweenPosition>();
        m_sinkTween->SetEnabled(false);
        m_topple = fade->AddComponent<TweenRotation>();
        m_topple->SetEnabled(false);
    }
    if (shake) {
        // A quarter of a second, about a sixth of the body's height side to side.
        m_shakeTween = shake->AddComponent<TweenShake>();
        // Read once, here: the jolt swings around this position, so the object should already be
        // in its resting place when Awake runs.
        m_shakeTween->home = shake->localPosition;
        m_shakeTween->amplitude = {0.22f, 0.08f, 0};
        m_shakeTween->shakes = 4;
        m_shakeTween->duration = 0.3f;
        m_shakeTween->ease = Ease::Linear;
        m_shakeTween->SetEnabled(false);
    }
}

void ActorPuppet::Shake() {
    if (m_shakeTween) m_shakeTween->Restart();
}

// The tween's enabled flag doubles as the running flag; it is off from Awake until the first
// Shake.
bool ActorPuppet::isShaking() const { return m_shakeTween && m_shakeTween->enabled(); }

void ActorPuppet::SetWeapon(std::shared_ptr<const Sprite> sprite) {
    if (!weapon) return;
    weapon->sprite = std::move(sprite);
    // The test reads the widget's sprite because the parameter has already been moved from. A null
    // sprite empties the hand by hiding the whole object.
    weapon->gameObject()->SetActive(weapon->sprite != nullptr);
}

void ActorPuppet::Enter(const std::string& state) {
    // The blocks below are independent: an attack drives both body and weapon, a hit both body and
    // flash. Cast matches none of them, so whatever was already playing carries on.
    m_last = state;
    // The pictures face left as drawn: "forward" is toward -x of the mirrored part.
    if (m_bodyTween) {
        if (state == "Idle" || state == "Walk") {
            const bool walk = state == "Walk";
            m_bodyTween->from = {0, 0, 0};
            m_bodyTween->to = {0, walk ? 0.12f : 0.06f, 0};
            // PingPong counts one way, so a full bob takes twice this: 0.5 s when walking and 1.2
            // s when idle, the same as the lengths of the Walk and Idle clips.
            m_bodyTween->duration = walk ? 0.25f : 0.6f;
            m_bodyTween->style = TweenStyle::PingPong;
            m_bodyTween->ease = Ease::EaseInOut;
            m_bodyTween->Restart();
            if (m_swingTween) {
                // The swing is a PingPong tween and never ends by itself. It has to be stopped and
                // the pivot turned back, or the weapon would stay at whatever angle it had
                // reached.
                m_swingTween->SetEnabled(false);
                weaponPivot->localRotation = Quat{};
            }
        } else if (state == "Attack0" || state == "Attack1") {
            // A lunge of 40 canvas units (0.8 at the field's scale of 50) toward the target, and back.
            m_bodyTween->from = {0, 0, 0};
            m_bodyTween->to = {-0.8f, state == "Attack1" ? 0.2f : 0, 0};
            m_bodyTween->duration = 0.2f;
            m_bodyTween->style = TweenStyle::PingPong;
            m_bodyTween->ease = Ease::EaseOut;
            m_bodyTween->Restart();
        } else if (state == "Hit") {
            // Starts already knocked back, away from the target since forward is -x, and eases
            // home. Played once, it leaves the body at its origin.
            m_bodyTween->from = {0.25f, 0, 0};
            m_bodyTween->to = {0, 0, 0};
            m_bodyTween->duration = 0.15f;
            m_bodyTween->style = TweenStyle::Once;
            m_bodyTween->ease = Ease::EaseOut;
            m_bodyTween->Restart();
        } else if (state.starts_with("Death")) {
            // The bob or lunge stops where it is; from here the fade object carries the motion.
            m_bodyTween->SetEnabled(false);
        }
    }
    if (m_swingTween && (state == "Attack0" || state == "Attack1")) {
        // An overhead chop, or a low sweep upward.
        const bool chop = state == "Attack0";
        // The chop turns 115 degrees one way, the sweep 100 degrees the other. There and back
        // takes 0.44 s, which fits in the 0.5 s attack clip.
        m_swingTween->from = {0, 0, chop ? -35.0f : 60.0f};
        m_swingTween->to = {0, 0, chop ? 80.0f : -40.0f};
        m_swingTween->duration = 0.22f;
        m_swingTween->style = TweenStyle::PingPong;
        m_swingTween->ease = Ease::EaseIn;
        m_swingTween->Restart();
    }
    if (m_flashTween && state == "Hit") {
        flash->SetActive(true);
        m_flashTween->Restart();
    }
    if (state.starts_with("Death") && fade) {
        if (m_fadeTween) m_fadeTween->Restart();
        if (state == "Death0" && m_sinkTween) {
            // Taken at the moment of death, because the tween writes absolute local positions: a
            // picture at y 0.5 sinks to -0.7.
            m_sinkTween->from = fade->localPosition;
            m_sinkTween->to = {fade->localPosition.x, fade->localPosition.y - 1.2f, fade->localPosition.z};
            m_sinkTween->duration = 1.2f;
            m_sinkTween->Restart();
        } else if (m_topple) {
            m_topple->from = {0, 0, 0};
            m_topple->to = {0, 0, -90};
            m_topple->duration = 0.5f;
            m_topple->ease = Ease::EaseIn;
            m_topple->Restart();
        }
    }
}

}  // namespace anvil
