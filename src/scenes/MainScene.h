// The main scene: the hub's top bar and tab strip, and the strengthening page.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {
class Engine;
}

namespace anvil {

// A tab of the main screen: its object's name, its place in the strip (its panel's state), its
// icon and its caption's text number.
struct MainTab {
    const char* name;
    int slot;
    const char* icon;
    int32_t caption;
};
// The tabs the main screen is built with, in strip order; the first is on at the start.
const std::vector<MainTab>& MainTabs();

void BuildMainScene(platform::Engine& engine);

}  // namespace anvil
