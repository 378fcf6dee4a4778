// The browser's side of the frame loop and the data folder.
#include "platform/web/WebLoop.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <utility>
#include <vector>

// clang-format off: JavaScript, which the formatter would split into C++ tokens
EM_JS(void, anvil_console_line, (const char* line), { console.log(UTF8ToString(line)); });
EM_JS(void, anvil_page_sync, (), {
    if (Module.anvilSync)
        Module.anvilSync();
    else
        Module._anvil_web_synced();
});
// Strings made by the page, in memory the caller frees.
EM_JS(char*, anvil_page_origin, (), {
    var s = location.origin;
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});
EM_JS(char*, anvil_query_parameter, (const char* name), {
    var v = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (v == null) return 0;
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
// clang-format on

namespace platform::web {

namespace {

std::function<bool()>& Frame() {
    static std::function<bool()> frame;
    return frame;
}

void OnFrame() {
    if (!Frame() || !Frame()()) {
        Frame() = nullptr;
        emscripten_cancel_main_loop();
    }
}

std::vector<std::function<void()>>& SyncWaiters() {
    static std::vector<std::function<void()>> waiters;
    return waiters;
}

std::string Take(char* s) {
    std::string out = s ? s : "";
    std::free(s);
    return out;
}

}  // namespace

void RunMainLoop(std::function<bool()> frame) {
    Frame() = std::move(frame);
    // 0: at the display's rate; 0: return instead of unwinding the caller's stack.
    emscripten_set_main_loop(OnFrame, 0, 0);
}

void SetFrameInterval(double seconds) {
    static int shownMs = 0;  // 0: at the display's rate
    const int ms = seconds > 1.0 / 60 + 0.001 ? static_cast<int>(seconds * 1000 + 0.5) : 0;
    if (ms == shownMs) return;
    shownMs = ms;
    if (ms == 0)
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    else
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, ms);
}

}  // namespace platform::web

extern "C" {
// Called by the page when a sync it ran for SyncDataFolder has stored the folder.
EMSCRIPTEN_KEEPALIVE void anvil_web_synced() {
    auto waiters = std::exchange(platform::web::SyncWaiters(), {});
    for (auto& w : waiters)
        if (w) w();
}
}

namespace platform::web {

void SyncDataFolder(std::function<void()> done) {
    SyncWaiters().push_back(std::move(done));
    // The page's anvilSync merges requests made while one runs and calls anvil_web_synced after.
    anvil_page_sync();
}

void ConsoleLine(const std::string& line) { anvil_console_line(line.c_str()); }

std::string PageOrigin() { return Take(anvil_page_origin()); }

std::string QueryParameter(const std::string& name) { return Take(anvil_query_parameter(name.c_str())); }

}  // namespace platform::web
