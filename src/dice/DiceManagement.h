// DiceManagement: the dice game. Empty until the dice game is built; it has no save file of its own.
#pragma once

#include "core/InfoManagement.h"
#include "core/SaveKeys.h"
#include "core/XcSingleton.h"

namespace anvil {

class DiceManagement : public InfoManagement, public XcSingleton<DiceManagement> {};

}  // namespace anvil
