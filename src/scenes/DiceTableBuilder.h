// The dice table as objects, built with the other scene builders: the felt (tagged "Dice Table")
// with its wooden rim, the throw markers, the dice with their six side detectors, and the 3D view
// that shows them. Sizes are metres, masses kilograms; the felt's top is the table's own position
// (y = 0).
#pragma once

#include <string>
#include <vector>

#include "platform/Math.h"

namespace platform {
class Engine;
class GameObject;
class View3D;
}  // namespace platform

namespace anvil {

class DiceObject;

// The tuning of the table and the dice: a throw with the table's force bounds (13 to 16 hundred
// newtons for one 50 Hz step) comes to rest within two to four seconds, stays on the felt, and
// shows every face about as often.
struct DiceTableLayout {
    static constexpr float kFeltWidth = 2.0f;  // x
    static constexpr float kFeltDepth = 2.4f;  // z
    static constexpr float kRimWidth = 0.14f;
    static constexpr float kRimHeight = 0.16f;  // above the felt
    static constexpr float kWallHeight = 1.0f;  // the rim's collider reaches this high
    static constexpr float kDieSize = 0.2f;
    static constexpr float kDieMass = 8;
    static constexpr float kDieFriction = 0.8f;
    static constexpr float kDieRestitution = 0.8f;
    static constexpr float kFeltFriction = 1.2f;
    static constexpr float kFeltRestitution = 0.8f;
    static constexpr float kRimFriction = 0.3f;
    static constexpr float kRimRestitution = 0.8f;
    static constexpr float kDieDrag = 0.1f;
    static constexpr float kDieAngularDrag = 0.3f;
    static constexpr float kDieMaxSpin = 25;       // rad/s
    static constexpr float kDieSleepDelay = 0.3f;  // s below the sleep thresholds before it rests
    static constexpr float kMarkerHeight = 1.4f;
    static constexpr float kMarkerInset = 0.3f;  // from the felt's edges
};

struct DiceTable {
    platform::GameObject* world = nullptr;            // root of the table, its markers and the dice
    platform::GameObject* table = nullptr;            // the felt, tagged "Dice Table"
    std::vector<platform::GameObject*> positionList;  // throw markers above the felt's corners
};

// The table under a new root object named `name`.
DiceTable MakeDiceTable(platform::Engine& engine, const std::string& name = "DiceWorld");

// A die below `parent` (the table's world), resting on the felt at `at` until it is thrown: box
// collider, body, a white model with black pips, six side detectors and its DiceObject. Faces
// are those of a real die: opposite faces add up to seven.
DiceObject* MakeDice(platform::GameObject* parent, const std::string& name, const std::string& diceType,
                     platform::Vec3 at = {0, 0, 0});

// The face value a die shows on top when its own axis `face` (a unit axis: +x, -x, +y, ...)
// points up.
int DiceFaceValue(platform::Vec3 face);

// A view of the table filling `size` at `position` on the canvas, below `parent`: the camera
// looks down at the felt from the near side at a slant.
platform::View3D* MakeDiceView(platform::GameObject* parent, const DiceTable& table, platform::Vec3 position,
                               platform::Vec2 size);

}  // namespace anvil
