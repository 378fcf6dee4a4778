// The dice scene ("DiceScene"): the table with two dice seen in 3D, and the dice screens.
#pragma once

namespace platform {
class Engine;
}

namespace anvil {

void BuildDiceScene(platform::Engine& engine);

}  // namespace anvil
