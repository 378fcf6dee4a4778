// Base64 of the save files: the standard alphabet of RFC 4648 with "=" padding and no line breaks.
#pragma once

#include <string>
#include <string_view>

namespace anvil::Base64 {

std::string Encode(std::string_view bytes);
// Strict about the alphabet, the length and the padding; spaces, tabs and line breaks between
// characters are skipped. Anything else throws ReadError naming what is wrong.
std::string Decode(std::string_view text);

}  // namespace anvil::Base64
