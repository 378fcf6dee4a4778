// A die's throw, its settle test on physics steps, repeats and its report.
#include "dice/DiceObject.h"

#include <cmath>
#include <vector>

#include "core/SoundMgr.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Rigidbody.h"

namespace anvil {

using platform::GameObject;
using platform::Quat;
using platform::Vec3;

namespace {

// The effect volume reaches sound players only; an object without any needs no sound manager.
void ApplyEffectVolume(GameObject* obj) {
    if (!obj) return;
    std::vector<platform::AudioSource*> players;
    obj->GetComponentsInChildren<platform::AudioSource>(players, true);
    if (!players.empty()) SoundMgr::SetEffectSoundVolume(obj);
}

void Show(GameObject* obj, bool on) {
    if (!obj) return;
    obj->SetActive(on);
    if (on) ApplyEffectVolume(obj);
}

}  // namespace

void DiceObject::OnEnable() { rig = gameObject()->GetComponent<platform::Rigidbody>(); }

void DiceObject::Roll(Vec3 position, Vec3 direction, int32_t throwForceMin, int32_t throwForceMax) {
    m_position_reg = position;
    m_dir_reg = direction;
    m_throwForceMin = throwForceMin;
    m_throwForceMax = throwForceMax;
    Throw();
}

void DiceObject::Throw() {
    GameObject* obj = gameObject();
    // Off and on again: the body starts afresh and the side detectors forget their contacts.
    obj->SetActive(false);
    obj->SetActive(true);
    ApplyEffectVolume(obj);
    ++m_throws;
    if (!rig) {
        platform::Log::Error("DiceObject::Throw()[ no Rigidbody ] : " + obj->name());
        return;
    }
    obj->SetWorldPosition(m_position_reg);
    rig->SetUseGravity(true);

    // Drawn in this order, so a seed gives the same throw.
    platform::Random& random = engine().random();
    const int force = random.Range(m_throwForceMin * 100, m_throwForceMax * 100);
    const float tx = static_cast<float>(random.Range(0, 360));
    const float ty = static_cast<float>(random.Range(0, 360));
    const float tz = static_cast<float>(random.Range(0, 360));

    rig->SetRotation(Quat::Identity());
    rig->SetPosition(m_position_reg);
    rig->SetVelocity(Vec3::Zero());
    rig->SetAngularVelocity(Vec3::Zero());
    // Forces of the next step, not impulses: the body's own axes equal the world's now.
    rig->AddRelativeForce(m_dir_reg * static_cast<float>(force));
    rig->AddTorque({tx, ty, tz});

    m_time = 0;
    m_steps = 0;
    roll = 0;
    rolling = true;
    Show(effect_1.Get(), true);
    Show(effect_2.Get(), false);
}

void DiceObject::ThrowAgain(const char* why) {
    platform::Log::Info(std::string("DiceObject::FixedUpdate()[ thrown again: ") + why +
                        " ] : " + gameObject()->name());
    Throw();
}

void DiceObject::FixedUpdate(float step) {
    if (!rolling || !rig) return;
    // Counted in steps and multiplied out, so a hundred 50 Hz steps make exactly two seconds.
    ++m_steps;
    m_time = static_cast<float>(m_steps) * step;
    if (m_time < kMinRollSeconds) return;
    if (rig->velocity().Length() < kRestSpeed) {
        if (roll == 0 || !isEnter) {
            ThrowAgain("no face on the table");
            return;
        }
        Report();
        return;
    }
    if (gameObject()->WorldPosition().y < kFallHeight) ThrowAgain("fell off the table");
}

void DiceObject::Report() {
    rolling = false;
    Show(effect_1.Get(), false);
    if (GameObject* fx = effect_2.Get()) {
        Show(fx, true);
        // Turned to lie on the table: 270 degrees about the world's left axis (-x).
        const float s = std::sin(270.0f * 3.14159265f / 360.0f), c = std::cos(270.0f * 3.14159265f / 360.0f);
        const Quat world = Quat{-s, 0, 0, c} * fx->WorldRotation();
        if (GameObject* parent = fx->parent()) {
            const Quat p = parent->WorldRotation();
            fx->localRotation = Quat{-p.x, -p.y, -p.z, p.w} * world;
        } else {
            fx->localRotation = world;
        }
    }
    onResult.Invoke(this, diceType, roll);
}

}  // namespace anvil
