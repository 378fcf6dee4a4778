// The game's one text formatter: numbered placeholders {0} {1} ... with the numeric patterns the
// screens use ("#,#0", "00.00", "00", "0.0": digits '0' and '#', one '.', ',' for groups), and
// "{{" / "}}" for literal braces. "{0:one|other}" writes no number but a word chosen by it: `one`
// when the argument is 1 (or the text "1"), `other` otherwise, for the English plurals. A
// placeholder without an argument, or a malformed one, leaves the whole text as it was, with one
// log line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace anvil {

class FormatArg {
public:
    FormatArg(int v) : m_v(static_cast<int64_t>(v)) {}
    FormatArg(long v) : m_v(static_cast<int64_t>(v)) {}
    FormatArg(long long v) : m_v(static_cast<int64_t>(v)) {}
    FormatArg(unsigned v) : m_v(static_cast<int64_t>(v)) {}
    FormatArg(float v) : m_v(static_cast<double>(v)) {}
    FormatArg(double v) : m_v(v) {}
    FormatArg(const char* v) : m_v(std::string_view(v)) {}
    FormatArg(std::string_view v) : m_v(v) {}
    FormatArg(const std::string& v) : m_v(std::string_view(v)) {}

    const std::variant<int64_t, double, std::string_view>& value() const { return m_v; }

private:
    std::variant<int64_t, double, std::string_view> m_v;
};

class StringFormat {
public:
    static std::string Format(std::string_view text, std::initializer_list<FormatArg> args);
    // A number written with a pattern ("#,#0", "00.00" ...), invariant culture.
    static std::string Number(int64_t v, std::string_view pattern);
    static std::string Number(double v, std::string_view pattern);
};

}  // namespace anvil
