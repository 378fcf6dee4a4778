// Placeholder parsing and the numeric patterns.
#include "core/StringFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/Log.h"

namespace anvil {

namespace {

// What a numeric pattern asks for. The defaults are what an empty pattern means: at least one
// integer digit, no decimals and no grouping.
struct Pattern {
    int minInt = 1;      // '0's before the point
    int minFrac = 0;     // '0's after the point
    int maxFrac = 0;     // '0's and '#'s after the point
    bool group = false;  // ',' between digit placeholders
    bool ok = true;
};

// Counts placeholders without checking their order. "#,#0" gives minInt 1 with grouping; "0.0#"
// gives minFrac 1 and maxFrac 2. A '#' before the point adds nothing, because integer digits are
// never cut.
Pattern ParsePattern(std::string_view p) {
    Pattern out;
    if (p.empty()) return out;
    // From here zeros are counted from nothing, so a pattern such as "#" has no minimum and writes
    // 0 as empty text.
    out.minInt = 0;
    bool point = false;
    for (char c : p) {
        switch (c) {
            case '0':
                if (point) {
                    ++out.minFrac;
                    ++out.maxFrac;
                } else {
                    ++out.minInt;
                }
                break;
            case '#':
                if (point) ++out.maxFrac;
                break;
            case '.':
                if (point) out.ok = false;
                point = true;
                break;
            case ',':
                if (!point) out.group = true;
                break;
            default: out.ok = false;
        }
    }
    return out;
}

void AppendGrouped(std::string& out, std::string_view digits, bool group) {
    if (!group) {
        out += digits;
        return;
    }
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes wherever the digits still to come are a multiple of three: "1234567" gets
        // one at i = 1 (six left) and i = 4 (three left), giving 1,234,567. Without i > 0,
        // "123456" would start with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
}

// Integer digits (no sign) padded to the pattern's minimum.
std::string Pad(std::string digits, int minInt) {
    // A lone zero vanishes when no integer digit is required, so 0.5 under "#.00" reads ".50".
    if (digits == "0" && minInt == 0) digits.clear();
    while (static_cast<int>(digits.size()) < minInt) digits.insert(digits.begin(), '0');
    return digits;
}

bool FormatInt(std::string& out, int64_t v, std::string_view pattern) {
    const Pattern p = ParsePattern(pattern);
    if (!p.ok) return false;
    // Negated as unsigned, since INT64_MIN has no positive int64_t counterpart; its magnitude
    // comes out as 9223372036854775808.
    const uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    // Padding comes before grouping so that the added zeros are grouped too: 5 under "0,000"
    // becomes "0005", then "0,005".
    std::string digits = Pad(std::to_string(mag), p.minInt);
    if (v < 0) out += '-';
    AppendGrouped(out, digits, p.group);
    if (p.minFrac > 0) out += '.' + std::string(static_cast<size_t>(p.minFrac), '0');
    return true;
}

bool FormatDouble(std::string& out, double v, std::string_view pattern) {
    const Pattern p = ParsePattern(pattern);
    if (!p.ok) return false;
    // Must come before the scaling, as neither value can be converted to an integer.
    if (!std::isfinite(v)) {
        out += std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
        return true;
    }
    if (pattern.empty()) {
        // Like a plain number: the shortest text that reads back as the value.
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.9g", v);
        out += buf;
        return true;
    }
    // Halves round away from zero. Scaled to whole units of the last decimal place, which stays
    // exact far beyond any amount a screen shows; larger values take the slow path.
    static constexpr double kPow10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    // The power table ends at 10^12, so a pattern with more decimals gets twelve.
    const int places = std::min(p.maxFrac, 12);
    // Works on the magnitude; the sign is put back further down. -0.125 under "0.00" scales to
    // 12.5, rounds to 13 and ends as -0.13.
    const double scaled = std::round(std::abs(v) * kPow10[places]);
    std::string intPart, frac;
    // Below this bound the value fits a uint64_t, so the cast is defined and the split into whole
    // and fraction is exact integer arithmetic.
    if (scaled < 9e18) {
        const auto units = static_cast<uint64_t>(scaled);
        const uint64_t div = static_cast<uint64_t>(kPow10[places]);
        intPart = std::to_string(units / div);
        if (places > 0) {
            std::string f = std::to_string(units % div);
            // to_string drops the fraction's leading zeros, so they are put back: 1.05 under
            // "0.00" is 105 units, and the remainder "5" becomes "05".
            frac = std::string(static_cast<size_t>(places) - f.size(), '0') + f;
        }
    } else {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", places, scaled / kPow10[places]);
        std::string_view sv(buf);
        // With no decimals there is no point in the text; find then gives npos and the whole text
        // is the integer part.
        const size_t dot = sv.find('.');
        intPart = std::string(sv.substr(0, dot));
        if (dot != std::string_view::npos) frac = std::string(sv.substr(dot + 1));
    }
    while (static_cast<int>(frac.size()) > p.minFrac && !frac.empty() && frac.back() == '0') frac.pop_back();
    // Tests the rounded value as well, so -0.001 under "0.00" reads 0.00 and not -0.00.
    if (v < 0 && scaled != 0) out += '-';
    AppendGrouped(out, Pad(intPart, p.minInt), p.group);
    // Optional zeros are trimmed by now. If nothing is left the point goes too: 3.0 under "0.##"
    // reads "3".
    if (!frac.empty()) {
        out += '.';
        out += frac;
    }
    return true;
}

// English counts: "{0:gem|gems}" reads the first word for exactly one, the second otherwise. The
// count may arrive already written ("1", "1,000"), as the money texts do.
bool IsOne(const FormatArg& a) {
    const auto& v = a.value();
    if (auto* i = std::get_if<int64_t>(&v)) return *i == 1;
    if (auto* d = std::get_if<double>(&v)) return *d == 1.0;
    // Text must match exactly; "1.0" or "01" takes the second word.
    return std::get<std::string_view>(v) == "1";
}

// The '|' test comes first, so a word choice works for numbers and text alike and never reaches
// ParsePattern. Any other pattern on a text argument is ignored.
bool AppendArg(std::string& out, const FormatArg& a, std::string_view pattern) {
    if (const size_t bar = pattern.find('|'); bar != std::string_view::npos) {
        out += IsOne(a) ? pattern.substr(0, bar) : pattern.substr(bar + 1);
        return true;
    }
    const auto& v = a.value();
    if (auto* i = std::get_if<int64_t>(&v)) return FormatInt(out, *i, pattern);
    if (auto* d = std::get_if<double>(&v)) return FormatDouble(out, *d, pattern);
    out += std::get<std::string_view>(v);
    return true;
}

}  // namespace

// A malformed pattern gives an empty string here, with no log line.
std::string StringFormat::Number(int64_t v, std::string_view pattern) {
    std::string out;
    FormatInt(out, v, pattern);
    return out;
}

std::string StringFormat::Number(double v, std::string_view pattern) {
    std::string out;
    FormatDouble(out, v, pattern);
    return out;
}

// One pass from left to right. Argument text goes straight to the output and is not scanned again,
// so braces inside an argument stay as they are.
std::string StringFormat::Format(std::string_view text, std::initializer_list<FormatArg> args) {
    std::string out;
    out.reserve(text.size() + 16);
    // Returns the untouched input, dropping whatever was already written to `out`.
    auto fail = [&](const char* why) {
        platform::Log::Error(std::string("StringFormat::Format()[ ") + why + " ] : " + std::string(text));
        return std::string(text);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A placeholder's own closing brace never gets here, because the index jumps over it; a
        // single one found here has no opening.
        if (c == '}') {
            if (i + 1 < text.size() && text[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            return fail("unmatched }");
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        const size_t close = text.find('}', i);
        if (close == std::string_view::npos) return fail("unclosed {");
        std::string_view inner = text.substr(i + 1, close - i - 1);
        std::string_view pattern;
        if (const size_t colon = inner.find(':'); colon != std::string_view::npos) {
            pattern = inner.substr(colon + 1);
            inner = inner.substr(0, colon);
        }
        // Three digits at most keep the index under 1000, so the sum below cannot overflow.
        if (inner.empty() || inner.size() > 3) return fail("bad placeholder");
        size_t index = 0;
        for (char d : inner) {
            if (d < '0' || d > '9') return fail("bad placeholder");
            index = index * 10 + static_cast<size_t>(d - '0');
        }
        if (index >= args.size()) return fail("placeholder without argument");
        if (!AppendArg(out, *(args.begin() + index), pattern)) return fail("bad number pattern");
        // Lands on the closing brace; the loop's own increment then steps past it.
        i = close;
    }
    return out;
}

}  // namespace anvil
