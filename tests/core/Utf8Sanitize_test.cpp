// Texts read from outside bytes: invalid UTF-8 becomes U+FFFD, valid text is kept as it is.
#include <gtest/gtest.h>

#include "base/BinaryIO.h"

using anvil::SanitizeUtf8;

TEST(SanitizeUtf8, InvalidSequencesBecomeOneReplacementEach) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"plain ASCII", "plain ASCII"},
        {"무기 武器 é 𝄞", "무기 武器 é 𝄞"},
        {"\xFF", r},
        {"a\xC0\xAF"
         "b",
         "a" + r + r + "b"},                  // overlong lead bytes are never valid
        {"\xE0\x80\x80", r + r + r},          // overlong three-byte form
        {"\xED\xA0\x80", r + r + r},          // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
        {"x\xE6\x97", "x" + r},               // cut short at the end
        {"\xE6\x97"
         "y\xE6\x97\xA5",
         r + "y\xE6\x97\xA5"},  // cut short, then a valid character
        {"\x80\x80", r + r},    // stray continuation bytes
    };
    for (const Case& c : cases) EXPECT_EQ(SanitizeUtf8(c.in), c.out) << c.in;
}
