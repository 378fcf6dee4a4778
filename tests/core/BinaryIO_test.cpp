// The binary reader and writer: the 7-bit length prefix, its limits, UTF-8 repair, the growing buffer.
#include <gtest/gtest.h>

#include <string>

#include "base/BinaryIO.h"

using namespace anvil;

namespace {
// Checks the binary reader and writer against byte strings spelled out by hand, and against each
// other by reading back what was written. This helper takes ints so that values above 0x7F need no
// cast at the call and zero bytes are kept. The writer's buffer can be longer than what was
// written, so tests that care where the data ends use length().
std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s += static_cast<char>(b);
    return s;
}
}  // namespace

// 300 is 2 * 128 + 44: the low group 44 goes first with the continuation bit set, giving 0xAC,
// then 0x02.
TEST(LengthPrefix, SevenBitGroupsLeastSignificantFirst) {
    struct Case {
        uint32_t n;
        std::string bytes;
    } cases[] = {
        {0, Bytes({0x00})},
        {78, Bytes({0x4E})},
        {127, Bytes({0x7F})},
        {128, Bytes({0x80, 0x01})},
        {300, Bytes({0xAC, 0x02})},
        {344, Bytes({0xD8, 0x02})},
        {684, Bytes({0xAC, 0x05})},
        {16384, Bytes({0x80, 0x80, 0x01})},
        {0x7FFFFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x07})},
    };
    for (const auto& c : cases) EXPECT_EQ(EncodeLength(c.n), c.bytes) << c.n;
}

TEST(LengthPrefix, StringsRoundTripThroughWriterAndReader) {
    for (size_t n : {0u, 1u, 127u, 128u, 300u, 20000u}) {
        const std::string text(n, 'x');
        BinaryWriter w;
        w.WriteString(text);
        // Cut to the written length, since the buffer's zero tail would otherwise count as
        // remaining bytes.
        BinaryReader r(std::string_view(w.buffer()).substr(0, w.length()));
        EXPECT_EQ(r.ReadString(), text);
        EXPECT_EQ(r.remaining(), 0u);
    }
}

// Five bytes carry the whole length. The fifth is shifted by 28 bits, so 0x08 there sets bit 31
// and makes the length negative, while 0x07 still gives a valid 2^31 - 1.
TEST(LengthPrefix, MalformedLengthsAreErrors) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a sixth length byte", Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x00})},
        {"a negative length (2^31)", Bytes({0x80, 0x80, 0x80, 0x80, 0x08})},
        {"the largest negative length", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F})},
        {"fewer bytes than announced", Bytes({0x05, 'a', 'b'})},
        {"a huge length and no bytes", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x07})},
        {"a length cut short", Bytes({0x80})},
        {"nothing at all", ""},
    };
    for (const auto& c : cases) {
        BinaryReader r(c.bytes);
        EXPECT_THROW(r.ReadString(), ReadError) << c.what;
    }
}

// The literal "a\xFF" is split before "b" because a hex escape would take the b as another digit.
TEST(LengthPrefix, InvalidUtf8DecodesToTheReplacementCharacter) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    } cases[] = {
        {"abc", "abc"},
        {"\xED\x95\x9C", "\xED\x95\x9C"},  // a valid Korean syllable stays
        {"a\xFF"
         "b",
         "a" + fffd + "b"},
        {"\xC0\xAF", fffd + fffd},             // an overlong form is two invalid bytes
        {"\xE2\x82", fffd},                    // a cut sequence is one
        {"\xED\xA0\x80", fffd + fffd + fffd},  // a surrogate
    };
    for (const auto& c : cases) {
        BinaryWriter w;
        w.WriteString(c.in);
        BinaryReader r(w.buffer());
        EXPECT_EQ(r.ReadString(), c.out);
    }
}

// 1025 bytes do not fit in 1024, so the buffer doubles once more to 2048; with nothing written it
// stays empty.
TEST(BinaryWriter, BufferIs256TimesAPowerOfTwoWithAZeroTail) {
    struct Case {
        size_t written, buffer;
    } cases[] = {{0, 0}, {1, 256}, {256, 256}, {257, 512}, {1025, 2048}};
    for (const auto& c : cases) {
        BinaryWriter w;
        w.WriteRaw(std::string(c.written, 'z'));
        EXPECT_EQ(w.length(), c.written);
        ASSERT_EQ(w.buffer().size(), c.buffer) << c.written;
        EXPECT_EQ(w.buffer().find_first_not_of('\0', c.written), std::string::npos);
    }
}

TEST(BinaryReader, LittleEndianIntegersAndBooleans) {
    BinaryWriter w;
    w.WriteInt32(-2);
    w.WriteInt64(3'000'000'000LL);
    w.WriteBool(true);
    w.WriteByte(7);
    // -2 is 0xFFFFFFFE, and its lowest byte comes first.
    EXPECT_EQ(w.buffer().substr(0, 4), Bytes({0xFE, 0xFF, 0xFF, 0xFF}));
    BinaryReader r(w.buffer());
    EXPECT_EQ(r.ReadInt32(), -2);
    EXPECT_EQ(r.ReadInt64(), 3'000'000'000LL);
    EXPECT_TRUE(r.ReadBool());
    EXPECT_TRUE(r.ReadBool());  // any nonzero byte
    // Three bytes are one short of an int32, which must throw instead of giving a partial value.
    BinaryReader shortRead(Bytes({1, 2, 3}));
    EXPECT_THROW(shortRead.ReadInt32(), ReadError);
}
