// Fuzzes the one UTF-8 decoder: walking any bytes covers them exactly, a sanitised text is valid
// and keeps a valid one as it is, and every valid character written back gives its own bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace utf8 = platform::utf8;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string rebuilt;
    bool valid = true;
    for (size_t i = 0; i < text.size();) {
        const utf8::Decoded d = utf8::Next(text, i);
        if (d.length == 0 || i + d.length > text.size()) __builtin_trap();
        if (d.valid) {
            std::string one;
            utf8::Append(one, d.cp);
            if (one != text.substr(i, d.length)) __builtin_trap();
            rebuilt += one;
        } else {
            if (d.cp != utf8::kReplacement) __builtin_trap();
            rebuilt += utf8::kReplacementBytes;
            valid = false;
        }
        i += d.length;
    }
    const std::string clean = utf8::Sanitize(text);
    if (clean != rebuilt || !utf8::Valid(clean) || utf8::Valid(text) != valid) __builtin_trap();
    if (valid && clean != text) __builtin_trap();
    return 0;
}
