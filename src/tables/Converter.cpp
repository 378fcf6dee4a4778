// Text parsing rules of the converter.
#include "tables/Converter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/BinaryIO.h"
#include "platform/Log.h"
#include "platform/Utf8.h"

namespace anvil::convert {

namespace {

// Turns cell and save-file text into typed values and prepares outside text for log and error
// messages. The parsers ignore white space around the text and return nothing rather than a
// partial or clamped value, so the caller chooses between a zero and an error. ParseEnum falls
// back on ParseInt32, and EnumName is its counterpart for writing. Cut and Printable both measure
// with QuotedLength, so they stop at the same character.
std::string_view TrimWs(std::string_view s) {
    auto ws = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!s.empty() && ws(s.front())) s.remove_prefix(1);
    while (!s.empty() && ws(s.back())) s.remove_suffix(1);
    return s;
}

// Takes one optional sign and then decimal digits only. Unlike ParseSingle it accepts no group
// separators, so "1,000" gives nothing.
template <class T>
std::optional<T> ParseIntegral(std::string_view text) {
    std::string_view s = TrimWs(text);
    bool neg = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        neg = s.front() == '-';
        s.remove_prefix(1);
    }
    // Catches empty or blank text and a lone sign, which would otherwise come out as 0.
    if (s.empty()) return std::nullopt;
    // Accumulate as unsigned magnitude so T's minimum parses too.
    using U = std::make_unsigned_t<T>;
    U mag = 0;
    // The negative range reaches one further: for int32_t the limit is 2147483648 with a minus and
    // 2147483647 without.
    const U limit = neg ? static_cast<U>(std::numeric_limits<T>::max()) + 1
                        : static_cast<U>(std::numeric_limits<T>::max());
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        const U d = static_cast<U>(c - '0');
        // Tested before multiplying, so mag never wraps. For "2147483648" as int32_t, mag is
        // 214748364 at the last digit and (2147483647 - 8) / 10 is 214748363, so the text is
        // refused; with a minus sign the quotient is 214748364 and it passes.
        if (mag > (limit - d) / 10) return std::nullopt;
        mag = mag * 10 + d;
    }
    // Negated as unsigned because the magnitude of T's minimum does not fit in T.
    if (neg) return static_cast<T>(static_cast<U>(0) - mag);
    return static_cast<T>(mag);
}

}  // namespace

std::optional<int32_t> ParseInt32(std::string_view t) { return ParseIntegral<int32_t>(t); }
std::optional<int64_t> ParseInt64(std::string_view t) { return ParseIntegral<int64_t>(t); }

std::optional<float> ParseSingle(std::string_view text) {
    std::string_view s = TrimWs(text);
    // Group separators (",") are allowed in the integer part only.
    std::string clean;
    bool seenPoint = false, seenExp = false, digits = false;
    // Copies the text without its commas while checking its form, so "1,234.5" reaches strtod as
    // "1234.5". The filter also keeps out forms strtod would take by itself, such as "inf", "nan"
    // and hexadecimal.
    for (const char c : s) {
        if (c == ',') {
            if (seenPoint || seenExp) return std::nullopt;
            continue;
        }
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.') {
            if (seenPoint || seenExp) return std::nullopt;
            seenPoint = true;
        } else if (c == 'e' || c == 'E') {
            if (seenExp || !digits) return std::nullopt;
            seenExp = true;
        } else if (c == '+' || c == '-') {
            // A sign may only come first or directly after the exponent letter, as in "-1e-5";
            // "1-5" is refused.
            const bool atStart = clean.empty();
            const bool afterExp = !clean.empty() && (clean.back() == 'e' || clean.back() == 'E');
            if (!atStart && !afterExp) return std::nullopt;
        } else {
            return std::nullopt;
        }
        clean += c;
    }
    if (!digits) return std::nullopt;
    const char* b = clean.c_str();
    char* e = nullptr;
    errno = 0;
    const double d = std::strtod(b, &e);
    // strtod must use up the whole text: for "1e" it stops after the 1, and the text is refused.
    if (e != b + clean.size()) return std::nullopt;
    // The bound is the largest finite float, tested while the value is still a double, since
    // converting a double beyond float's range is undefined.
    if (!std::isfinite(d) || std::abs(d) > 3.4028234663852886e38) return std::nullopt;
    return static_cast<float>(d);
}

std::optional<bool> ParseBool(std::string_view text) {
    std::string_view s = TrimWs(text);
    if (EqualsNoCase(s, "true")) return true;
    if (EqualsNoCase(s, "false")) return false;
    return std::nullopt;
}

std::optional<int> ParseEnum(std::string_view text, const std::vector<std::pair<std::string, int>>& members) {
    std::string_view s = TrimWs(text);
    // Names are tried before numbers. A number is taken without checking that a member has that
    // value, which lets the decimal text EnumName writes for a nameless value be read back.
    for (auto& [name, value] : members)
        if (EqualsNoCase(s, name)) return value;
    if (auto n = ParseInt32(s)) return *n;
    return std::nullopt;
}

std::string EnumName(int value, const std::vector<std::pair<std::string, int>>& members) {
    // When several members share a value, the first in the list gives the name.
    for (auto& [name, v] : members)
        if (v == value) return name;
    return std::to_string(value);
}

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// The length in bytes of the first kMostQuoted characters (a broken sequence counts as the one
// U+FFFD it shows as), so a character is never split.
size_t QuotedLength(std::string_view text) {
    size_t chars = 0;
    // Steps by whole characters; i is returned at the start of character kMostQuoted + 1, so a
    // text of exactly that many characters counts as uncut.
    for (size_t i = 0; i < text.size(); i += platform::utf8::Next(text, i).length)
        if (chars++ == kMostQuoted) return i;
    return text.size();
}

}  // namespace

std::string Cut(std::string_view text) {
    const size_t n = QuotedLength(text);
    if (n == text.size()) return std::string(text);
    std::string out(text.substr(0, n));
    out += kEllipsis;
    return out;
}

std::string Printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const size_t n = QuotedLength(text);
    // Stray bytes show as U+FFFD, so that the message itself is valid UTF-8.
    const std::string shown = SanitizeUtf8(text.substr(0, n));
    std::string out = "\"";
    for (char ch : shown) {
        // Unsigned, so bytes from 0x80 up pass the test as parts of UTF-8 characters and the shift
        // below gives a valid index. A line feed (10) becomes \x0A.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 32 && c != 127 && c != '"' && c != '\\') || c >= 0x80) {
            out += ch;
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    out += '"';
    // Placed outside the quotes, so the mark cannot be taken for part of the text.
    if (n < text.size()) out += kEllipsis;
    return out;
}

void LogNotFind(const char* prefix, const char* typeName, const std::string& key) {
    platform::Log::Error(std::string(prefix) + typeName + ">  [not find] : " + key);
}

void LogCatch(const char* typeName, const std::string& key, const std::string& text) {
    platform::Log::Error(std::string("Converter::Convert() catch : ") + typeName + "> - [" + key +
                         "] : " + Cut(text));
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // The four-iterator form makes texts of different lengths unequal. The unsigned char
    // parameters matter because tolower is undefined for negative values other than EOF.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace anvil::convert
