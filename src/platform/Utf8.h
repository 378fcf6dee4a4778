// Utf8: the one UTF-8 decoder of the program, strict by the Unicode rules: no overlong forms, no
// surrogates, nothing past U+10FFFF, no C0, C1 or F5..FF lead bytes. An ill-formed sequence is
// read as one U+FFFD for each maximal subpart (Unicode's recommended practice), so that every part
// of the game that walks a text (saves, tables, texts drawn, replies, the text field) agrees on
// where each character starts and what a broken one becomes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;
inline constexpr std::string_view kReplacementBytes = "\xEF\xBF\xBD";

struct Decoded {
    char32_t cp = kReplacement;  // the code point, or U+FFFD
    size_t length = 1;           // bytes taken: the sequence, or the ill-formed subpart (at least 1)
    bool valid = false;
};

// The character that starts at byte `at` of `text` (at < text.size()).
Decoded Next(std::string_view text, size_t at);
// Every character of `text` is well-formed.
bool Valid(std::string_view text);
// `text` with each ill-formed subpart replaced by U+FFFD (the text itself when it is valid).
std::string Sanitize(std::string_view text);
// The UTF-8 bytes of `cp` (U+FFFD for a surrogate or a value past U+10FFFF).
void Append(std::string& out, char32_t cp);

}  // namespace platform::utf8
