// The page's clipboard: the browser's asynchronous clipboard, and where that is refused (no
// permission, a page that is not a secure context) a hidden field copied the old way.
#include <emscripten.h>

#include <string>

#include "platform/web/WebLoop.h"

// clang-format off: JavaScript, which the formatter would split into C++ tokens
// A copy comes from a tap, so the page still has the user's activation the browser asks for.
// The text also stays on the module, where the page's checks read it.
EM_JS(int, anvil_copy_text, (const char* text), {
    var s = UTF8ToString(text);
    Module.anvilClipboard = s;
    function byField() {
        var t = document.createElement("textarea");
        t.value = s;
        t.setAttribute("readonly", "");
        t.style.position = "fixed";
        t.style.opacity = "0";
        document.body.appendChild(t);
        t.select();
        var ok = false;
        try {
            ok = document.execCommand("copy");
        } catch (e) {
        }
        document.body.removeChild(t);
        if (!ok) console.warn("anvil: the clipboard refused the text");
        return ok;
    }
    if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(s).catch(function() { byField(); });
        return 1;
    }
    return byField() ? 1 : 0;
});
// clang-format on

namespace platform::web {

bool CopyToClipboard(const std::string& text) { return anvil_copy_text(text.c_str()) != 0; }

}  // namespace platform::web
