// Binary reading and writing shared by save files and table resources: little-endian integers,
// one-byte booleans and length-prefixed UTF-8 strings (length in 7-bit groups, least significant
// first, at most 5 bytes). The writer grows its buffer 256 bytes first, doubling after that, and
// hands out the whole buffer with its zero tail.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace anvil {

// A reader ran past its bytes or met a malformed length. Caught where the loaders say so.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BinaryReader {
public:
    explicit BinaryReader(std::string_view bytes) : m_bytes(bytes) {}

    int32_t ReadInt32();
    int64_t ReadInt64();
    uint8_t ReadByte();
    bool ReadBool();  // any nonzero byte is true
    // Invalid UTF-8 becomes U+FFFD. A sixth length byte, a negative length or a short read throws.
    std::string ReadString();

    size_t position() const { return m_pos; }
    size_t remaining() const { return m_bytes.size() - m_pos; }

private:
    std::string_view m_bytes;
    size_t m_pos = 0;
    std::string_view Take(size_t n);
};

class BinaryWriter {
public:
    void WriteInt32(int32_t v);
    void WriteInt64(int64_t v);
    void WriteByte(uint8_t v);
    void WriteBool(bool v) { WriteByte(v ? 1 : 0); }
    void WriteString(std::string_view utf8);
    void WriteRaw(std::string_view bytes);

    size_t length() const { return m_length; }  // bytes written
    // The whole buffer: what was written, then zero bytes up to its size (256 x 2^k, or empty).
    const std::string& buffer() const { return m_buffer; }

private:
    std::string m_buffer;
    size_t m_length = 0;
    void Reserve(size_t more);
};

// The 7-bit-group length prefix of `n`.
std::string EncodeLength(uint32_t n);
// Replaces every invalid UTF-8 sequence with U+FFFD.
std::string SanitizeUtf8(std::string_view bytes);

}  // namespace anvil
