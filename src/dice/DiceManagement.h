// DiceManagement: the dice game's level and stake. It has no save file of its own.
#pragma once

#include "core/InfoManagement.h"

namespace anvil {

class DiceManagement : public InfoManagement {};

}  // namespace anvil
