// libunibreak's calls, answered by the engine's own line breaker (platform/web/LineBreak.h), so
// the text layout builds unchanged where libunibreak is not available.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/web/LineBreak.h"

using utf32_t = uint32_t;

#define LINEBREAK_MUSTBREAK 0
#define LINEBREAK_ALLOWBREAK 1
#define LINEBREAK_NOBREAK 2

inline void init_linebreak() {}

inline void set_linebreaks_utf32(const utf32_t* s, size_t len, const char* lang, char* brks) {
    platform::web::SetLineBreaks(s, len, lang, brks);
}
