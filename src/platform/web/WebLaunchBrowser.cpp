// The page's browser: the address in a new tab, never in the game's own.
#include <emscripten.h>

#include <string>

#include "platform/Device.h"

// clang-format off: JavaScript, which the formatter would split into C++ tokens
// With "noopener" the browser gives no window back, opened or not.
EM_JS(int, anvil_open_tab, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener");
    return 1;
});
// clang-format on

namespace platform {

bool LaunchBrowser(const std::string& url) { return anvil_open_tab(url.c_str()) != 0; }

}  // namespace platform
