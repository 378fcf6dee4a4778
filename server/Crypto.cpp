// Crypto: libsodium wrappers; see Crypto.h.
#include "Crypto.h"

#include <sodium.h>

#include <new>

#include "Input.h"

namespace anvil::server {

namespace {

std::string Hex(const unsigned char* bytes, std::size_t size) {
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, size);
    out.pop_back();
    return out;
}

}  // namespace

PasswordCost PasswordCost::Interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordCost PasswordCost::Minimum() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

bool CryptoInit() { return sodium_init() >= 0; }

std::string HashPassword(std::string_view pass, const PasswordCost& cost) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, pass.data(), pass.size(), cost.ops, cost.memory,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::bad_alloc();
    return out;
}

bool VerifyPassword(const std::string& stored, std::string_view pass) {
    return crypto_pwhash_str_verify(stored.c_str(), pass.data(), pass.size()) == 0;
}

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
