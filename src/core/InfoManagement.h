// InfoManagement: the base of the persisted state managements (one save file each). A management
// turns its fields into a JSON object of texts and back; the file servers carry that object to
// disk (FileServer), and GetData/SetData give the same object as text. FieldManagement below
// derives both directions from one list of the management's save keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/BinaryIO.h"
#include "tables/Converter.h"

namespace anvil {

// A text form (SetData) holds a value the game never makes: it is refused whole.
class RangeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class InfoManagement {
public:
    virtual ~InfoManagement() = default;
    // The new-game state; only the load path calls it, when the save file is missing.
    virtual void Init() {}
    // Reads one length-prefixed JSON text and takes it as the management's object. Throws
    // (ReadError, ConvertError) when it is not a JSON object or a member read is not a text; a
    // read that fails leaves every field as it was.
    virtual void ReadDataDelegate(BinaryReader& reader);
    // Rebuilds the object and writes its JSON text as one length-prefixed string.
    virtual void WriteDataDelegate(BinaryWriter& writer);
    // Copies the fields out of the object: the base reads "version"; a subclass calls it first,
    // then reads each of its keys by the conversion rules.
    virtual void ReadData();
    // Rebuilds the object: the base empties it and adds "version"; a subclass calls it first,
    // then adds each of its keys as text.
    virtual void WriteData();

    // The management alone under its own name ("<data>/gameData.bytes"), no backup. A missing
    // file gives the new-game state; an unreadable one is logged, its bytes kept, nothing changed.
    void LoadFile();
    // Logs a failed write with its path and reason.
    void SaveFile();

    // The JSON text the save file carries, rebuilt from the fields.
    std::string GetData();
    // Takes the management's own keys (not "version") from a JSON object text, then saves its
    // file through the registry. Text that is not a JSON object, a key whose value is not a text
    // or a value outside its range is logged and changes nothing (false).
    bool SetData(const std::string& text);
    // The same, with the reason for a refusal given to the caller instead of the log.
    bool SetData(const std::string& text, std::string* refusal);

    const std::string& fileName() const { return m_fileName; }
    int version() const { return m_version; }

protected:
    int m_version = 1;
    // The JSON object last read or built; absent until then.
    std::optional<JsonObject> m_jsondataList;
    std::string m_fileName;

    // The object being read (ReadData) or built (WriteData).
    JsonObject& data() { return *m_jsondataList; }
    // Adds a member to the object being built.
    void AddData(const std::string& key, std::string text) { (*m_jsondataList)[key] = std::move(text); }
    // True while SetData has ReadData read a text form (a management may read it by the
    // value-returning rules, Converter::Value, there).
    bool readingText() const { return m_readingText; }

    // Keeps a field just read within what the game can hold, [lo, hi]. From a file the value is
    // clamped and named in one log line for the whole file; a text form (SetData) holding it is
    // refused whole (RangeError), unless `refuseText` is false, when it is clamped there too.
    template <class T>
    void Limit(T& field, T lo, T hi, const std::string& key, bool refuseText = true) {
        if (field >= lo && field <= hi) return;
        const T to = field < lo ? lo : hi;
        const std::string what = key + " " + std::to_string(field);
        if (m_readingText && refuseText)
            throw RangeError(m_fileName + ": " + what + (field < lo ? " is below " : " is above ") +
                             std::to_string(to));
        if (!m_readingText) m_clamped.push_back(what + " -> " + std::to_string(to));
        field = to;
    }

    // The visitors of a field list (see FieldManagement). `suffix` is the entry number a list
    // entry's keys end in, empty elsewhere.
    struct KeyReader {
        InfoManagement& m;
        std::string suffix;
        // By the value-returning rules (Converter::Value): a missing key reads as zero too.
        bool valueRules = false;

        template <class T>
        void operator()(const char* key, T& field) const {
            if (valueRules) {
                field = Converter::Value<T>(m.data(), key + suffix);
            } else {
                Converter::Convert(field, m.data(), key + suffix);
            }
        }
        template <class Entries, class Make, class Keep>
        void List(const char* countKey, const Entries&, Make&& make, Keep&& keep) const {
            int32_t count = 0;
            (*this)(countKey, count);
            // Past the object's own member count no entry can have a key: a wild "count" stops there.
            const int64_t present = static_cast<int64_t>(m.data().size());
            for (int32_t i = 0; i < count && i < present; ++i) {
                auto entry = make(i);
                decltype(entry)::Fields(entry, KeyReader{m, suffix + std::to_string(i), valueRules});
                keep(std::move(entry));
            }
        }
    };
    struct KeyWriter {
        InfoManagement& m;
        std::string suffix;

        template <class T>
        void operator()(const char* key, const T& field) const {
            m.AddData(key + suffix, convert::ToText(field));
        }
        template <class Entries, class Make, class Keep>
        void List(const char* countKey, const Entries& entries, Make&&, Keep&&) const {
            m.AddData(countKey + suffix, std::to_string(std::ranges::size(entries)));
            size_t i = 0;
            for (const auto& entry : entries) {
                using Entry = std::remove_cvref_t<decltype(entry)>;
                Entry::Fields(entry, KeyWriter{m, suffix + std::to_string(i++)});
            }
        }
    };

private:
    bool m_readingText = false;
    std::vector<std::string> m_clamped;  // what the file being read held out of range
    // Makes `object` the data and reads it; on an error the fields go back to what they were.
    void ReadObject(JsonObject object);
};

// The values of a map in key order, as the entries of a field list's List.
template <class Map>
struct MapValues {
    const Map& map;
    struct iterator {
        typename Map::const_iterator at;
        const typename Map::mapped_type& operator*() const { return at->second; }
        iterator& operator++() {
            ++at;
            return *this;
        }
        bool operator!=(const iterator& o) const { return at != o.at; }
    };
    iterator begin() const { return {map.begin()}; }
    iterator end() const { return {map.end()}; }
    size_t size() const { return map.size(); }
};
template <class Map>
MapValues(const Map&) -> MapValues<Map>;

// A management whose save keys are its field list, each key named once:
//
//     static void Fields(auto& m, auto&& v) {
//         v("gold", m.m_gold);                        // one member under its key, as text
//         v.List("count", m.m_dataList, make, keep);  // "count", then each entry's keys + N
//     }
//
// ReadData reads "version" and then each key by the conversion rules (a missing key leaves its
// field, a bad text zeroes it, both logged); WriteData writes "version" and then each key in list
// order, which is the order of the members in the file. A list writes its size under the count key
// and entry N's fields under their keys followed by N (the entry type has its own Fields, its keys
// being the prefixes: "inven_slot_"). Reading one, `make(N)` gives the fresh entry N, its fields
// are read over it, and `keep(entry)` stores it; entries run to the count read, but never past the
// object's own member count.
template <class Derived>
class FieldManagement : public InfoManagement {
public:
    void ReadData() override {
        InfoManagement::ReadData();
        Derived::Fields(static_cast<Derived&>(*this), KeyReader{*this, {}});
    }
    void WriteData() override {
        InfoManagement::WriteData();
        Derived::Fields(static_cast<Derived&>(*this), KeyWriter{*this, {}});
    }
};

}  // namespace anvil
