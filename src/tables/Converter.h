// Converter: the one rule set that turns a text from a keyed table row or a save-file object into
// a typed field. Missing keys leave the field alone (logged). In a table row a bad text sets the
// field to zero (logged); in a save file a present value that does not convert (a bad text, a
// null, a number) makes the whole file unreadable, so that the load takes the backup instead of
// a zero that the next save would write over it. When no copy is better (the same bad value in
// both), the load reads one under Converter::Lenient: that field zero, logged, the rest kept.
//
// Enumerations take part by specialising EnumInfo<E> (see ANVIL_ENUM_INFO below).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace anvil {

// A save-file member whose value does not convert: the whole file counts as unreadable.
class ConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class E>
struct EnumInfo;  // static constexpr const char* name; static std::vector<std::pair<std::string, int>>
                  // members();

// Declares an enumeration's name and members for the conversion rules, at namespace anvil scope.
#define ANVIL_ENUM_INFO(E, NAME, ...)                                                \
    template <>                                                                      \
    struct EnumInfo<E> {                                                             \
        static constexpr const char* name = NAME;                                    \
        static const std::vector<std::pair<std::string, int>>& members() {           \
            static const std::vector<std::pair<std::string, int>> m = {__VA_ARGS__}; \
            return m;                                                                \
        }                                                                            \
    }

using Row = std::map<std::string, std::string>;
using JsonObject = nlohmann::ordered_json;

namespace convert {
// Equal but for the letter case of ASCII letters (sheet and table names, "True"/"false").
bool EqualsNoCase(std::string_view a, std::string_view b);
// Parsers by the rules; nothing on a bad format or out of range.
std::optional<int32_t> ParseInt32(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);
std::optional<float> ParseSingle(std::string_view text);
std::optional<bool> ParseBool(std::string_view text);
std::optional<int> ParseEnum(std::string_view text, const std::vector<std::pair<std::string, int>>& members);
// The member name of a value, or its decimal text when it has none.
std::string EnumName(int value, const std::vector<std::pair<std::string, int>>& members);

template <class T>
constexpr const char* TypeName() {
    if constexpr (std::is_same_v<T, int32_t>)
        return "System.Int32";
    else if constexpr (std::is_same_v<T, int64_t>)
        return "System.Int64";
    else if constexpr (std::is_same_v<T, float>)
        return "System.Single";
    else if constexpr (std::is_same_v<T, bool>)
        return "System.Boolean";
    else if constexpr (std::is_same_v<T, std::string>)
        return "System.String";
    else if constexpr (std::is_enum_v<T>)
        return EnumInfo<T>::name;
    else
        return "System.Object";
}

// Converts `text` into T; false when it does not convert.
template <class T>
bool FromText(const std::string& text, T& out) {
    // A parsed value, when there is one, is the field's.
    auto take = [&out](const auto& v) {
        if (v) out = static_cast<T>(*v);
        return v.has_value();
    };
    if constexpr (std::is_same_v<T, std::string>) {
        out = text;
        return true;
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return take(ParseInt32(text));
    } else if constexpr (std::is_same_v<T, int64_t>) {
        return take(ParseInt64(text));
    } else if constexpr (std::is_same_v<T, float>) {
        return take(ParseSingle(text));
    } else if constexpr (std::is_same_v<T, bool>) {
        return take(ParseBool(text));
    } else if constexpr (std::is_enum_v<T>) {
        return take(ParseEnum(text, EnumInfo<T>::members()));
    } else {
        static_assert(sizeof(T) == 0, "no conversion rule for this field type");
    }
}

// The text a field is written as in a sheet, which converts back to the same value: decimal
// numbers, "True"/"False", member names (or the decimal value of a nameless one), texts unchanged.
template <class T>
std::string ToText(const T& value) {
    if constexpr (std::is_same_v<T, std::string>)
        return value;
    else if constexpr (std::is_same_v<T, bool>)
        return value ? "True" : "False";
    else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>)
        return std::to_string(value);
    else if constexpr (std::is_enum_v<T>)
        return EnumName(static_cast<int>(value), EnumInfo<T>::members());
    else
        static_assert(sizeof(T) == 0, "no sheet text for this field type");
}

// How much of an outside text a message quotes.
inline constexpr size_t kMostQuoted = 80;
// At most the first kMostQuoted characters of a text, never a character cut in two, and "…" when
// there was more.
std::string Cut(std::string_view text);
// The text in double quotes for a reason: cut as Cut does (the "…" after the closing quote), each
// control character, quote or backslash written as \xNN, and a stray byte as U+FFFD.
std::string Printable(std::string_view text);
void LogNotFind(const char* prefix, const char* typeName, const std::string& key);
void LogCatch(const char* typeName, const std::string& key, const std::string& text);
}  // namespace convert

class Converter {
public:
    // While one lives (on this thread), a save-file value that does not convert reads as zero
    // and is logged, as in a table row, instead of throwing.
    class Lenient {
    public:
        Lenient() : m_was(s_lenient) { s_lenient = true; }
        ~Lenient() { s_lenient = m_was; }
        Lenient(const Lenient&) = delete;
        Lenient& operator=(const Lenient&) = delete;

    private:
        bool m_was;
    };

    // From a keyed row (cell texts).
    template <class T>
    static void Convert(T& target, const Row& row, const std::string& key) {
        if (auto it = row.find(key); Found<T>(it != row.end(), key)) Apply(target, it->second, key);
    }

    // From a save-file object: a missing key leaves the field (logged); a value that is not a
    // text converting to T throws ConvertError and leaves the field as it was.
    template <class T>
    static void Convert(T& target, const JsonObject& obj, const std::string& key) {
        if (auto it = obj.find(key); Found<T>(it != obj.end(), key)) target = FromSaveValue<T>(*it, key);
    }

    // The value-returning twin: zero for a missing key (logged), ConvertError like Convert.
    template <class T>
    static T Value(const JsonObject& obj, const std::string& key) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            convert::LogNotFind("InfoManagement::Convert()<", convert::TypeName<T>(), key);
            return T{};
        }
        return FromSaveValue<T>(*it, key);
    }

private:
    // Whether the key was there; a missing one is logged.
    template <class T>
    static bool Found(bool found, const std::string& key) {
        if (!found) convert::LogNotFind("Converter::Convert()<", convert::TypeName<T>(), key);
        return found;
    }
    static inline thread_local bool s_lenient = false;

    template <class T>
    static T FromSaveValue(const JsonObject& value, const std::string& key) {
        if (!value.is_string()) {  // the kind only: a value may be nested too deep to print
            if (s_lenient) {
                convert::LogCatch(convert::TypeName<T>(), key,
                                  std::string("(a JSON ") + value.type_name() + ")");
                return T{};
            }
            throw ConvertError("member \"" + key + "\" is not a text (" + value.type_name() + ")");
        }
        const std::string& text = value.template get_ref<const std::string&>();
        T out{};
        if (!convert::FromText(text, out)) {
            if (s_lenient) {
                convert::LogCatch(convert::TypeName<T>(), key, text);
                return T{};
            }
            throw ConvertError("member \"" + key + "\" is not a " + convert::TypeName<T>() + " (" +
                               convert::Printable(text) + ")");
        }
        return out;
    }

    template <class T>
    static void Apply(T& target, const std::string& text, const std::string& key) {
        T v{};
        if (convert::FromText(text, v)) {
            target = std::move(v);
        } else {
            target = T{};
            convert::LogCatch(convert::TypeName<T>(), key, text);
        }
    }
};

}  // namespace anvil
