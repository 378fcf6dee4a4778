// Plain and scrambled preference files.
#include "platform/Prefs.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <random>

#include "platform/Log.h"
#include "platform/SaveWriter.h"

namespace platform {

// ---- shared behaviour -------------------------------------------------------------------------

int Prefs::GetInt(const std::string& key, int def) {
    // A value of another type counts as absent: a key stored as the float 2.0 gives def here, not
    // 2.
    auto v = Lookup(key);
    return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : def;
}

float Prefs::GetFloat(const std::string& key, float def) {
    auto v = Lookup(key);
    return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : def;
}

std::string Prefs::GetString(const std::string& key, const std::string& def) {
    auto v = Lookup(key);
    return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : def;
}

bool Prefs::HasKey(const std::string& key) { return Lookup(key).has_value(); }

void Prefs::DeleteKey(const std::string& key) { Erase(key); }

std::optional<std::string> Prefs::Describe(const std::string& key) {
    auto v = Lookup(key);
    if (!v) return std::nullopt;
    if (auto* i = std::get_if<int>(&*v)) return std::to_string(*i);
    // The float is widened to double before printing, so 0.1f reads 0.10000000149011612.
    if (auto* f = std::get_if<float>(&*v)) return nlohmann::json(*f).dump();
    return std::get<std::string>(*v);
}

// With a writer set the result is success at once, as the data is only staged; write errors come
// back on the direct path alone. The staged callback holds this, so the object must still exist
// when it runs.
IoResult Prefs::Save() {
    if (m_writer) {
        // Encoded once per save point, however often the frame saves.
        m_writer->StageLater(m_file.filename().string(), [this] { return Encode(); });
        return {};
    }
    auto r = FileUtil::WriteAtomic(m_file, Encode());
    if (!r) Log::Error("Prefs::Save()[ write failed ] : " + m_file.string() + " (" + r.error + ")");
    return r;
}

// The old writer is settled before it is replaced, while Settle() can still reach it. A null
// writer returns Save() to writing directly.
void Prefs::WriteThrough(SaveWriter* writer) {
    Settle();
    m_writer = writer;
}

void Prefs::Settle() {
    if (m_writer) m_writer->Settle(m_file.filename().string());
}

// Called from the derived constructors, because Decode() fills their members, which must exist
// first. A missing file is a normal first start and logs nothing; one that cannot be read is
// logged and left in place.
void Prefs::Load() {
    std::string err;
    bool missing = false;
    auto text = FileUtil::Read(m_file, &err, &missing);
    if (!text) {
        if (!missing) Log::Error("Prefs::Load()[ cannot read ] : " + m_file.string() + " (" + err + ")");
        return;
    }
    if (Decode(*text)) return;
    Clear();
    // Never thrown away: the player or a developer may still want it.
    auto kept = FileUtil::KeepAside(m_file, ".corrupt");
    Log::Error("Prefs::Load()[ unreadable preferences, starting empty ] : " + m_file.string() + " kept as " +
               (kept ? kept->string() : std::string("(could not be renamed)")));
}

// ---- plain ------------------------------------------------------------------------------------

PlainPrefs::PlainPrefs(std::filesystem::path file) : Prefs(std::move(file)) { Load(); }

std::optional<Prefs::Value> PlainPrefs::Lookup(const std::string& key) {
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

// The form of the JSON number carries the type: int 2 is written as 2 and float 2 as 2.0, so
// Decode() gives back the same type.
std::string PlainPrefs::Encode() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (auto& [k, v] : m_values) {
        if (auto* i = std::get_if<int>(&v))
            j[k] = *i;
        else if (auto* f = std::get_if<float>(&v))
            j[k] = static_cast<double>(*f);
        else
            j[k] = std::get<std::string>(v);
    }
    return j.dump(1, '\t') + "\n";
}

// All or nothing: values are collected in a local map and moved in at the end, so a failure leaves
// m_values untouched. A bool, null, array, object or an integer such as 3000000000, too big for
// int, rejects the whole file.
bool PlainPrefs::Decode(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    std::map<std::string, Value> values;
    for (auto& [k, v] : j.items()) {
        if (v.is_number_integer()) {
            const auto n = v.get<int64_t>();
            if (n < INT32_MIN || n > INT32_MAX) return false;
            values[k] = static_cast<int>(n);
        } else if (v.is_number_float()) {
            values[k] = static_cast<float>(v.get<double>());
        } else if (v.is_string()) {
            values[k] = v.get<std::string>();
        } else {
            return false;
        }
    }
    m_values = std::move(values);
    return true;
}

// ---- scrambled --------------------------------------------------------------------------------

uint64_t SipHash24(uint64_t k0, uint64_t k1, const void* data, size_t size) {
    auto rotl = [](uint64_t x, int b) { return (x << b) | (x >> (64 - b)); };
    uint64_t v0 = 0x736f6d6570736575ull ^ k0, v1 = 0x646f72616e646f6dull ^ k1;
    uint64_t v2 = 0x6c7967656e657261ull ^ k0, v3 = 0x7465646279746573ull ^ k1;
    auto round = [&] {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    };
    const auto* p = static_cast<const uint8_t*>(data);
    const size_t full = size / 8 * 8;
    // Two rounds for each whole 8-byte word; memcpy because the data need not be aligned.
    for (size_t i = 0; i < full; i += 8) {
        uint64_t m;
        std::memcpy(&m, p + i, 8);
        v3 ^= m;
        round();
        round();
        v0 ^= m;
    }
    // The last word holds the 0 to 7 leftover bytes, lowest first, with the size's low byte on
    // top. For 10 bytes full is 8, so p[8] and p[9] fill the two lowest bytes and 10 goes into the
    // highest.
    uint64_t last = static_cast<uint64_t>(size) << 56;
    for (size_t i = 0; i < size - full; ++i) last |= static_cast<uint64_t>(p[full + i]) << (8 * i);
    v3 ^= last;
    round();
    round();
    v0 ^= last;
    v2 ^= 0xff;
    round();
    round();
    round();
    round();
    return v0 ^ v1 ^ v2 ^ v3;
}

namespace {

std::string Hex(const std::string& bytes) {
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

// Takes only the lower-case digits Hex() writes; an odd length or another character, even a
// trailing newline, fails. Empty input gives an empty string, not a failure.
std::optional<std::string> Unhex(const std::string& hex) {
    if (hex.size() % 2) return std::nullopt;
    auto nib = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = nib(hex[i]), lo = nib(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

// Lowest byte first on any machine, so GetU64() reads back the same number: 0x0102 becomes 02 01
// and six zero bytes.
void PutU64(std::string& s, uint64_t v) {
    for (int i = 0; i < 8; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
// The caller must make sure that eight bytes exist from at onwards. The unsigned cast stops a byte
// of 0x80 or more from spreading its sign over the higher bytes.
uint64_t GetU64(const std::string& s, size_t at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
    return v;
}

}  // namespace

ScrambledPrefs::ScrambledPrefs(std::filesystem::path file, const std::filesystem::path& keyFile)
    : Prefs(std::move(file)) {
    // This installation's secret: random, made once, never part of the program.
    auto existing = FileUtil::Read(keyFile);
    std::optional<std::string> raw = existing ? Unhex(*existing) : std::nullopt;
    // A key is 16 bytes, 32 hex digits. A new one puts the values sealed under the old one out of
    // reach, as ids and tags both depend on it; hence the old file is set aside before the new one
    // is written.
    if (!raw || raw->size() != 16) {
        if (existing)
            Log::Error("ScrambledPrefs()[ key file unreadable, making a new one ] : " + keyFile.string());
        std::random_device rd;
        std::string bytes;
        for (int i = 0; i < 16; ++i) bytes += static_cast<char>(rd() & 0xff);
        if (existing) FileUtil::KeepAside(keyFile, ".corrupt");
        auto r = FileUtil::WriteAtomic(keyFile, Hex(bytes));
        if (!r)
            Log::Error("ScrambledPrefs()[ cannot write key file ] : " + keyFile.string() + " (" + r.error +
                       ")");
        raw = bytes;
    }
    m_k0 = GetU64(*raw, 0);
    m_k1 = GetU64(*raw, 8);
    std::random_device rd;
    // The key outlives the run but the counter does not, so a random start makes it unlikely that
    // a nonce of an earlier run comes back.
    m_nonce = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    Load();
}

// The file holds this keyed hash, 16 hex digits, in place of the key's name. It must stay the same
// from run to run, or Lookup() would not find the entry.
std::string ScrambledPrefs::KeyId(const std::string& key) const {
    std::string id;
    PutU64(id, SipHash24(m_k0, m_k1, key.data(), key.size()));
    return Hex(id);
}

// Sealed value: nonce (8) | scrambled (type byte + payload) | tag (8), all hex.
std::string ScrambledPrefs::Seal(const std::string& key, const Value& v) {
    // For int 42 plain is i42, so the result is 8 + 3 + 8 = 19 bytes, 38 hex digits.
    std::string plain;
    if (auto* i = std::get_if<int>(&v)) {
        plain = 'i' + std::to_string(*i);
    } else if (auto* f = std::get_if<float>(&v)) {
        // The float travels as the decimal number of its bits, so it returns bit for bit: 1.0f
        // becomes f1065353216.
        uint32_t bits;
        std::memcpy(&bits, f, 4);
        plain = 'f' + std::to_string(bits);
    } else {
        plain = 's' + std::get<std::string>(v);
    }
    // A new nonce for each call gives a new keystream, so sealing the same value twice gives
    // different text.
    const uint64_t nonce = ++m_nonce;
    std::string out;
    PutU64(out, nonce);
    for (size_t i = 0; i < plain.size(); ++i) {
        // Each hash yields eight keystream bytes: byte 10 uses block 1, shifted right by 16. The
        // altered k0 keeps these hashes apart from those for ids and tags.
        const uint64_t block[2] = {nonce, i / 8};
        const uint64_t ks = SipHash24(m_k0 ^ 0x5c5c5c5c5c5c5c5cull, m_k1, block, sizeof block);
        out += static_cast<char>(plain[i] ^ static_cast<char>((ks >> (8 * (i % 8))) & 0xff));
    }
    // The key is part of the tagged data, so a sealed value moved under another key's id fails in
    // Open().
    const std::string mac = key + '\0' + out;
    PutU64(out, SipHash24(m_k0, m_k1 ^ 0x3636363636363636ull, mac.data(), mac.size()));
    return Hex(out);
}

std::optional<Prefs::Value> ScrambledPrefs::Open(const std::string& key, const std::string& sealed) const {
    auto raw = Unhex(sealed);
    // Eight bytes of nonce, one type byte and eight of tag are the least, as for an empty string.
    // This also guarantees that plain[0] and substr(1) below have a byte to work on.
    if (!raw || raw->size() < 17) return std::nullopt;
    const std::string body = raw->substr(0, raw->size() - 8);
    const std::string mac = key + '\0' + body;
    if (SipHash24(m_k0, m_k1 ^ 0x3636363636363636ull, mac.data(), mac.size()) !=
        GetU64(*raw, raw->size() - 8))
        return std::nullopt;
    // Only reached once the tag matches; the same nonce and block numbers then rebuild the
    // keystream, and a second XOR undoes the first.
    const uint64_t nonce = GetU64(body, 0);
    std::string plain;
    for (size_t i = 0; i + 8 < body.size(); ++i) {
        const uint64_t block[2] = {nonce, i / 8};
        const uint64_t ks = SipHash24(m_k0 ^ 0x5c5c5c5c5c5c5c5cull, m_k1, block, sizeof block);
        plain += static_cast<char>(body[8 + i] ^ static_cast<char>((ks >> (8 * (i % 8))) & 0xff));
    }
    const std::string rest = plain.substr(1);
    // stoi and stoul throw on text that is no number or is out of range; that ends as unreadable
    // too.
    try {
        switch (plain[0]) {
            case 'i': return Value{std::stoi(rest)};
            case 'f': {
                const uint32_t bits = static_cast<uint32_t>(std::stoul(rest));
                float f;
                std::memcpy(&f, &bits, 4);
                return Value{f};
            }
            case 's': return Value{rest};
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::optional<Prefs::Value> ScrambledPrefs::Lookup(const std::string& key) {
    auto it = m_sealed.find(KeyId(key));
    if (it == m_sealed.end()) return std::nullopt;
    auto v = Open(key, it->second);
    if (!v) {
        Log::Error("ScrambledPrefs::Get()[ value tampered with or unreadable, counted as missing ] : " + key);
        // Dropped from memory, so the error is not logged on every read and the next Encode()
        // leaves the entry out.
        m_sealed.erase(it);
    }
    return v;
}

// Sealed on the way in, so Encode() can write the map as it stands.
void ScrambledPrefs::Put(const std::string& key, Value v) { m_sealed[KeyId(key)] = Seal(key, v); }

void ScrambledPrefs::Erase(const std::string& key) { m_sealed.erase(KeyId(key)); }

std::string ScrambledPrefs::Encode() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (auto& [k, v] : m_sealed) j[k] = v;
    return j.dump(1, '\t') + "\n";
}

// Checks only the shape. Tags are checked one at a time in Lookup(), so a damaged value costs just
// its own key, while an entry that is not a string rejects the whole file.
bool ScrambledPrefs::Decode(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    std::map<std::string, std::string> sealed;
    for (auto& [k, v] : j.items()) {
        if (!v.is_string()) return false;
        sealed[k] = v.get<std::string>();
    }
    m_sealed = std::move(sealed);
    return true;
}

}  // namespace platform
