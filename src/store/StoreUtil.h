// A small helper shared by the store screens: a text by number.
#pragma once

#include <cstdint>
#include <string>

namespace anvil::store {

std::string Text(int32_t index);

}  // namespace anvil::store
