// RecordFields: a table record names each of its fields once, in resource order, with its column:
//
//     static void Fields(auto& r, auto&& v) {
//         v("index", r.index);
//         v("icon", r.icon);
//     }
//
// (`r` is the record, or the const record when it is being written.) Where each column is named as
// its member, `ANVIL_COLUMNS(v, r, index, icon);` says the same, so a column's name cannot drift
// from its member. From that one list come the
// binary resource form (Read, Write), the sheet row (FromRow, ToRow) and the sheet's column names
// (Columns). A field is a 32- or 64-bit integer, a boolean, a text, or an enumeration with
// EnumInfo stored as a 32-bit integer. A field whose sheet text follows a rule of its own is a
// class with `stored` (the integer in the resource), FromRow(row, key) and ToText() (ItemRecord's
// subType).
//
// Sheet rows are read by the conversion rules: a missing column is logged and leaves the field, a
// bad text is logged and zeroes it. A record that cannot do without a column declares
// `static constexpr bool kColumnsRequired = true;`: then a missing column or a text that does not
// convert throws TableRowError.
#pragma once

#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "base/BinaryIO.h"
#include "tables/Converter.h"

// `v("a", r.a); v("b", r.b); ...` for the members named (up to 64).
#define ANVIL_COLUMNS(v, r, ...) __VA_OPT__(ANVIL_COLUMNS_EXPAND(ANVIL_COLUMNS_EACH(v, r, __VA_ARGS__)))
#define ANVIL_COLUMNS_EACH(v, r, field, ...) \
    v(#field, r.field) __VA_OPT__(; ANVIL_COLUMNS_AGAIN ANVIL_COLUMNS_PARENS(v, r, __VA_ARGS__))
#define ANVIL_COLUMNS_AGAIN() ANVIL_COLUMNS_EACH
#define ANVIL_COLUMNS_PARENS ()
#define ANVIL_COLUMNS_EXPAND(...) \
    ANVIL_COLUMNS_EXPAND3(ANVIL_COLUMNS_EXPAND3(ANVIL_COLUMNS_EXPAND3(ANVIL_COLUMNS_EXPAND3(__VA_ARGS__))))
#define ANVIL_COLUMNS_EXPAND3(...) \
    ANVIL_COLUMNS_EXPAND2(ANVIL_COLUMNS_EXPAND2(ANVIL_COLUMNS_EXPAND2(ANVIL_COLUMNS_EXPAND2(__VA_ARGS__))))
#define ANVIL_COLUMNS_EXPAND2(...) \
    ANVIL_COLUMNS_EXPAND1(ANVIL_COLUMNS_EXPAND1(ANVIL_COLUMNS_EXPAND1(ANVIL_COLUMNS_EXPAND1(__VA_ARGS__))))
#define ANVIL_COLUMNS_EXPAND1(...) __VA_ARGS__

namespace anvil {

// A sheet row that cannot become a record at all (the text table's row form). It ends the
// building of that table; TableMgr::Load catches it.
class TableRowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace fields {

// A field with a sheet text of its own.
template <class F>
concept OwnSheetText = requires(const F& f, const Row& row, const std::string& key) {
    f.stored;
    f.FromRow(row, key);
    { f.ToText() } -> std::same_as<std::string>;
};

template <class T>
void ReadValue(BinaryReader& reader, T& out) {
    if constexpr (std::is_same_v<T, int32_t>)
        out = reader.ReadInt32();
    else if constexpr (std::is_same_v<T, int64_t>)
        out = reader.ReadInt64();
    else if constexpr (std::is_same_v<T, bool>)
        out = reader.ReadBool();
    else if constexpr (std::is_same_v<T, std::string>)
        out = reader.ReadString();
    else if constexpr (std::is_enum_v<T>) {
        static_assert(std::is_same_v<std::underlying_type_t<T>, int32_t>, "enumerations take 32 bits");
        out = static_cast<T>(reader.ReadInt32());
    } else
        static_assert(sizeof(T) == 0, "no resource form for this field type");
}

template <class T>
void WriteValue(BinaryWriter& writer, const T& value) {
    if constexpr (std::is_same_v<T, int32_t>)
        writer.WriteInt32(value);
    else if constexpr (std::is_same_v<T, int64_t>)
        writer.WriteInt64(value);
    else if constexpr (std::is_same_v<T, bool>)
        writer.WriteBool(value);
    else if constexpr (std::is_same_v<T, std::string>)
        writer.WriteString(value);
    else if constexpr (std::is_enum_v<T>) {
        static_assert(std::is_same_v<std::underlying_type_t<T>, int32_t>, "enumerations take 32 bits");
        writer.WriteInt32(static_cast<int32_t>(value));
    } else
        static_assert(sizeof(T) == 0, "no resource form for this field type");
}

// The visitors. Each takes (column, field); a field with a sheet text of its own comes as a
// temporary, hence the forwarding references.
struct BinaryIn {
    BinaryReader& reader;
    template <class F>
    void operator()(const char*, F&& field) const {
        if constexpr (OwnSheetText<std::remove_cvref_t<F>>)
            ReadValue(reader, field.stored);
        else
            ReadValue(reader, field);
    }
};

struct BinaryOut {
    BinaryWriter& writer;
    template <class F>
    void operator()(const char*, const F& field) const {
        if constexpr (OwnSheetText<F>)
            WriteValue(writer, field.stored);
        else
            WriteValue(writer, field);
    }
};

struct RowIn {
    const Row& row;
    template <class F>
    void operator()(const char* column, F&& field) const {
        if constexpr (OwnSheetText<std::remove_cvref_t<F>>)
            field.FromRow(row, column);
        else
            Converter::Convert(field, row, column);
    }
};

// Every column must be there and convert.
struct RequiredRowIn {
    const Row& row;
    template <class T>
    void operator()(const char* column, T& field) const {
        auto it = row.find(column);
        if (it == row.end()) throw TableRowError(std::string("no column \"") + column + "\"");
        if (!convert::FromText(it->second, field))
            throw TableRowError(std::string(column) + " is not a " + Kind<T>() + ": " +
                                convert::Printable(it->second));
    }

private:
    template <class T>
    static std::string Kind() {
        if constexpr (std::is_same_v<T, int32_t>)
            return "32-bit number";
        else if constexpr (std::is_same_v<T, int64_t>)
            return "64-bit number";
        else
            return convert::TypeName<T>();
    }
};

struct RowOut {
    Row& row;
    template <class F>
    void operator()(const char* column, const F& field) const {
        if constexpr (OwnSheetText<F>)
            row.emplace(column, field.ToText());
        else
            row.emplace(column, convert::ToText(field));
    }
};

struct ColumnNames {
    std::vector<std::string>& names;
    template <class F>
    void operator()(const char* column, const F&) const {
        names.emplace_back(column);
    }
};

template <class R>
concept ColumnsRequired = R::kColumnsRequired;

template <class R>
R Read(BinaryReader& reader) {
    R record{};
    R::Fields(record, BinaryIn{reader});
    return record;
}

template <class R>
void Write(const R& record, BinaryWriter& writer) {
    R::Fields(record, BinaryOut{writer});
}

template <class R>
R FromRow(const Row& row) {
    R record{};
    if constexpr (ColumnsRequired<R>)
        R::Fields(record, RequiredRowIn{row});
    else
        R::Fields(record, RowIn{row});
    return record;
}

template <class R>
Row ToRow(const R& record) {
    Row row;
    R::Fields(record, RowOut{row});
    return row;
}

// The record's columns in resource order.
template <class R>
const std::vector<std::string>& Columns() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        const R record{};
        R::Fields(record, ColumnNames{n});
        return n;
    }();
    return names;
}

}  // namespace fields
}  // namespace anvil
