// The pair rules of UAX #14 (Unicode 15.0), applied left to right with one look back over spaces.
#include "platform/web/LineBreak.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace platform::web {

namespace {

struct Range {
    uint32_t first, last;
    LineBreakClass cls;
};

constexpr Range kRanges[] = {
#include "LineBreakTable.inc"
};

using C = LineBreakClass;

bool In(C c, std::initializer_list<C> set) { return std::find(set.begin(), set.end(), c) != set.end(); }

bool EastAsian(const char* language) {
    return language && (std::strncmp(language, "ja", 2) == 0 || std::strncmp(language, "ko", 2) == 0 ||
                        std::strncmp(language, "zh", 2) == 0);
}

// LB1: the classes the rules leave to the language. Complex-context letters (SA), surrogates and
// unknown code points are letters; conditional starters (CJ) are ideographs, as libunibreak has them.
C Resolve(uint32_t c, bool eastAsian, bool english) {
    if (english) {
        if (c == 0x2018 || c == 0x201C) return C::OP;
        if (c == 0x2019 || c == 0x201D) return C::CL;
    }
    const C cls = ClassOf(c);
    switch (cls) {
        case C::AI: return eastAsian ? C::ID : C::AL;
        case C::CJ: return C::ID;
        case C::SA:
        case C::SG:
        case C::XX:
        case C::AK:
        case C::AP:
        case C::AS:
        case C::VF:
        case C::VI: return C::AL;
        default: return cls;
    }
}

}  // namespace

LineBreakClass ClassOf(uint32_t c) {
    const Range* end = std::end(kRanges);
    const Range* r =
        std::upper_bound(std::begin(kRanges), end, c, [](uint32_t v, const Range& x) { return v < x.first; });
    if (r == std::begin(kRanges)) return C::XX;
    --r;
    return c <= r->last ? r->cls : C::XX;
}

void SetLineBreaks(const uint32_t* text, size_t n, const char* language, char* brks) {
    if (n == 0) return;
    const bool eastAsian = EastAsian(language);
    const bool english = language && std::strncmp(language, "en", 2) == 0;
    std::vector<C> orig(n), cls(n);
    std::vector<bool> attached(n, false);
    for (size_t i = 0; i < n; ++i) {
        orig[i] = Resolve(text[i], eastAsian, english);
        cls[i] = orig[i];
        // LB9: a combining mark (or joiner) takes the class of what it follows; LB10: alone it is a letter.
        if (cls[i] == C::CM || cls[i] == C::ZWJ) {
            if (i > 0 && !In(cls[i - 1], {C::BK, C::CR, C::LF, C::NL, C::SP, C::ZW})) {
                cls[i] = cls[i - 1];
                attached[i] = true;
            } else {
                cls[i] = C::AL;
            }
        }
    }
    size_t riRun = 0;  // regional indicators in a row ending at the current `a`
    for (size_t i = 1; i < n; ++i) {
        const C a = cls[i - 1], b = cls[i];
        riRun = a == C::RI ? riRun + 1 : 0;
        char& out = brks[i - 1];
        // The class before the spaces that end at `a`, for the rules with SP*.
        size_t j = i - 1;
        while (j > 0 && cls[j] == C::SP) --j;
        const C c = cls[j];
        const bool spaces = a == C::SP;

        if (a == C::BK || a == C::LF || a == C::NL) {
            out = kMustBreak;
            continue;
        }  // LB4, LB5
        if (a == C::CR) {
            out = b == C::LF ? kNoBreak : kMustBreak;
            continue;
        }  // LB5
        if (In(b, {C::BK, C::CR, C::LF, C::NL})) {
            out = kNoBreak;
            continue;
        }  // LB6
        if (b == C::SP || b == C::ZW) {
            out = kNoBreak;
            continue;
        }  // LB7
        if (c == C::ZW) {
            out = kAllowBreak;
            continue;
        }  // LB8
        if (orig[i - 1] == C::ZWJ) {
            out = kNoBreak;
            continue;
        }  // LB8a
        if (attached[i]) {
            out = kNoBreak;
            continue;
        }  // LB9
        if (a == C::WJ || b == C::WJ) {
            out = kNoBreak;
            continue;
        }  // LB11
        if (a == C::GL) {
            out = kNoBreak;
            continue;
        }  // LB12
        if (b == C::GL && !In(a, {C::SP, C::BA, C::HY})) {
            out = kNoBreak;
            continue;
        }  // LB12a
        if (In(b, {C::CL, C::CP, C::EX, C::IS, C::SY})) {
            out = kNoBreak;
            continue;
        }  // LB13
        if (c == C::OP) {
            out = kNoBreak;
            continue;
        }  // LB14
        if (c == C::QU && b == C::OP) {
            out = kNoBreak;
            continue;
        }  // LB15
        if ((c == C::CL || c == C::CP) && b == C::NS) {
            out = kNoBreak;
            continue;
        }  // LB16
        if (c == C::B2 && b == C::B2) {
            out = kNoBreak;
            continue;
        }  // LB17
        if (spaces) {
            out = kAllowBreak;
            continue;
        }  // LB18
        if (a == C::QU || b == C::QU) {
            out = kNoBreak;
            continue;
        }  // LB19
        if (a == C::CB || b == C::CB) {
            out = kAllowBreak;
            continue;
        }  // LB20
        if (In(b, {C::BA, C::HY, C::NS}) || a == C::BB) {
            out = kNoBreak;
            continue;
        }  // LB21
        if (In(a, {C::HY, C::BA}) && i >= 2 && cls[i - 2] == C::HL) {
            out = kNoBreak;
            continue;
        }  // LB21a
        if (a == C::SY && b == C::HL) {
            out = kNoBreak;
            continue;
        }  // LB21b
        if (b == C::IN) {
            out = kNoBreak;
            continue;
        }  // LB22
        const bool letterA = a == C::AL || a == C::HL, letterB = b == C::AL || b == C::HL;
        if ((letterA && b == C::NU) || (a == C::NU && letterB)) {
            out = kNoBreak;
            continue;
        }  // LB23
        if ((a == C::PR && In(b, {C::ID, C::EB, C::EM})) || (In(a, {C::ID, C::EB, C::EM}) && b == C::PO)) {
            out = kNoBreak;
            continue;
        }  // LB23a
        if ((In(a, {C::PR, C::PO}) && letterB) || (letterA && In(b, {C::PR, C::PO}))) {
            out = kNoBreak;  // LB24
            continue;
        }
        if ((In(a, {C::CL, C::CP, C::NU}) && In(b, {C::PO, C::PR})) ||
            (In(a, {C::PO, C::PR}) && In(b, {C::OP, C::NU})) ||
            (In(a, {C::HY, C::IS, C::NU, C::SY}) && b == C::NU)) {
            out = kNoBreak;
            continue;
        }  // LB25
        if ((a == C::JL && In(b, {C::JL, C::JV, C::H2, C::H3})) ||
            (In(a, {C::JV, C::H2}) && In(b, {C::JV, C::JT})) || (In(a, {C::JT, C::H3}) && b == C::JT)) {
            out = kNoBreak;
            continue;
        }  // LB26
        const bool hangulA = In(a, {C::JL, C::JV, C::JT, C::H2, C::H3});
        const bool hangulB = In(b, {C::JL, C::JV, C::JT, C::H2, C::H3});
        if ((hangulA && b == C::PO) || (a == C::PR && hangulB)) {
            out = kNoBreak;
            continue;
        }  // LB27
        if (letterA && letterB) {
            out = kNoBreak;
            continue;
        }  // LB28
        if (a == C::IS && letterB) {
            out = kNoBreak;
            continue;
        }  // LB29
        // A letter or a number holds an opening mark after it, a full-width one too, as libunibreak has it.
        if (((letterA || a == C::NU) && b == C::OP) || (a == C::CP && (letterB || b == C::NU))) {
            out = kNoBreak;
            continue;
        }  // LB30
        if (a == C::RI && b == C::RI && riRun % 2 == 1) {
            out = kNoBreak;
            continue;
        }  // LB30a
        if (a == C::EB && b == C::EM) {
            out = kNoBreak;
            continue;
        }                   // LB30b
        out = kAllowBreak;  // LB31
    }
    brks[n - 1] = kMustBreak;  // LB3
}

}  // namespace platform::web
