// The JSON text of a save file. Reading accepts any standard text (nlohmann-json; a duplicate
// key keeps its last value, members keep their order). Writing is the game's own compact form:
// no whitespace, members in order, and only the escapes below, which no library writes exactly:
//   "  \  -> \" \\        backspace, form feed, newline, return, tab -> \b \f \n \r \t
//   every other UTF-16 unit below 32 or above 126 -> \u and four lowercase hex digits
#pragma once

#include <string>
#include <string_view>

#include "tables/Converter.h"

namespace anvil::JsonText {

// The parsed text, or a discarded value when it is not JSON at all (never throws).
JsonObject Parse(std::string_view text);
// A JSON object of texts in the game's form. A value that is not a text is written as compact
// standard JSON (the managements only ever add texts).
std::string Write(const JsonObject& object);
// Appends `utf8` as a quoted JSON string in the game's form; invalid UTF-8 becomes U+FFFD.
void AppendString(std::string& out, std::string_view utf8);

}  // namespace anvil::JsonText
