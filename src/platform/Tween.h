// Tweens: position, scale, rotation and alpha moved from a start to an end value over a
// duration. A tween plays while enabled and disables itself when done, firing onFinished.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace platform {

enum class TweenStyle { Once, Loop, PingPong };
enum class Ease { Linear, EaseOut, EaseIn, EaseInOut, BackOut };

class Tween : public Component {
public:
    float duration = 0.25f;
    float delay = 0;
    TweenStyle style = TweenStyle::Once;
    Ease ease = Ease::EaseOut;
    Event<> onFinished;

    // Jump to the start value and play again from there.
    void Restart();
    // Put the start value in place without playing.
    void ResetToBeginning();
    // Jump to the end value and stop (no finished event).
    void Finish();
    float progress() const { return m_factor; }

    void OnEnable() override;
    void Update(float seconds) override;

protected:
    virtual void Apply(float t) = 0;  // t = eased 0..1 (may overshoot for BackOut)

private:
    float m_elapsed = 0;
    float m_factor = 0;
    bool m_forward = true;
    bool m_fresh = true;  // enabling starts from the beginning unless already under way
};

class TweenPosition : public Tween {
public:
    Vec3 from, to;

protected:
    void Apply(float t) override;
};

class TweenScale : public Tween {
public:
    Vec3 from = Vec3::One(), to = Vec3::One();

protected:
    void Apply(float t) override;
};

class TweenRotation : public Tween {
public:
    Vec3 from, to;  // Euler degrees
protected:
    void Apply(float t) override;
};

class AlphaGroup;

// Fades the AlphaGroup on its object (added when missing).
class TweenAlpha : public Tween {
public:
    float from = 1, to = 1;

protected:
    void Apply(float t) override;

private:
    Weak<AlphaGroup> m_group;  // found once: a fade applied every frame searches nothing
};

// Shakes its object around `home`: a decaying side-to-side jolt (with a little vertical play) of
// `amplitude` that dies out over the duration and leaves the object exactly at `home`.
class TweenShake : public Tween {
public:
    Vec3 home;
    Vec3 amplitude{0.2f, 0.08f, 0};
    float shakes = 4;  // full swings over the duration

protected:
    void Apply(float t) override;
};

float ApplyEase(Ease e, float t);

}  // namespace platform
