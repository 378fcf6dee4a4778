// What the house advertisements promote: the game's own modes, each with its picture and line.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/AdService.h"

namespace anvil {

// The creatives, in the device language, of the modes for which `present` is true, but for the
// mode `shown` on screen. A mode is named as the game registers it: its scene ("DiceScene") or its
// tab of the main screen ("tabEvents", "tabCastle", "tabWork"), so that a mode the build lacks is
// never advertised, and no screen advertises itself.
std::vector<platform::HouseCreative> HouseAdCreatives(
    const std::function<bool(std::string_view mode)>& present, std::string_view shown = {});

}  // namespace anvil
