// The save files' JSON writer and the parser entry point.
#include "core/JsonText.h"

#include <cstdint>

namespace anvil::JsonText {

namespace {

void AppendUnit(std::string& out, uint32_t unit) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xf];
}

// Decodes the multi-byte UTF-8 sequence at `i`; an invalid one yields U+FFFD and skips one byte.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto c = static_cast<uint8_t>(s[i]);
    size_t need = 0;
    uint32_t cp = 0, min = 0;
    // Lead bytes C0 and C1 are left out because they could only start overlong forms of ASCII. For
    // C3 A9 the lead gives 3, and the loop below makes 3 * 64 + 0x29 = 0xe9.
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1, cp = c & 0x1f, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2, cp = c & 0x0f, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3, cp = c & 0x07, min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The last byte needed is at i + need, so a sequence cut off by the end of the text is refused
    // before any read past it.
    if (i + need >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (size_t j = 1; j <= need; ++j) {
        const auto d = static_cast<uint8_t>(s[i + j]);
        if ((d & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = cp << 6 | (d & 0x3f);
    }
    // Refuses what the lead byte alone cannot rule out: overlong forms (E0 80 80 decodes to 0,
    // below 0x800), values past U+10FFFF and lone surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += need + 1;
    return cp;
}

}  // namespace

JsonObject Parse(std::string_view text) {
    return JsonObject::parse(text, nullptr, /*allow_exceptions=*/false);
}

void AppendString(std::string& out, std::string_view s) {
    out += '"';
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        // Bytes of 0x80 and above fail this test whether char is signed or not: they are either
        // negative or greater than 126.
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
            // U+1F600 leaves v = 0xf600, which gives d83d here and de00 on the next line.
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
            // The replace handler matters: with the default one, dump throws on invalid UTF-8.
            out += value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
        }
    }
    out += '}';
    return out;
}

}  // namespace anvil::JsonText
