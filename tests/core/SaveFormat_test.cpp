// The save-file format: Base64, the game's JSON writer, the parser's rules, whole files.
#include <gtest/gtest.h>

#include <string>

#include "core/Base64.h"
#include "core/DezovurUtil.h"
#include "core/GameDataManagement.h"
#include "core/JsonText.h"
#include "support/SaveFiles.h"

using namespace anvil;
using testing_support::JsonOfSaveFile;
using testing_support::SaveFileOf;

namespace {

// The text of a purse after Init. Every value is a JSON string, numbers included, and the member
// order counts because the tests compare bytes.
const std::string kNewGameJson =
    R"({"version":"1","gold":"40000000","cash":"5","strengthenGrade":"1","cupon":"0"})";

}  // namespace

// Covers each padding length: one leftover byte ends in "==", two in "=", three in none. The last
// row has bytes above 0x7f and needs '/', which the URL variant of the alphabet would write as
// '_'.
TEST(Base64, Rfc4648Vectors) {
    struct Case {
        const char *plain, *encoded;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"},
                 {"\xff\xfe", "//4="}};
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::Encode(c.plain), c.encoded);
        EXPECT_EQ(Base64::Decode(c.encoded), c.plain);
    }
}

TEST(Base64, DecodeSkipsLineBreaksAndSpaces) { EXPECT_EQ(Base64::Decode("Zm9v\r\nYmFy \t"), "foobar"); }

// The rows break different rules: a length that is no multiple of four, padding inside a group or
// more than two signs of it, data after the padding, and characters outside the alphabet. Only
// ReadError is caught, so any other exception type fails the test too.
TEST(Base64, TextThatIsNotBase64IsAnError) {
    for (const char* bad :
         {"Zm9", "Zm9vY", "Zm=v", "Z===", "====", "Zg==Zg==", "Zm9v!A==", "Zg=", "Zm\xc3\xa9v"}) {
        try {
            Base64::Decode(bad);
            ADD_FAILURE() << bad;
        } catch (const ReadError& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with("not Base64: ")) << e.what();
        }
    }
}

TEST(JsonWriter, EscapesExactlyTheGamesWay) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain text", R"("plain text")"},
        {"\"q\" \\ /", R"("\"q\" \\ /")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        {"\x7f~", R"("\u007f~")"},
        {"\xc3\xa9", R"("\u00e9")"},                        // é
        {"\xea\xb8\x88\xed\x99\x94", R"("\uae08\ud654")"},  // Korean
        {"\xf0\x9f\x97\xa1", R"("\ud83d\udde1")"},          // outside the basic plane: a surrogate pair
        {"a\xff"
         "b",
         R"("a\ufffdb")"},  // invalid UTF-8
    };
    for (const auto& c : cases) {
        // AppendString adds to what is there, so each case needs an empty string.
        std::string out;
        JsonText::AppendString(out, c.in);
        EXPECT_EQ(out, c.out);
    }
}

// "zeta" is set before "alpha" to show that members keep the order of insertion and are not
// sorted.
TEST(JsonWriter, NoWhitespaceMembersInOrder) {
    JsonObject o = JsonObject::object();
    o["version"] = "1";
    o["zeta"] = "2";
    o["alpha"] = "";
    EXPECT_EQ(JsonText::Write(o), R"({"version":"1","zeta":"2","alpha":""})");
    EXPECT_EQ(JsonText::Write(JsonObject::object()), "{}");
}

// The second "b" replaces the value but keeps the first one's place, giving b, a, n. Text that
// does not parse comes back as a discarded value, not as an exception, so callers have to ask
// is_discarded().
TEST(JsonReader, AnyStandardTextDuplicateKeysKeepTheLastValueInPlace) {
    const JsonObject o =
        JsonText::Parse(" {\"b\" : \"1\",\n \"a\":\"2\", \"b\":\"3\", \"n\":5, \"t\":true, \"z\":null} ");
    ASSERT_TRUE(o.is_object());
    EXPECT_EQ(JsonText::Write(o), R"({"b":"3","a":"2","n":5,"t":true,"z":null})");
    EXPECT_TRUE(JsonText::Parse("{\"a\":").is_discarded());
    EXPECT_TRUE(JsonText::Parse("").is_discarded());
}

// Follows one file through its layers. The 78-byte text, 1 length byte and 12 check bytes make 91,
// which goes into a 256-byte buffer; Base64 turns that into 344 characters, and 2 length bytes
// make 346.
TEST(SaveFile, NewGamePurseIsTheWorkedExample) {
    GameDataManagement purse;
    purse.Init();
    const std::string file = DezovurUtil::Encode([&](BinaryWriter& w) { purse.WriteDataDelegate(w); });
    ASSERT_EQ(kNewGameJson.size(), 78u);
    ASSERT_EQ(file.size(), 346u);
    // 344 is stored seven bits at a time, lowest first: 344 & 0x7f is 0x58, plus the continuation
    // bit 0xD8, and 344 >> 7 is 2.
    EXPECT_EQ(static_cast<uint8_t>(file[0]), 0xD8);
    EXPECT_EQ(static_cast<uint8_t>(file[1]), 0x02);
    const std::string inner = Base64::Decode(file.substr(2));
    ASSERT_EQ(inner.size(), 256u);
    EXPECT_EQ(inner[0], 78);
    EXPECT_EQ(inner.substr(1, 78), kNewGameJson);
    // 177 bytes a reader of the text ignores: the file's check (its mark and 8 bytes), then zeros.
    EXPECT_EQ(inner.substr(79, 4), "AVC1");
    EXPECT_EQ(inner.find_first_not_of('\0', 79 + 12), std::string::npos);
    EXPECT_EQ(file.substr(2), Base64::Encode(inner));
}

// The check lives in the zero tail, so the buffer takes the next size only when the text and the
// check together do not fit: a text of 242 bytes (244 with its length) leaves the 12 in 256.
TEST(SaveFile, TheCheckFitsTheTailOrTheBufferGrows) {
    for (const auto& [textBytes, bufferBytes] : {std::pair{242u, 256u}, {243u, 512u}}) {
        const std::string head = R"({"version":"1","pad":")";
        // The 2 stands for the closing quote and brace, so the whole text comes to exactly
        // textBytes.
        const std::string json = head + std::string(textBytes - head.size() - 2, 'p') + "\"}";
        const std::string inner = Base64::Decode(SaveFileOf(json).substr(2));
        EXPECT_EQ(inner.size(), bufferBytes) << textBytes;
        EXPECT_EQ(JsonOfSaveFile(SaveFileOf(json)), json);
    }
}

TEST(SaveFile, A300ByteJsonTextNeedsA512ByteBuffer) {
    const std::string head = R"({"version":"1","pad":")";
    const std::string json = head + std::string(300 - head.size() - 2, 'p') + "\"}";
    ASSERT_EQ(json.size(), 300u);
    const std::string file = SaveFileOf(json);
    // Base64 of 512 bytes takes 684 characters, stored as AC 05. The inner length 300 is stored as
    // AC 02: both numbers share their low seven bits, 0x2C.
    EXPECT_EQ(static_cast<uint8_t>(file[0]), 0xAC);
    EXPECT_EQ(static_cast<uint8_t>(file[1]), 0x05);
    EXPECT_EQ(file.size(), 2u + 684u);
    const std::string inner = Base64::Decode(file.substr(2));
    EXPECT_EQ(inner.size(), 512u);
    EXPECT_EQ(inner.substr(0, 2), "\xAC\x02");
    EXPECT_EQ(JsonOfSaveFile(file), json);
}

// Builds the file by hand without a check and with junk in both places where it can follow: after
// the text inside the buffer and after the Base64 text. A length of 78 is below 128, so one plain
// byte can hold it.
TEST(SaveFile, ReaderIgnoresWhatFollowsTheJsonText) {
    std::string inner =
        std::string(1, static_cast<char>(kNewGameJson.size())) + kNewGameJson + "trailing junk";
    inner.resize(512, 'J');
    std::string b64 = Base64::Encode(inner);
    const std::string file = EncodeLength(static_cast<uint32_t>(b64.size())) + b64 + "and after the file";
    GameDataManagement purse;
    DezovurUtil::Decode(file, [&](BinaryReader& r) { purse.ReadDataDelegate(r); });
    EXPECT_EQ(purse.getGold(), 40'000'000);
    EXPECT_EQ(purse.getCash(), 5);
}

// Each row gets past the layers before the one that must complain. The cut file promises 344
// characters and has 98; "gA==" decodes to the single byte 0x80, a length whose next byte never
// comes; the zero buffer holds a text of length 0, and empty text is not JSON.
TEST(SaveFile, EachLayerNamesWhatIsWrong) {
    const std::string good = SaveFileOf(kNewGameJson);
    std::string zeroBuffer = Base64::Encode(std::string(256, '\0'));
    zeroBuffer = EncodeLength(static_cast<uint32_t>(zeroBuffer.size())) + zeroBuffer;
    struct Case {
        const char* what;
        std::string file;
        const char* message;
    } cases[] = {
        {"a cut file", good.substr(0, 100), "bad length of the Base64 text"},
        {"an empty file", "", "bad length of the Base64 text"},
        {"not Base64",
         "\x04"
         "ab!d",
         "not Base64"},
        {"a cut inner buffer",
         "\x04"
         "gA==",
         "bad length of the JSON text"},
        {"not JSON", SaveFileOf("hello"), "does not parse"},
        {"a buffer of zeros", zeroBuffer, "does not parse"},
        {"not an object", SaveFileOf(R"(["version","1"])"), "array, not an object"},
        {"a number value", SaveFileOf(R"({"version":"1","gold":40000000})"),
         R"(member "gold" is not a text (number))"},
    };
    for (const auto& c : cases) {
        // A new purse without Init has 0 gold, so gold left behind by a failed read would show.
        GameDataManagement purse;
        try {
            // The layers throw different exception types, so the handler takes std::exception and
            // tells them apart by message.
            DezovurUtil::Decode(c.file, [&](BinaryReader& r) { purse.ReadDataDelegate(r); });
            ADD_FAILURE() << c.what;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
        // Nothing of a failed read stays.
        EXPECT_EQ(purse.getGold(), 0) << c.what;
    }
}

// Only the last member is bad: "cupon" is a number instead of a text. The good values before it,
// the version included, must still not reach the purse, so nothing may be applied until all
// members have been converted.
TEST(SaveFile, AFailedReadLeavesEveryFieldAsItWas) {
    GameDataManagement purse;
    purse.SetGold(77);
    const std::string file =
        SaveFileOf(R"({"version":"3","gold":"100","cash":"7","strengthenGrade":"9","cupon":0})");
    EXPECT_THROW(DezovurUtil::Decode(file, [&](BinaryReader& r) { purse.ReadDataDelegate(r); }),
                 ConvertError);
    EXPECT_EQ(purse.GetData(), R"({"version":"1","gold":"77","cash":"0","strengthenGrade":"1","cupon":"0"})");
}
