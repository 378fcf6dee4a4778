// Small helpers shared by the store screens: a text by number, the cash reward.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/StringFormat.h"

namespace anvil::store {

std::string Text(int32_t index);
// Adds cash to the purse, saves "gameData" and shows text 1022 with the amount.
void PayCash(int64_t amount);

}  // namespace anvil::store
