// DiceObject: one die of the dice table. It is thrown with a random force and spin, watched on
// every physics step until it rests, thrown again when it rests on no face or falls off the
// table, and otherwise reports the face it shows once per throw.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace platform {
class GameObject;
class Rigidbody;
}  // namespace platform

namespace anvil {

class DiceObject : public platform::Component {
public:
    // A die rests once it has rolled this long and its speed is below kRestSpeed.
    static constexpr float kMinRollSeconds = 2;
    static constexpr float kRestSpeed = 0.001f;  // m/s
    // Below this height it has fallen off the table.
    static constexpr float kFallHeight = -10;

    platform::Rigidbody* rig = nullptr;  // the body on the die's own object, taken when it is enabled
    bool rolling = false;                // from a throw until the die reports
    int32_t roll = 0;                    // the face read so far; 0 = none
    std::string diceType;                // passed along in the report
    bool isEnter = false;                // a side detector touches the table
    platform::Weak<platform::GameObject> effect_1;  // shown while rolling
    platform::Weak<platform::GameObject> effect_2;  // shown once reported

    // Told once per throw when the die has come to rest on a face: the die, its diceType and
    // the face value. The dice table listens here (UIDiceController::SetResult).
    platform::Event<DiceObject*, const std::string&, int32_t> onResult;

    // Keeps the start, direction and force bounds (in hundreds of newtons) and throws.
    void Roll(platform::Vec3 position, platform::Vec3 direction, int32_t throwForceMin,
              int32_t throwForceMax);

    // Seconds since the current throw (or re-throw), counted in physics steps.
    float time() const { return m_time; }
    // Throws so far, repeats included (a repeat is logged at info level).
    int throwCount() const { return m_throws; }

    void OnEnable() override;
    void FixedUpdate(float step) override;

private:
    platform::Vec3 m_position_reg;
    platform::Vec3 m_dir_reg{0, 0, 1};
    int32_t m_throwForceMin = 13;
    int32_t m_throwForceMax = 16;
    float m_time = 0;
    int m_steps = 0;  // physics steps since the throw
    int m_throws = 0;

    // One throw from the stored start, direction and bounds.
    void Throw();
    void ThrowAgain(const char* why);
    void Report();
};

}  // namespace anvil
