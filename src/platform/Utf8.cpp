// The strict UTF-8 decoder.
#include "platform/Utf8.h"

#include <cstdint>

namespace platform::utf8 {

Decoded Next(std::string_view text, size_t at) {
    const auto c = static_cast<uint8_t>(text[at]);
    if (c < 0x80) return {c, 1, true};
    // The sequence's length and the allowed range of its second byte (no overlongs, no surrogates,
    // nothing past U+10FFFF); the later bytes are 80..BF.
    size_t need = 0;
    uint8_t lo = 0x80, hi = 0xBF;
    char32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1, cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2, cp = c & 0x0Fu;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3, cp = c & 0x07u;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return {};
    }
    size_t j = 1;
    for (; j <= need && at + j < text.size(); ++j) {
        const auto d = static_cast<uint8_t>(text[at + j]);
        if (d < (j == 1 ? lo : 0x80) || d > (j == 1 ? hi : 0xBF)) break;
        cp = cp << 6 | (d & 0x3Fu);
    }
    if (j != need + 1) return {kReplacement, j, false};  // the maximal subpart: lead and the bytes that fit
    return {cp, need + 1, true};
}

bool Valid(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const Decoded d = Next(text, i);
        if (!d.valid) return false;
        i += d.length;
    }
    return true;
}

std::string Sanitize(std::string_view text) {
    std::string out;
    size_t copied = 0;  // text[0, copied) is in `out`; valid stretches are copied whole
    for (size_t i = 0; i < text.size();) {
        const Decoded d = Next(text, i);
        if (!d.valid) {
            out.append(text.substr(copied, i - copied));
            out += kReplacementBytes;
            copied = i + d.length;
        }
        i += d.length;
    }
    if (copied == 0) return std::string(text);  // the usual case: nothing to replace
    out.append(text.substr(copied));
    return out;
}

void Append(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace platform::utf8
