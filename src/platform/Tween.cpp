// Tween timing, easing and the four tweened properties.
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Widgets.h"

namespace platform {

// Maps 0 to 0 and 1 to 1 for each curve. BackOut alone overshoots on the way: t = 0.5 gives about
// 1.088.
float ApplyEase(Ease e, float t) {
    switch (e) {
        case Ease::Linear: return t;
        case Ease::EaseOut: return 1 - (1 - t) * (1 - t);
        case Ease::EaseIn: return t * t;
        case Ease::EaseInOut: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::BackOut: {
            const float c1 = 1.70158f, c3 = c1 + 1, u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

void Tween::Restart() {
    m_elapsed = 0;
    m_forward = true;
    m_fresh = false;
    m_factor = 0;
    Apply(ApplyEase(ease, 0));
    if (!enabled()) {
        SetEnabled(true);
    }
}

// Leaves the enabled state alone; with m_fresh cleared, a later enable carries on from the zeroed
// clock.
void Tween::ResetToBeginning() {
    m_elapsed = 0;
    m_forward = true;
    m_factor = 0;
    m_fresh = false;
    Apply(ApplyEase(ease, 0));
}

void Tween::Finish() {
    m_factor = 1;
    Apply(ApplyEase(ease, 1));
    // Makes the next enable start over instead of resuming at the end.
    m_fresh = true;
    SetEnabled(false);
}

// A tween disabled midway has m_fresh false, so it resumes from its old m_elapsed.
void Tween::OnEnable() {
    if (m_fresh) {
        m_elapsed = 0;
        m_forward = true;
        m_factor = 0;
    }
    m_fresh = false;
}

void Tween::Update(float seconds) {
    m_elapsed += seconds;
    const float active = m_elapsed - delay;
    // Nothing is applied during the delay, so the object keeps its current value.
    if (active < 0) return;
    float t = duration > 0 ? active / duration : 1.0f;
    bool finished = false;
    if (t >= 1) {
        switch (style) {
            case TweenStyle::Once:
                t = 1;
                finished = true;
                break;
            case TweenStyle::Loop:
                // Subtracting keeps the leftover time: duration 0.25 and no delay, m_elapsed 0.3
                // gives t = 0.2 and leaves 0.05.
                m_elapsed -= duration;
                t = std::fmod(t, 1.0f);
                break;
            case TweenStyle::PingPong:
                m_elapsed -= duration;
                m_forward = !m_forward;
                t = std::fmod(t, 1.0f);
                break;
        }
    }
    // Runs backward on the return leg, so t = 0.2 there becomes 0.8 before easing.
    m_factor = m_forward ? t : 1 - t;
    Apply(ApplyEase(ease, m_factor));
    if (finished) {
        m_fresh = true;
        SetEnabled(false);
        // Comes last so that a handler may call Restart without the disable above undoing it.
        onFinished.Invoke();
    }
}

void TweenPosition::Apply(float t) { gameObject()->localPosition = Vec3::Lerp(from, to, t); }
void TweenScale::Apply(float t) { gameObject()->localScale = Vec3::Lerp(from, to, t); }
// Interpolates the angles, not the quaternions, so 0 to 350 degrees turns the long way round.
void TweenRotation::Apply(float t) { gameObject()->localRotation = Quat::FromEuler(Vec3::Lerp(from, to, t)); }

void TweenShake::Apply(float t) {
    // Also catches BackOut's overshoot, where decay would turn negative and the shake would grow
    // again.
    if (t >= 1) {
        gameObject()->localPosition = home;
        return;
    }
    constexpr float kTwoPi = 6.2831853f;
    const float decay = 1 - t;
    // With shakes = 4, x swings 4 times, y 8 and z 2.
    const float phase = kTwoPi * shakes * t;
    gameObject()->localPosition = {home.x + amplitude.x * decay * std::sin(phase),
                                   home.y + amplitude.y * decay * std::sin(phase * 2),
                                   home.z + amplitude.z * decay * std::sin(phase * 0.5f)};
}

void TweenAlpha::Apply(float t) {
    AlphaGroup* g = m_group.Get();
    if (!g) {
        g = gameObject()->GetComponent<AlphaGroup>();
        if (!g) g = gameObject()->AddComponent<AlphaGroup>();
        m_group = g;
    }
    // BackOut can push the blend past `to`, hence the clamp.
    g->alpha = std::clamp(from + (to - from) * t, 0.0f, 1.0f);
}

}  // namespace platform
