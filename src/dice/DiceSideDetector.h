// DiceSideDetector: one face of a die, a trigger volume that tells its die which face is up
// while it touches the table (the collider tagged "Dice Table").
#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Object.h"

namespace anvil {

class DiceObject;

class DiceSideDetector : public platform::Component {
public:
    static constexpr const char* kTableTag = "Dice Table";

    int32_t sideNr = 0;               // the face value shown when this detector touches the table
    platform::Weak<DiceObject> dice;  // its die

    // Listens to the TriggerVolume on the same object (set to see the table only).
    void Awake() override;
};

}  // namespace anvil
