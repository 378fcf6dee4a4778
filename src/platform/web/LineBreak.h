// Unicode line breaking (UAX #14) on the classes of Unicode's LineBreak.txt, for builds without
// libunibreak (the browser's). The table is generated at build time from Debian's unicode-data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::web {

enum class LineBreakClass : uint8_t {
    BK,
    CR,
    LF,
    NL,
    SP,
    ZW,
    ZWJ,
    CM,
    WJ,
    GL,
    BA,
    BB,
    B2,
    HY,
    CB,
    CL,
    CP,
    EX,
    IN,
    NS,
    OP,
    QU,
    IS,
    NU,
    PO,
    PR,
    SY,
    AI,
    AL,
    CJ,
    EB,
    EM,
    H2,
    H3,
    HL,
    ID,
    JL,
    JV,
    JT,
    RI,
    SA,
    SG,
    XX,
    AK,
    AP,
    AS,
    VF,
    VI
};

// The class LineBreak.txt gives `c` (XX for a code point it does not list).
LineBreakClass ClassOf(uint32_t c);

// What may follow each code point, as libunibreak says it.
inline constexpr char kMustBreak = 0, kAllowBreak = 1, kNoBreak = 2;

// brks[i] tells whether a line may end after text[i]; the last is always kMustBreak. `language`
// ("ko", "ja", "en", ...) resolves the classes the rules leave to it: symbols of ambiguous width
// are ideographs in East Asian text and letters elsewhere, and English takes curly quotes as
// opening and closing marks.
void SetLineBreaks(const uint32_t* text, size_t length, const char* language, char* brks);

}  // namespace platform::web
