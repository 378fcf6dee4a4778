// Preference stores: integers, floats and texts by key, written to a file of the data folder on
// an explicit Save (atomically). PlainPrefs keeps readable JSON; ScrambledPrefs keeps each value
// scrambled and sealed, so its file neither shows nor accepts plain values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/FileUtil.h"

namespace platform {

class SaveWriter;

class Prefs {
public:
    using Value = std::variant<int, float, std::string>;
    virtual ~Prefs() = default;

    // A missing key, or one stored with another type, gives the default.
    int GetInt(const std::string& key, int def = 0);
    float GetFloat(const std::string& key, float def = 0);
    std::string GetString(const std::string& key, const std::string& def = "");
    void SetInt(const std::string& key, int v) { Put(key, v); }
    void SetFloat(const std::string& key, float v) { Put(key, v); }
    void SetString(const std::string& key, const std::string& v) { Put(key, v); }
    bool HasKey(const std::string& key);
    void DeleteKey(const std::string& key);
    // Writes the file now; failures are logged and returned. A store that writes through a save
    // writer stages its file into the save point being collected instead (its failures are the
    // save point's).
    IoResult Save();
    // Saves go to `writer`, whose folder holds this store's file, from now on.
    void WriteThrough(SaveWriter* writer);
    // The stored value as text (for the automation script), or nothing.
    std::optional<std::string> Describe(const std::string& key);
    const std::filesystem::path& file() const { return m_file; }

protected:
    explicit Prefs(std::filesystem::path file) : m_file(std::move(file)) {}
    // Reads the file; an unreadable one is kept aside as "<file>.corrupt" and the store starts empty.
    void Load();
    virtual std::optional<Value> Lookup(const std::string& key) = 0;
    virtual void Put(const std::string& key, Value v) = 0;
    virtual void Erase(const std::string& key) = 0;
    virtual std::string Encode() const = 0;
    // False when the text is not a store of this kind.
    virtual bool Decode(const std::string& text) = 0;
    virtual void Clear() = 0;
    // A save staged with the writer gets its bytes now (the store is going away or changing
    // writers); each final store calls it from its destructor, while Encode still works.
    void Settle();

    std::filesystem::path m_file;
    SaveWriter* m_writer = nullptr;
};

class PlainPrefs final : public Prefs {
public:
    explicit PlainPrefs(std::filesystem::path file);
    ~PlainPrefs() override { Settle(); }

protected:
    std::optional<Value> Lookup(const std::string& key) override;
    void Put(const std::string& key, Value v) override { m_values[key] = std::move(v); }
    void Erase(const std::string& key) override { m_values.erase(key); }
    std::string Encode() const override;
    bool Decode(const std::string& text) override;
    void Clear() override { m_values.clear(); }

private:
    std::map<std::string, Value> m_values;
};

class ScrambledPrefs final : public Prefs {
public:
    // `keyFile` holds this installation's secret; it is created on first use.
    ScrambledPrefs(std::filesystem::path file, const std::filesystem::path& keyFile);
    ~ScrambledPrefs() override { Settle(); }

protected:
    std::optional<Value> Lookup(const std::string& key) override;
    void Put(const std::string& key, Value v) override;
    void Erase(const std::string& key) override;
    std::string Encode() const override;
    bool Decode(const std::string& text) override;
    void Clear() override { m_sealed.clear(); }

private:
    uint64_t m_k0 = 0, m_k1 = 0;
    uint64_t m_nonce = 0;
    std::map<std::string, std::string> m_sealed;  // hashed key -> sealed value (hex)
    std::string KeyId(const std::string& key) const;
    std::string Seal(const std::string& key, const Value& v);
    std::optional<Value> Open(const std::string& key, const std::string& sealed) const;
};

// SipHash-2-4 of `data` under the 128-bit key (k0, k1).
uint64_t SipHash24(uint64_t k0, uint64_t k1, const void* data, size_t size);

}  // namespace platform
