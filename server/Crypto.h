// Crypto: password hashing (argon2id), user keys and their stored hashes, through libsodium.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace anvil::server {

// Argon2id costs. The defaults are libsodium's interactive costs (64 MiB, 2 passes); tests and
// benchmarks that register many players lower them, and a stored hash keeps the costs it was made
// with, so changing them later still verifies old passwords (and rehashes them at the next sign-in).
struct PasswordCost {
    unsigned long long ops;
    std::size_t memory;
    static PasswordCost Interactive();
    static PasswordCost Minimum();
};

// Once, before any other call; false when libsodium cannot start (no random source).
bool CryptoInit();

// The stored form of a password ("$argon2id$..."); throws std::bad_alloc when memory runs out.
std::string HashPassword(std::string_view pass, const PasswordCost& cost);
bool VerifyPassword(const std::string& stored, std::string_view pass);
bool NeedsRehash(const std::string& stored, const PasswordCost& cost);

// A new user key: 128 random bits as 32 lowercase hexadecimal digits.
std::string NewToken();
// What is stored for a user key: its SHA-256 as 64 lowercase hexadecimal digits. A plain hash is
// enough here, unlike for passwords: the key is random and long, so it cannot be guessed.
std::string TokenHash(std::string_view token);

// A new transfer code in its stored form: kTransferAlphabet's characters, each drawn uniformly.
std::string NewTransferCode();
// What is stored for a transfer code: the SHA-256 of its stored form, as for a user key. A plain
// hash, not a password hash: the store looks codes up by it. A code is one-time, lives a day and
// its guesses are limited, and reversing a stolen hash means some 2^58 SHA-256 on average before
// the code expires.
std::string TransferCodeHash(std::string_view code);

}  // namespace anvil::server
