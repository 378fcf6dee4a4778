// Small helpers shared by the store screens: a save point, a text by number, the reward notice.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/StringFormat.h"

namespace anvil::store {

// Rewrites the management's save file and its backup.
void Save(const char* key);
std::string Text(int32_t index);
// A one-button box with an empty title and text `index` filled with `args`.
void Tell(int32_t index, std::initializer_list<FormatArg> args = {});
// Adds cash to the purse, saves "gameData" and shows text 1022 with the amount.
void PayCash(int64_t amount);

}  // namespace anvil::store
