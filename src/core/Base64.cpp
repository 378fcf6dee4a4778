// Base64 encoding and decoding.
#include "core/Base64.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "base/BinaryIO.h"

namespace anvil::Base64 {

namespace {

// Converts bytes to Base64 text and back. One alphabet string serves both directions: Encode
// indexes it, and Decode looks characters up in a reverse table built from it at compile time, so
// the two cannot drift apart. Both collect 24 bits at a time, three bytes against four characters,
// and treat a short last group separately. Decode reports bad input by throwing through Fail, so a
// caller never receives partial output.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> MakeTable() {
    std::array<int8_t, 256> t{};
    // Zero is a real value, that of 'A', so -1 marks the bytes outside the alphabet, "=" included.
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return t;
}
constexpr auto kTable = MakeTable();

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

[[noreturn]] void Fail(const std::string& what) { throw ReadError("not Base64: " + what); }

}  // namespace

std::string Encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t n = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16 |
                           static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8 |
                           static_cast<uint8_t>(bytes[i + 2]);
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    const size_t rest = bytes.size() - i;
    // One byte left gives two characters and "==", two give three and "=". The single byte "M"
    // (0x4D) becomes n = 0x4D0000, then indexes 19 and 16: "TQ==".
    if (rest) {
        uint32_t n = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
        if (rest == 2) n |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t acc = 0;
    int have = 0;     // characters in the current group of four
    int padding = 0;  // "=" seen so far; only more "=" may follow
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsSpace(c)) continue;
        ++count;
        if (c == '=') {
            // Padding fills the last group only, after at least two characters of it.
            if (have + padding < 2 || ++padding > 2) Fail("misplaced \"=\" at " + std::to_string(i));
            continue;
        }
        // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
        const int8_t v = kTable[static_cast<uint8_t>(c)];
        if (v < 0) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<uint8_t>(c)));
            Fail(std::string("character ") + hex + " at " + std::to_string(i));
        }
        if (padding) Fail("text after the padding at " + std::to_string(i));
        acc = acc << 6 | static_cast<uint32_t>(v);
        if (++have == 4) {
            out += static_cast<char>((acc >> 16) & 0xff);
            out += static_cast<char>((acc >> 8) & 0xff);
            out += static_cast<char>(acc & 0xff);
            acc = 0;
            have = 0;
        }
    }
    // Padding counts here but skipped spaces do not, so "TQ=" fails with a length of 3.
    if (count % 4 != 0) Fail("length " + std::to_string(count) + " is not a multiple of 4");
    if (padding) {
        // have + padding == 4 here: two characters carry one byte, three carry two.
        acc <<= 6 * padding;
        out += static_cast<char>((acc >> 16) & 0xff);
        if (have == 3) out += static_cast<char>((acc >> 8) & 0xff);
    }
    return out;
}

}  // namespace anvil::Base64
