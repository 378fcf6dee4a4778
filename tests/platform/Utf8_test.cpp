// The one UTF-8 decoder: what each byte sequence reads as, one rule for every part of the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/JsonText.h"
#include "online/OnlineReplies.h"
#include "platform/Utf8.h"

using namespace platform;

// Decodes each string in a table one character at a time with utf8::Next, then holds utf8::Valid,
// the JSON writer and the display name check to that same result, so a reader that disagrees with
// the decoder fails here. A second test goes the other way, from a code point through utf8::Append
// and back through Next.
TEST(Utf8, EachSequenceReadsAsTheUnicodeRulesSay) {
    struct Case {
        const char* what;
        std::string text;
        // These add up to the size of the text. E0 80 80 gives {1, 1, 1} because 80 may not follow
        // E0, while E6 97 is a good start cut short, so it is one broken character of 2 bytes and
        // the y after it survives.
        std::vector<size_t> lengths;  // of each character, a broken one included
        std::vector<char32_t> cps;
    } cases[] = {
        {"ASCII", "a", {1}, {U'a'}},
        {"two, three and four bytes",
         "\xC3\xA9\xEA\xB8\x88\xF0\x9F\x97\xA1",
         {2, 3, 4},
         {0xE9, 0xAE08, 0x1F5E1}},
        {"the first and last of each length",
         "\xC2\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
         {2, 3, 4},
         {0x80, 0xFFFF, 0x10FFFF}},
        {"a C0 or C1 lead is never valid",
         "\xC0\xAF\xC1\xBF",
         {1, 1, 1, 1},
         {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"an overlong three-byte form", "\xE0\x80\x80", {1, 1, 1}, {0xFFFD, 0xFFFD, 0xFFFD}},
        {"a surrogate", "\xED\xA0\x80", {1, 1, 1}, {0xFFFD, 0xFFFD, 0xFFFD}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {1, 1, 1, 1}, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"F5..FF leads", "\xF5\x80\xFF", {1, 1, 1}, {0xFFFD, 0xFFFD, 0xFFFD}},
        {"a cut sequence is one", "\xE6\x97y", {2, 1}, {0xFFFD, U'y'}},
        {"a cut four-byte one too", "\xF0\x9F\x97", {3}, {0xFFFD}},
        {"stray continuation bytes", "\x80\xBF", {1, 1}, {0xFFFD, 0xFFFD}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<size_t> lengths;
        std::vector<char32_t> cps;
        bool valid = true;
        // Only d.length moves the loop on, so even a broken sequence must report at least 1 or
        // this never ends.
        for (size_t i = 0; i < c.text.size();) {
            const utf8::Decoded d = utf8::Next(c.text, i);
            lengths.push_back(d.length);
            cps.push_back(d.cp);
            valid = valid && d.valid;
            i += d.length;
        }
        EXPECT_EQ(lengths, c.lengths);
        EXPECT_EQ(cps, c.cps);
        EXPECT_EQ(utf8::Valid(c.text), valid);
        // What the other readers make of it follows: the JSON writer writes the same characters,
        // and a name is a display name only when it is valid.
        std::string json;
        anvil::JsonText::AppendString(json, c.text);
        // No case holds a genuine U+FFFD, so every escape found stands for one broken sequence.
        size_t replaced = 0;
        for (size_t at = json.find("\\ufffd"); at != std::string::npos; at = json.find("\\ufffd", at + 1))
            ++replaced;
        size_t broken = 0;
        bool control = false;
        for (const char32_t cp : cps) {
            broken += cp == 0xFFFD;
            // C2 80 decodes well but to U+0080, a control character, so that text is valid and
            // still no display name.
            control = control || cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
        }
        EXPECT_EQ(replaced, broken);
        EXPECT_EQ(anvil::online::IsDisplayName(c.text), valid && !control);
    }
}

TEST(Utf8, AppendWritesWhatNextReadsBack) {
    // Both sides of each change in encoded length, and of the surrogate gap.
    for (const char32_t cp :
         {U'\0', U'a', char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF}, char32_t{0x800}, char32_t{0xD7FF},
          char32_t{0xE000}, char32_t{0xFFFF}, char32_t{0x10000}, char32_t{0x10FFFF}}) {
        std::string s;
        utf8::Append(s, cp);
        const utf8::Decoded d = utf8::Next(s, 0);
        EXPECT_TRUE(d.valid) << static_cast<uint32_t>(cp);
        EXPECT_EQ(d.cp, cp);
        // Nothing may be left over after the one character; U+0000 counts as one byte.
        EXPECT_EQ(d.length, s.size());
    }
    // The ends of the surrogate range and the first value past Unicode have no UTF-8 form, so
    // Append writes the replacement character instead.
    for (const char32_t bad : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
        std::string s;
        utf8::Append(s, bad);
        EXPECT_EQ(s, utf8::kReplacementBytes);
    }
}
