// What the house advertisements promote: the game's own modes, each with its picture and line.
#pragma once

#include <vector>

#include "platform/AdService.h"

namespace anvil {

std::vector<platform::HouseCreative> HouseAdCreatives();

}  // namespace anvil
