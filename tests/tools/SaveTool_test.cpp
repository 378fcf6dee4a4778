// savetool: decode, encode and check, run as a program.
#include <gtest/gtest.h>

#include "platform/SaveWriter.h"
#include "support/Process.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// The members are compact JSON with no spaces, and the values are texts, even the numbers, because
// decode and encode both refuse a number. The tests compare against this text character for
// character, so its order and spacing matter.
const std::string kPurse =
    R"({"version":"1","gold":"40000000","cash":"5","strengthenGrade":"1","cupon":"0"})";

// Runs the built program as a child process, with its path as the first argument and `input` as
// its standard input. Tests judge it by exit status, standard output and error text alone, so they
// cover the command line as well as the conversion.
ProcessResult SaveTool(const std::vector<std::string>& args, const std::string& input = "") {
    std::vector<std::string> argv{BuiltProgram("savetool").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, input);
}

// Each test, and each case of a looped test, makes its own, so files written for one case can't
// change the answer for the next.
struct Folder : TempFolder {
    Folder() : TempFolder("savetool") {}
};

}  // namespace

TEST(SaveTool, EncodeThenDecodeGivesTheGamesBytesAndText) {
    Folder f;
    const fs::path file = f.dir / "GameData.bytes";
    // The newline after the input is not part of the save: the file must equal the one made from
    // kPurse without it. Decode then adds a newline of its own, so the text survives the round
    // trip.
    auto enc = SaveTool({"encode", file.string()}, kPurse + "\n");
    ASSERT_EQ(enc.status, 0) << enc.err;
    EXPECT_EQ(ReadBytes(file), SaveFileOf(kPurse));
    auto dec = SaveTool({"decode", file.string()});
    EXPECT_EQ(dec.status, 0) << dec.err;
    EXPECT_EQ(dec.out, kPurse + "\n");
}

TEST(SaveTool, EncodeKeepsInputOrderAndTheGamesEscapes) {
    Folder f;
    const fs::path file = f.dir / "x.bytes";
    auto enc = SaveTool({"encode", file.string()},
                        "{ \"z\" : \"caf\\u00e9\", \"a\":\"\\/\", \"z\":\"\xc3\xa9\\n\" }");
    ASSERT_EQ(enc.status, 0) << enc.err;
    EXPECT_EQ(JsonOfSaveFileAt(file), R"({"z":"\u00e9\n","a":"/"})");
}

TEST(SaveTool, EncodeRefusesAnythingButAnObjectOfTextsAndLeavesTheFile) {
    // The cases go from valid JSON of the wrong shape (a number member, a nested object, an array)
    // to text that isn't JSON, including no input. The message is a part to be found in the error
    // output, not the whole of it.
    struct Case {
        const char *input, *message;
    } cases[] = {
        {"{\"gold\":40000000}", "member \"gold\" that is not a text (number)"},
        {"{\"a\":\"1\",\"b\":{\"c\":\"2\"}}", "member \"b\" that is not a text (object)"},
        {"[\"a\"]", "is a JSON array, not a JSON object"},
        {"{\"a\":", "is not JSON"},
        {"", "is not JSON"},
    };
    for (const auto& c : cases) {
        Folder f;
        const fs::path file = f.dir / "GameData.bytes";
        // The file exists beforehand with known content, so a refusal that had already truncated
        // or replaced it would show in the last check of the loop.
        WriteBytes(file, "old bytes");
        auto r = SaveTool({"encode", file.string()}, c.input);
        EXPECT_EQ(r.status, 1) << c.input;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(ReadBytes(file), "old bytes");
    }
}

TEST(SaveTool, DecodeNamesWhatIsWrong) {
    const std::string good = SaveFileOf(kPurse);
    // Each case breaks a different layer of the file: length, Base64 alphabet, JSON syntax,
    // top-level type, member type. In the second one the length byte 4 is true, so decoding gets
    // as far as the star, 0x2A. Its literal is split because "\x04a" would be read as one hex
    // escape.
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"cut", good.substr(0, 40), "bad length of the Base64 text"},
        {"not Base64",
         "\x04"
         "a*cd",
         "not Base64: character 0x2A"},
        {"not an object", SaveFileOf("[1]"), "the JSON text is a JSON array, not a JSON object"},
        {"not JSON", SaveFileOf("gold"), "the JSON text is not JSON"},
        {"a number", SaveFileOf(R"({"gold":1})"), "member \"gold\" that is not a text (number)"},
    };
    for (const auto& c : cases) {
        Folder f;
        WriteBytes(f.dir / "f.bytes", c.bytes);
        auto r = SaveTool({"decode", (f.dir / "f.bytes").string()});
        EXPECT_EQ(r.status, 1) << c.what;
        // A failed decode must print nothing to standard output, even when the fault lies in a
        // late layer, so a redirected output never holds half a save.
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    }
    auto missing = SaveTool({"decode", "/nonexistent/GameData.bytes"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("No such file or directory"), std::string::npos) << missing.err;
}

TEST(SaveTool, CheckSaysWhichCopyEachKeyLoadsAndWritesNothing) {
    Folder f;
    // The whole file is a two-byte length followed by 344 bytes of Base64. Cut to 100 bytes, it
    // has 98 left after the length, which gives the numbers in lengthError.
    const std::string good = SaveFileOf(kPurse), cut = good.substr(0, 100);
    WriteBytes(f.dir / "GameData.bytes", good);
    WriteBytes(f.dir / "InvenData.bytes", cut);
    WriteBytes(f.dir / "InvenData_1.bytes", good);
    WriteBytes(f.dir / "EventData_1.bytes", good);
    // The version is a number, so this file parses but one value does not convert. That is a state
    // between readable and unreadable: the main copy is still chosen, with that value at 0.
    WriteBytes(f.dir / "MisstionData.bytes", SaveFileOf(R"({"version":1})"));
    WriteBytes(f.dir / "RankData.bytes", cut);
    WriteBytes(f.dir / "RankData_1.bytes", cut);
    auto before = FilesStartingWith(f.dir, "");
    auto r = SaveTool({"check", f.dir.string()});
    // Damaged or missing saves are findings, not failures, so the status stays 0. The last line of
    // the test shows the contrast: a folder that doesn't exist gives 1.
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string lengthError =
        "bad length of the Base64 text: unexpected end of data: 344 bytes wanted at 2, 98 left";
    // The whole output is compared, which fixes the order of the keys as well as the wording. A
    // key with no usable copy still gets its line.
    EXPECT_EQ(r.out,
              "gameData: main (GameData.bytes reads)\n"
              "invenData: backup (InvenData.bytes is unreadable: " +
                  lengthError +
                  "; InvenData_1.bytes reads)\n"
                  "eventData: backup (EventData.bytes is missing; EventData_1.bytes reads)\n"
                  "castleData: new game (CastleData.bytes is missing)\n"
                  "misstionData: main (MisstionData.bytes holds values that do not convert (member "
                  "\"version\" is not a text (number)); no copy reads whole, so it is read with them at 0)\n"
                  "rankData: new game (RankData.bytes is unreadable: " +
                  lengthError + "; RankData_1.bytes is unreadable: " + lengthError +
                  "; the game would keep both aside)\n"
                  "workData: new game (WorkData.bytes is missing)\n");
    EXPECT_EQ(FilesStartingWith(f.dir, ""), before);
    EXPECT_EQ(SaveTool({"check", (f.dir / "nope").string()}).status, 1);
}

// A crash after the journal of a save point was in place: a start puts its files in place before
// it reads anything, so the check answers for the finished set; a damaged journal drops the set.
TEST(SaveTool, CheckAnswersAsAStartDoesAfterAnInterruptedSavePoint) {
    const std::string good = SaveFileOf(kPurse);
    // Both cases use the same folder and differ only in the journal. With a whole one, the two
    // temporary files count as InvenData and its backup. With a damaged one they are ignored, and
    // since no InvenData file stands under its final name, the key becomes a new game.
    struct Case {
        const char* what;
        bool damagedJournal;
        const char *first, *inven;
    } cases[] = {
        {"whole journal", false, "interrupted save point: a start finishes it (2 files put in place)\n",
         "invenData: main (InvenData.bytes reads)\n"},
        {"damaged journal", true, "interrupted save point: a start drops it (the journal is damaged)\n",
         "invenData: new game (InvenData.bytes is missing)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        WriteBytes(f.dir / "GameData.bytes", good);
        WriteBytes(f.dir / "InvenData.bytes.tmp-7-0", good);
        WriteBytes(f.dir / "InvenData_1.bytes.tmp-7-1", good);
        // An entry gives the temporary name, the final name, the size and the hash of the content.
        // Size and hash are taken from the same bytes written above, so the entries match their
        // files.
        std::string journal = platform::WriteSaveJournal(
            {{"InvenData.bytes.tmp-7-0", "InvenData.bytes", good.size(), platform::SaveFileHash(good)},
             {"InvenData_1.bytes.tmp-7-1", "InvenData_1.bytes", good.size(), platform::SaveFileHash(good)}});
        // Cutting the last three bytes damages the journal while the files it lists stay whole, so
        // the dropped set can be due to the journal alone.
        if (c.damagedJournal) journal.resize(journal.size() - 3);
        WriteBytes(f.dir / platform::kSaveJournal, journal);
        const auto before = FilesStartingWith(f.dir, "");
        auto r = SaveTool({"check", f.dir.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        // The line about the interrupted save point must come before the lines of the keys, hence
        // the test on the start of the output.
        EXPECT_TRUE(r.out.starts_with(c.first)) << r.out;
        // GameData is not in the journal, so its answer is the same whether the set is finished or
        // dropped.
        EXPECT_NE(r.out.find("gameData: main (GameData.bytes reads)\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.inven), std::string::npos) << r.out;
        // Nothing of the folder itself was finished, dropped or removed.
        EXPECT_EQ(FilesStartingWith(f.dir, ""), before);
        EXPECT_EQ(ReadBytes(f.dir / platform::kSaveJournal), journal);
    }
}
