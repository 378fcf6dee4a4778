// The save files' JSON writer and the parser entry point.
#include "core/JsonText.h"

#include <cstdint>

#include "platform/Utf8.h"

namespace anvil::JsonText {

namespace {

void AppendUnit(std::string& out, uint32_t unit) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xf];
}

// The character at `i`, moving past it (an ill-formed subpart is one U+FFFD).
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    const platform::utf8::Decoded d = platform::utf8::Next(s, i);
    i += d.length;
    return d.cp;
}

}  // namespace

// With exceptions off, bad text comes back as a discarded value, so callers must test for that
// before using it.
JsonObject Parse(std::string_view text) {
    return JsonObject::parse(text, nullptr, /*allow_exceptions=*/false);
}

void AppendString(std::string& out, std::string_view s) {
    out += '"';
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        // Printable ASCII is copied as is. Bytes from 0x80 up fail this test whether char is
        // signed or not.
        if (c >= 32 && c <= 126) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
            ++i;
            continue;
        }
        switch (c) {
            case '\b':
                out += "\\b";
                ++i;
                continue;
            case '\f':
                out += "\\f";
                ++i;
                continue;
            case '\n':
                out += "\\n";
                ++i;
                continue;
            case '\r':
                out += "\\r";
                ++i;
                continue;
            case '\t':
                out += "\\t";
                ++i;
                continue;
            default: break;
        }
        if (static_cast<uint8_t>(c) < 0x80) {
            AppendUnit(out, static_cast<uint8_t>(c));
            ++i;
            continue;
        }
        const uint32_t cp = NextCodePoint(s, i);
        if (cp < 0x10000) {
            AppendUnit(out, cp);
        } else {
            // Outside the basic plane: the two UTF-16 surrogates, each escaped.
            const uint32_t v = cp - 0x10000;
            AppendUnit(out, 0xD800 + (v >> 10));
            AppendUnit(out, 0xDC00 + (v & 0x3ff));
        }
    }
    out += '"';
}

std::string Write(const JsonObject& object) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : object.items()) {
        if (!first) out += ',';
        first = false;
        AppendString(out, key);
        out += ':';
        if (value.is_string()) {
            AppendString(out, value.get_ref<const std::string&>());
        } else {
            // The replace handler keeps dump from throwing on invalid UTF-8 nested inside the
            // value.
            out += value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
        }
    }
    out += '}';
    return out;
}

}  // namespace anvil::JsonText
