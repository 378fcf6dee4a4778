// Little-endian binary reader and growing writer.
#include "base/BinaryIO.h"

#include <cstring>

#include "platform/Utf8.h"

namespace anvil {

// Each read goes through here, so this is the one bounds check and the one place that moves m_pos.
// Comparing n with remaining() avoids the overflow that m_pos + n could have. On a throw m_pos
// stays put. The view returned points into the caller's bytes and must not outlive them.
std::string_view BinaryReader::Take(size_t n) {
    if (n > remaining())
        throw ReadError("unexpected end of data: " + std::to_string(n) + " bytes wanted at " +
                        std::to_string(m_pos) + ", " + std::to_string(remaining()) + " left");
    auto s = m_bytes.substr(m_pos, n);
    m_pos += n;
    return s;
}

int32_t BinaryReader::ReadInt32() {
    auto s = Take(4);
    uint32_t v = 0;
    // Goes from the last byte, the most significant, down: 2C 01 00 00 gives 0x12C, 300. The
    // uint8_t cast keeps a byte of 0x80 or more from sign-extending over the higher bits.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[static_cast<size_t>(i)]);
    return static_cast<int32_t>(v);
}

int64_t BinaryReader::ReadInt64() {
    auto s = Take(8);
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[static_cast<size_t>(i)]);
    return static_cast<int64_t>(v);
}

uint8_t BinaryReader::ReadByte() { return static_cast<uint8_t>(Take(1)[0]); }

bool BinaryReader::ReadBool() { return ReadByte() != 0; }

std::string BinaryReader::ReadString() {
    uint32_t len = 0;
    for (int i = 0;; ++i) {
        if (i == 5) throw ReadError("string length has more than 5 bytes");
        const uint8_t b = ReadByte();
        // Bytes AC 02 give 0x2C + (2 << 7) = 300; the clear top bit of 02 ends the loop.
        len |= static_cast<uint32_t>(b & 0x7f) << (7 * i);
        if (!(b & 0x80)) break;
    }
    if (len > static_cast<uint32_t>(INT32_MAX)) throw ReadError("negative string length");
    // Checked before anything is allocated: a hostile length costs nothing.
    return SanitizeUtf8(Take(len));
}

// The buffer's size serves as the capacity and m_length as the write position. With 250 bytes
// written and 300 more to come, 256 doubles to 1024, and resize supplies the zero tail.
void BinaryWriter::Reserve(size_t more) {
    size_t cap = m_buffer.size();
    if (m_length + more <= cap) return;
    if (cap == 0) cap = 256;
    while (cap < m_length + more) cap *= 2;
    m_buffer.resize(cap, '\0');
}

void BinaryWriter::WriteRaw(std::string_view bytes) {
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (bytes.empty()) return;
    Reserve(bytes.size());
    std::memcpy(m_buffer.data() + m_length, bytes.data(), bytes.size());
    m_length += bytes.size();
}

void BinaryWriter::WriteInt32(int32_t v) {
    char b[4];
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((u >> (8 * i)) & 0xff);
    WriteRaw({b, 4});
}

void BinaryWriter::WriteInt64(int64_t v) {
    char b[8];
    const auto u = static_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((u >> (8 * i)) & 0xff);
    WriteRaw({b, 8});
}

void BinaryWriter::WriteByte(uint8_t v) {
    const char c = static_cast<char>(v);
    WriteRaw({&c, 1});
}

void BinaryWriter::WriteString(std::string_view utf8) {
    // The prefix counts bytes, not characters. The text is written unchecked; invalid UTF-8 is
    // replaced only on reading.
    WriteRaw(EncodeLength(static_cast<uint32_t>(utf8.size())));
    WriteRaw(utf8);
}

std::string EncodeLength(uint32_t n) {
    std::string out;
    // The test comes last so that 0 still yields one byte.
    do {
        uint8_t b = n & 0x7f;
        n >>= 7;
        if (n) b |= 0x80;
        out += static_cast<char>(b);
    } while (n);
    return out;
}

std::string SanitizeUtf8(std::string_view s) { return platform::utf8::Sanitize(s); }

}  // namespace anvil
