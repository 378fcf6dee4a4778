// The game's scenes and screen templates, registered with the engine and the resources.
#pragma once

namespace platform {
class Engine;
}

namespace anvil {

// "IntroScene", "MainScene" and "DiceScene". Other names are not scenes of this game.
void RegisterScenes(platform::Engine& engine);

}  // namespace anvil
