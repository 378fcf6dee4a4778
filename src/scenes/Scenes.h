// The game's scenes and screen templates, registered with the engine and the resources.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Engine;
}

namespace anvil {

// "IntroScene", "MainScene" and "DiceScene". Other names are not scenes of this game.
void RegisterScenes(platform::Engine& engine);
// The names RegisterScenes registers, in that order.
const std::vector<std::string>& SceneNames();

// Whether the game of this engine has the mode registered under `name`: one of its scenes, or a
// tab of the main screen (MainTabs) when the main scene is one of them.
bool HasMode(const platform::Engine& engine, std::string_view name);
// The mode on screen, named as HasMode names it: the main screen's open tab, or the scene.
std::string ShownMode(const platform::Engine& engine);

}  // namespace anvil
