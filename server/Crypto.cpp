// Crypto: libsodium wrappers, and argon2id through the reference library; see Crypto.h.
#include "Crypto.h"

#include <argon2.h>
#include <sodium.h>
#include <sys/mman.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>

#include "Input.h"

namespace anvil::server {

namespace {

// sodium_bin2hex writes a terminating NUL after the digits, so the buffer has one character more
// than them and pop_back() drops it: 16 bytes give 33 characters, then 32.
std::string Hex(const unsigned char* bytes, std::size_t size) {
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, size);
    out.pop_back();
    return out;
}

// Each thread that hashes keeps its hash's memory for the next one. libsodium maps and unmaps the
// 64 MiB of every hash: the page faults and unmapping of many slots at once held up the rest of the
// server's memory work (a sign-in's small SQLite commit took 26 ms on average, some 150 ms), and
// the hashes themselves. Huge pages where the system gives them on request.
struct HashMemory {
    std::uint8_t* base = nullptr;
    std::size_t size = 0;
    ~HashMemory() {
        if (base) ::munmap(base, size);
    }
};
thread_local HashMemory t_hashMemory;

int TakeHashMemory(std::uint8_t** memory, std::size_t bytes) {
    HashMemory& m = t_hashMemory;
    if (m.size < bytes) {
        if (m.base) ::munmap(m.base, m.size);
        m = {};
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) return ARGON2_MEMORY_ALLOCATION_ERROR;
        ::madvise(p, bytes, MADV_HUGEPAGE);
        m.base = static_cast<std::uint8_t*>(p);
        m.size = bytes;
    }
    *memory = m.base;
    return ARGON2_OK;
}
void KeepHashMemory(std::uint8_t*, std::size_t) {}

constexpr std::size_t kSaltBytes = crypto_pwhash_SALTBYTES;
// As libsodium writes its hashes.
constexpr std::size_t kHashBytes = 32;

// The raw argon2id hash (version 1.3, one lane) of `pass`; false when it cannot be made.
bool Argon2id(std::string_view pass, const std::uint8_t* salt, std::size_t saltSize, std::uint32_t passes,
              std::uint32_t kib, std::uint8_t* out, std::size_t outSize) {
    argon2_context ctx{};
    ctx.out = out;
    ctx.outlen = static_cast<std::uint32_t>(outSize);
    // The library takes the password as writable only to be able to wipe it; it is not asked to.
    ctx.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(pass.data()));
    ctx.pwdlen = static_cast<std::uint32_t>(pass.size());
    ctx.salt = const_cast<std::uint8_t*>(salt);
    ctx.saltlen = static_cast<std::uint32_t>(saltSize);
    ctx.t_cost = passes;
    ctx.m_cost = kib;
    ctx.lanes = 1;
    ctx.threads = 1;
    ctx.version = ARGON2_VERSION_13;
    ctx.allocate_cbk = TakeHashMemory;
    ctx.free_cbk = KeepHashMemory;
    ctx.flags = ARGON2_DEFAULT_FLAGS;
    return argon2_ctx(&ctx, Argon2_id) == ARGON2_OK;
}

// libsodium's (and the reference's) text: standard base64 without padding.
std::string Base64(const std::uint8_t* bytes, std::size_t size) {
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    out.pop_back();
    return out;
}

std::optional<std::string> Unbase64(std::string_view text, std::size_t size) {
    std::string out(size, '\0');
    std::size_t got = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &got, &end, sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 ||
        end != text.data() + text.size() || got != size)
        return std::nullopt;
    return out;
}

// "$argon2id$v=19$m=KIB,t=PASSES,p=1$SALT$HASH" as HashPassword writes it (and libsodium before it).
struct StoredHash {
    std::uint32_t kib = 0;
    std::uint32_t passes = 0;
    std::string salt;
    std::string hash;
};

std::optional<StoredHash> ReadStored(std::string_view text) {
    auto take = [&](std::string_view prefix) {
        if (!text.starts_with(prefix)) return false;
        text.remove_prefix(prefix.size());
        return true;
    };
    auto number = [&](std::uint32_t& n) {
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec != std::errc() || ptr == text.data()) return false;
        text.remove_prefix(static_cast<std::size_t>(ptr - text.data()));
        return true;
    };
    StoredHash h;
    if (!take("$argon2id$v=19$m=") || !number(h.kib) || !take(",t=") || !number(h.passes) || !take(",p=1$"))
        return std::nullopt;
    const std::size_t dollar = text.find('$');
    if (dollar == std::string_view::npos) return std::nullopt;
    auto salt = Unbase64(text.substr(0, dollar), kSaltBytes);
    auto hash = Unbase64(text.substr(dollar + 1), kHashBytes);
    if (!salt || !hash || h.passes < 1 || h.kib < 8) return std::nullopt;
    h.salt = std::move(*salt);
    h.hash = std::move(*hash);
    return h;
}

}  // namespace

PasswordCost PasswordCost::Interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordCost PasswordCost::Minimum() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

// sodium_init() returns 1 when the library is already set up, so a repeated call also gives true.
bool CryptoInit() { return sodium_init() >= 0; }

std::string HashPassword(std::string_view pass, const PasswordCost& cost) {
    std::uint8_t salt[kSaltBytes];
    randombytes_buf(salt, sizeof salt);
    std::uint8_t hash[kHashBytes];
    const auto passes = static_cast<std::uint32_t>(cost.ops);
    const auto kib = static_cast<std::uint32_t>(cost.memory / 1024);
    if (!Argon2id(pass, salt, sizeof salt, passes, kib, hash, sizeof hash)) throw std::bad_alloc();
    std::string out = "$argon2id$v=19$m=" + std::to_string(kib) + ",t=" + std::to_string(passes) + ",p=1$" +
                      Base64(salt, sizeof salt) + "$" + Base64(hash, sizeof hash);
    sodium_memzero(hash, sizeof hash);
    return out;
}

bool VerifyPassword(const std::string& stored, std::string_view pass) {
    auto h = ReadStored(stored);
    // Any other form libsodium wrote (argon2i, more lanes) is its to check.
    if (!h) return crypto_pwhash_str_verify(stored.c_str(), pass.data(), pass.size()) == 0;
    std::uint8_t made[kHashBytes];
    if (!Argon2id(pass, reinterpret_cast<const std::uint8_t*>(h->salt.data()), h->salt.size(), h->passes,
                  h->kib, made, sizeof made))
        return false;
    const bool same = sodium_memcmp(made, h->hash.data(), sizeof made) == 0;
    sodium_memzero(made, sizeof made);
    return same;
}

// A string that libsodium cannot parse gives -1, which also counts as needing a rehash.
bool NeedsRehash(const std::string& stored, const PasswordCost& cost) {
    return crypto_pwhash_str_needs_rehash(stored.c_str(), cost.ops, cost.memory) != 0;
}

std::string NewToken() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    return Hex(bytes, sizeof bytes);
}

std::string TokenHash(std::string_view token) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
    return Hex(digest, sizeof digest);
}

std::string NewTransferCode() {
    std::string code;
    for (std::size_t i = 0; i < kTransferCodeChars; ++i)
        code += kTransferAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kTransferAlphabet.size()))];
    return code;
}

std::string TransferCodeHash(std::string_view code) { return TokenHash(code); }

}  // namespace anvil::server
