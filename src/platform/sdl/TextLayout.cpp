// Line breaking and shrink-to-fit.
#include "platform/sdl/TextLayout.h"

#include <algorithm>
#include <cstdint>

#include <linebreak.h>

#include "platform/Utf8.h"

namespace platform::sdl {

namespace {

// libunibreak's name for the language. It matters for symbols of ambiguous width (★ ※ ① ×),
// ideographs in Japanese and Korean text and letters in English, and for curly quotes, which
// stay with both neighbours in Japanese and Korean.
const char* BreakLanguage(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::Korean: return "ko";
        case SystemLanguage::Japanese: return "ja";
        default: return "en";
    }
}

bool IsHangul(uint32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) ||  // jamo
           (c >= 0x3130 && c <= 0x318F) ||  // compatibility jamo
           (c >= 0xA960 && c <= 0xA97F) ||  // jamo extended A
           (c >= 0xAC00 && c <= 0xD7AF) ||  // syllables
           (c >= 0xD7B0 && c <= 0xD7FF) ||  // jamo extended B
           (c >= 0xFFA0 && c <= 0xFFDC);    // half-width forms
}

// Small kana and the prolonged sound mark (class CJ), which libunibreak breaks like ideographs
// (the loose rule), so they could start a line.
bool IsConditionalStarter(uint32_t c) {
    switch (c) {
        case 0x3041:
        case 0x3043:
        case 0x3045:
        case 0x3047:
        case 0x3049:
        case 0x3063:
        case 0x3083:
        case 0x3085:
        case 0x3087:
        case 0x308E:
        case 0x3095:
        case 0x3096:
        case 0x30A1:
        case 0x30A3:
        case 0x30A5:
        case 0x30A7:
        case 0x30A9:
        case 0x30C3:
        case 0x30E3:
        case 0x30E5:
        case 0x30E7:
        case 0x30EE:
        case 0x30F5:
        case 0x30F6:
        case 0x30FC: return true;
        default: return (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF67 && c <= 0xFF70);
    }
}

// Two tailorings of the Unicode classes, made by handing libunibreak a stand-in of the wanted
// class. Hangul counts as a letter (AL): Korean is written with spaces and breaks between
// words, not between syllables. Small kana and "ー" count as non-starters (NS), the strict
// kinsoku the game's Japanese texts follow.
uint32_t Tailored(uint32_t c) {
    if (IsHangul(c)) return 'A';
    if (IsConditionalStarter(c)) return 0x3005;  // 々
    return c;
}

struct Glyph {
    size_t begin, end;
    uint32_t code;
};

// The characters of `s` (a broken sequence is one U+FFFD, as the font draws it). The classes go to
// libunibreak as code points, not as UTF-8, since the tailorings above swap some of them.
std::vector<Glyph> Glyphs(std::string_view s) {
    std::vector<Glyph> out;
    for (size_t i = 0; i < s.size();) {
        const utf8::Decoded d = utf8::Next(s, i);
        out.push_back({i, i + d.length, static_cast<uint32_t>(d.cp)});
        i += d.length;
    }
    return out;
}

std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// One paragraph (no newline inside), greedily.
void BreakParagraph(std::string_view para, SystemLanguage language, int width, const MeasureFn& measure,
                    std::vector<std::string>& out, bool& split) {
    const auto g = Glyphs(para);
    // Positions (glyph indices) where a new line may begin, by the Unicode line breaking rules.
    std::vector<bool> canBreak(g.size() + 1, false);
    {
        [[maybe_unused]] static const bool ready = (init_linebreak(), true);
        std::vector<utf32_t> codes;
        codes.reserve(g.size());
        for (const Glyph& x : g) codes.push_back(Tailored(x.code));
        // brks[i] tells whether a line may end after glyph i.
        std::vector<char> brks(g.size());
        set_linebreaks_utf32(codes.data(), codes.size(), BreakLanguage(language), brks.data());
        for (size_t i = 1; i < g.size(); ++i) canBreak[i] = brks[i - 1] != LINEBREAK_NOBREAK;
    }
    auto text = [&](size_t a, size_t b) {
        return para.substr(g[a].begin, (b < g.size() ? g[b].begin : para.size()) - g[a].begin);
    };
    size_t start = 0;
    while (start < g.size()) {
        while (start < g.size() && g[start].code == ' ') ++start;  // a line never starts with a space
        if (start >= g.size()) break;
        size_t lastFit = start;  // end (exclusive) of the longest line that fits at a break
        size_t end = start + 1;
        for (; end <= g.size(); ++end) {
            if (end < g.size() && !canBreak[end]) continue;
            if (measure(TrimSpaces(text(start, end))) <= width) {
                lastFit = end;
            } else {
                break;
            }
        }
        if (lastFit == start) {
            // Not even one unit fits: split it by characters, at least one per line.
            size_t e = start + 1;
            while (e < g.size() && measure(text(start, e + 1)) <= width) ++e;
            lastFit = e;
            split = true;
        }
        out.emplace_back(TrimSpaces(text(start, lastFit)));
        start = lastFit;
    }
}

}  // namespace

std::vector<std::string> BreakLines(std::string_view text, SystemLanguage language, int width, bool wrap,
                                    const MeasureFn& measure, bool* splitWord) {
    std::vector<std::string> lines;
    bool split = false;
    size_t from = 0;
    while (true) {
        const size_t nl = text.find('\n', from);
        std::string_view para =
            text.substr(from, nl == std::string_view::npos ? std::string_view::npos : nl - from);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        if (!wrap || para.empty()) {
            lines.emplace_back(para);
        } else {
            BreakParagraph(para, language, width, measure, lines, split);
        }
        if (nl == std::string_view::npos) break;
        from = nl + 1;
    }
    if (splitWord) *splitWord = split;
    return lines;
}

FittedText FitText(std::string_view text, SystemLanguage language, int width, int height, bool wrap,
                   int maxSize, int minSize, const std::function<MeasureFn(int)>& measureAt,
                   const std::function<int(int)>& lineSkip) {
    minSize = std::max(1, std::min(minSize, maxSize));
    auto attempt = [&](int size) {
        FittedText f;
        f.pixelSize = size;
        const MeasureFn m = measureAt(size);
        bool split = false;
        f.lines = BreakLines(text, language, width, wrap, m, &split);
        int widest = 0;
        for (auto& l : f.lines) widest = std::max(widest, m(l));
        const int lines = static_cast<int>(f.lines.size());
        // Lines sit lineSkip apart; the glyphs of the last one need about one em.
        f.fits = widest <= width && (lines - 1) * lineSkip(size) + size <= height + height / 10 &&
                 (!split || size <= minSize);
        return f;
    };
    FittedText best = attempt(maxSize);
    if (best.fits) return best;
    // Fitting is monotone in the size for all practical texts: search the largest that fits.
    int lo = minSize, hi = maxSize - 1;
    FittedText found = attempt(minSize);
    if (!found.fits) return found;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        FittedText f = attempt(mid);
        if (f.fits) {
            lo = mid;
            found = std::move(f);
        } else {
            hi = mid - 1;
        }
    }
    return found;
}

}  // namespace platform::sdl
