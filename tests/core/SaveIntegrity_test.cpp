// Save files a player can trust: a main copy damaged in a way that still decodes loses to its
// intact backup, a copy the game can vouch for beats one it cannot, the same bad value in both
// copies costs one field only, and values outside what the game makes are clamped or refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/BinaryIO.h"
#include "core/Base64.h"
#include "core/FileServer.h"
#include "core/JsonText.h"
#include "core/SaveKeys.h"
#include "core/ServerMgr.h"
#include "game/GameInfoMgr.h"
#include "platform/Log.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"

using namespace anvil;
using namespace testing_support;
using platform::LogCapture;
using platform::LogLevel;
namespace fs = std::filesystem;

namespace {

// Declare it before the TestRun that works on it, as the tests here do: locals are destroyed in
// reverse order, so the run ends before its folder object does.
struct Folder : TempFolder {
    Folder() : TempFolder("integrity") {}
};

// Starting a second TestRun on the same folder plays the part of the next start of the game.
AppOptions On(const fs::path& dir) {
    AppOptions o;
    o.dataDir = dir.string();
    return o;
}

// Works only for keys whose server is a FileServer, since the cast result is used directly. The
// tests ask again in each run instead of keeping the reference.
InfoManagement& Management(const SaveKey& key) {
    auto* server = dynamic_cast<FileServer*>(ServerMgr::Instance()->GetServer(key.key));
    return *server->management();
}

// The management's text with `changes`' members put over it.
std::string With(InfoManagement& m, const std::string& changes) {
    // Members already in the text are replaced in their place, and new ones are added at the end.
    JsonObject whole = JsonText::Parse(m.GetData());
    const JsonObject named = JsonText::Parse(changes);
    for (const auto& [name, value] : named.items()) whole[name] = value;
    return JsonText::Write(whole);
}

// A save file taken apart: the text's length prefix, the text, and the rest of the buffer.
struct Opened {
    // `json` may be edited; `prefix` and `tail` stay as read, so that Closed() knows the original
    // buffer size.
    std::string prefix, json, tail;
    explicit Opened(const std::string& file) {
        BinaryReader outer(file);
        const std::string inner = Base64::Decode(outer.ReadString());
        BinaryReader r(inner);
        json = r.ReadString();
        // The reader stands just after the text, so what lies before the text is its length: for
        // 78 bytes the position is 79 and the prefix is 1 byte.
        prefix = inner.substr(0, r.position() - json.size());
        tail = inner.substr(r.position());
    }
    // Packs the parts again with a correct length for the edited text but with the old check. The
    // file therefore decodes at every layer, and only the check can tell that the text has
    // changed.
    std::string Closed() const {
        std::string inner = EncodeLength(static_cast<uint32_t>(json.size())) + json + tail;
        // A shorter text would shrink the buffer, so zeros fill it up to its old size. The check
        // still follows directly after the text.
        inner.resize(prefix.size() + json.size() + tail.size(), '\0');
        const std::string text = Base64::Encode(inner);
        return EncodeLength(static_cast<uint32_t>(text.size())) + text;
    }
};

// Digit, KeyName and KeyRemoved leave valid JSON with a different meaning, Cut breaks the outer
// layer, and Check harms the check alone while the text stays intact.
enum class Damage { Digit, KeyName, KeyRemoved, Cut, Check };

// The file with `key`'s member damaged as disks and hand edits damage them.
std::string Damaged(const std::string& file, Damage damage, const std::string& key) {
    // Half of a 346-byte file is 173 bytes, far less than its length prefix promises.
    if (damage == Damage::Cut) return file.substr(0, file.size() / 2);
    Opened o(file);
    const size_t at = o.json.find("\"" + key + "\":\"");
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_NE(at, std::string::npos) << key;
    // Skips the two quotes around the key, the colon and the opening quote, which lands on the
    // first character of the value.
    const size_t value = at + key.size() + 4;
    switch (damage) {
        case Damage::Digit:
            // The result is still a digit and never a leading zero, so the value converts without
            // complaint: gold 123456789012 becomes 223456789012.
            o.json[value] = o.json[value] == '9' ? '1' : static_cast<char>(o.json[value] + 1);
            break;
        // Flipping the lowest bit changes one letter, as in "gold" to "fold", so the key counts as
        // missing.
        case Damage::KeyName: o.json[at + 1] ^= 0x01; break;
        // Erases from the comma before the key to the closing quote of the value. The key must not
        // be the first member, or the opening brace would go instead.
        case Damage::KeyRemoved: o.json.erase(at - 1, o.json.find('"', value) + 1 - (at - 1)); break;
        // The tail starts with the 4-byte mark, so index 6 is the third of the 8 bytes after it.
        case Damage::Check: o.tail[6] ^= 0x40; break;
        case Damage::Cut: break;
    }
    return o.Closed();
}

}  // namespace

// For each management, one run stores some progress and ends. Then every kind of damage is put on
// the main file in turn, and a new start must return exactly the saved text from the backup.
TEST(SaveIntegrity, AMainCopyDamagedAnyWayLoadsItsIntactBackup) {
    struct Form {
        SaveKey key;
        const char* progress;  // what a player has made of it
        const char* damagedKey;
    } forms[] = {
        {save::gameData, R"({"gold":"123456789012","cash":"77","strengthenGrade":"500"})", "gold"},
        {save::invenData, R"({"invenSlotCount":"3","inven_itemIdx_0":"1","inven_count_0":"1",
                              "inven_strengthenGrade_0":"42"})",
         "inven_count_0"},
        {save::eventData, R"({"eventExp":"150"})", "eventExp"},
        {save::castleData, R"({"haveHavelevel":"4","level_0":"3"})", "level_0"},
        {save::misstionData,
         R"({"count":"1","type_0":"strengthen_grade","level_0":"4","successCount_0":"17"})", "level_0"},
        {save::rankData, R"({"remainTime":"638000000000000000"})", "remainTime"},
        {save::workData, R"({"enemy_level":"12"})", "enemy_level"},
    };
    for (const Form& form : forms) {
        Folder f;
        std::string saved;
        {
            TestRun run(On(f.dir));
            run.Frames(2);
            InfoManagement& m = Management(form.key);
            ASSERT_TRUE(m.SetData(With(m, form.progress))) << form.key.key;
            // The files are written apart from the call that changes the data, so they may be read
            // only after this wait.
            ServerMgr::WaitForSaves();
            saved = m.GetData();
        }
        const fs::path main = f.dir / (std::string(form.key.file) + ".bytes");
        const std::string good = ReadBytes(main);
        for (const Damage damage :
             {Damage::Digit, Damage::KeyName, Damage::KeyRemoved, Damage::Cut, Damage::Check}) {
            SCOPED_TRACE(std::string(form.key.key) + ", damage " + std::to_string(static_cast<int>(damage)));
            // Each damage is applied to the good bytes, not to what the previous round left.
            WriteBytes(main, Damaged(good, damage, form.damagedKey));
            // The capture has to exist before the run, because the line it counts is logged while
            // the run loads its files.
            LogCapture log;
            TestRun run(On(f.dir));
            run.Frames(2);
            EXPECT_EQ(Management(form.key).GetData(), saved);
            EXPECT_EQ(log.Count(LogLevel::Error, "main copy unreadable, loaded the backup"), 1u);
        }
    }
}

// The two copies differ in gold, 100 and 200, so the loaded value tells which one was used. With
// no check in either, the main copy wins; the next save then writes the same purse with a check to
// both.
TEST(SaveIntegrity, FilesWrittenBeforeTheCheckLoadAsBeforeAndGainItAtTheNextSave) {
    Folder f;
    const std::string purse = R"({"version":"1","gold":"100","cash":"7","strengthenGrade":"3","cupon":"0"})";
    WriteBytes(f.dir / "GameData.bytes", UncheckedSaveFileOf(purse));
    WriteBytes(
        f.dir / "GameData_1.bytes",
        UncheckedSaveFileOf(R"({"version":"1","gold":"200","cash":"7","strengthenGrade":"3","cupon":"0"})"));
    TestRun run(On(f.dir));
    run.Frames(2);
    EXPECT_EQ(GameInfoMgr::Instance()->gameData.getGold(), 100) << "the main copy, as ever";
    ServerMgr::Save(save::gameData);
    ServerMgr::WaitForSaves();
    for (const char* name : {"GameData.bytes", "GameData_1.bytes"}) {
        EXPECT_EQ(JsonOfSaveFileAt(f.dir / name), purse);
        EXPECT_EQ(Opened(ReadBytes(f.dir / name)).tail.substr(0, 4), "AVC1") << name;
    }
}

// The main copy decodes well but holds only a version, so taking it would lose the purse. The save
// afterwards shows that the backup's values go to both files and are not overwritten by the poor
// main copy.
TEST(SaveIntegrity, ACheckedBackupBeatsAnUncheckedMainAndTheNextSaveKeepsIt) {
    Folder f;
    const std::string purse =
        R"({"version":"1","gold":"5000","cash":"42","strengthenGrade":"77","cupon":"0"})";
    WriteBytes(f.dir / "GameData.bytes", UncheckedSaveFileOf(R"({"version":"1"})"));
    WriteBytes(f.dir / "GameData_1.bytes", SaveFileOf(purse));
    LogCapture log;
    TestRun run(On(f.dir));
    run.Frames(2);
    EXPECT_EQ(GameInfoMgr::Instance()->gameData.GetData(), purse);
    EXPECT_EQ(log.Count(LogLevel::Warning, "main copy carries no check, loaded the backup, which does"), 1u);
    ServerMgr::Save(save::gameData);
    ServerMgr::WaitForSaves();
    EXPECT_EQ(JsonOfSaveFileAt(f.dir / "GameData.bytes"), purse);
    EXPECT_EQ(JsonOfSaveFileAt(f.dir / "GameData_1.bytes"), purse);
}

// SaveFileOf adds a matching check, so the files are sound and only the conversion of "12abc"
// fails. With no better copy to turn to, whether the backup is equally bad or absent, the read
// keeps cash and grade and sets gold alone to 0.
TEST(SaveIntegrity, TheSameBadValueInBothCopiesZeroesThatFieldOnly) {
    for (const bool backupToo : {true, false}) {
        SCOPED_TRACE(backupToo ? "both copies" : "the main copy alone");
        Folder f;
        const std::string edited =
            R"({"version":"1","gold":"12abc","cash":"77","strengthenGrade":"500","cupon":"0"})";
        WriteBytes(f.dir / "GameData.bytes", SaveFileOf(edited));
        if (backupToo) WriteBytes(f.dir / "GameData_1.bytes", SaveFileOf(edited));
        LogCapture log;
        TestRun run(On(f.dir));
        run.Frames(2);
        const GameDataManagement& purse = GameInfoMgr::Instance()->gameData;
        EXPECT_EQ(purse.getGold(), 0);
        EXPECT_EQ(purse.getCash(), 77);
        EXPECT_EQ(purse.getStrengthenGrade(), 500);
        EXPECT_EQ(
            log.Count(LogLevel::Error, "no copy reads whole: read with the values that do not convert at 0"),
            1u);
        // Counted as exactly one, so trying several copies may not repeat the line for the same
        // field.
        EXPECT_EQ(log.Count(LogLevel::Error, "Converter::Convert() catch : System.Int64> - [gold] : 12abc"),
                  1u);
    }
}

// What a file may hold is clamped on reading, with one line for the file; a text form holding it
// is refused whole and changes nothing.
TEST(SaveIntegrity, ValuesOutsideTheGamesRangesAreClampedFromFilesAndRefusedInTextForms) {
    struct Case {
        SaveKey key;
        const char* changes;
        const char* clamped;  // the log line's list, or nothing when a text form is clamped too
        // Null for the gold row: SetData accepts -5, while a grade or count outside its range
        // makes it refuse the whole text.
        const char* refusal;  // SetData's reason, or nothing when it takes the text
        const char* after;    // a member of the text form once read from a file
    } cases[] = {
        {save::gameData, R"({"strengthenGrade":"3950"})", "strengthenGrade 3950 -> 3900",
         "gameData: strengthenGrade 3950 is above 3900", R"("strengthenGrade":"3900")"},
        {save::gameData, R"({"strengthenGrade":"0"})", "strengthenGrade 0 -> 1",
         "gameData: strengthenGrade 0 is below 1", R"("strengthenGrade":"1")"},
        {save::gameData, R"({"gold":"-5"})", "gold -5 -> 0", nullptr, R"("gold":"0")"},
        {save::invenData, R"({"inven_itemIdx_2":"1","inven_count_2":"-7","inven_strengthenGrade_2":"9"})",
         "inven_count_2 -7 -> 0", "invenData: inven_count_2 -7 is below 0", R"("inven_count_2":"0")"},
        {save::invenData, R"({"inven_itemIdx_2":"1","inven_count_2":"1","inven_strengthenGrade_2":"3950"})",
         "inven_strengthenGrade_2 3950 -> 3900", "invenData: inven_strengthenGrade_2 3950 is above 3900",
         R"("inven_strengthenGrade_2":"3900")"},
        {save::invenData, R"({"invenSlotCount":"1000000000"})", "invenSlotCount 1000000000 -> 5",
         "invenData: invenSlotCount 1000000000 is above 5", R"("invenSlotCount":"5")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changes);
        Folder f;
        std::string before, text;
        {
            TestRun run(On(f.dir));
            run.Frames(2);
            InfoManagement& m = Management(c.key);
            before = m.GetData();
            // One text serves both halves of the test: first as a text form for SetData, then as
            // the content of the files.
            text = With(m, c.changes);
            std::string refusal;
            EXPECT_EQ(m.SetData(text, &refusal), c.refusal == nullptr);
            if (c.refusal) {
                EXPECT_EQ(refusal, c.refusal);
                EXPECT_EQ(m.GetData(), before);
            }
            // Saves still under way must land before the files are replaced below, or they could
            // overwrite them.
            ServerMgr::WaitForSaves();
        }
        // The same values from the files (a hand edit, a damaged disk): clamped, one line.
        const std::string file = SaveFileOf(text);
        WriteBytes(f.dir / (std::string(c.key.file) + ".bytes"), file);
        // Both copies hold the same values, so no backup can step in and the reader has to clamp.
        WriteBytes(f.dir / (std::string(c.key.file) + "_1.bytes"), file);
        LogCapture log;
        TestRun run(On(f.dir));
        run.Frames(2);
        EXPECT_NE(Management(c.key).GetData().find(c.after), std::string::npos)
            << Management(c.key).GetData();
        // The line names the management, then the member with its old and new value, as in "gold
        // -5 -> 0".
        EXPECT_TRUE(log.Has(LogLevel::Warning, std::string("InfoManagement::ReadData()[ values outside their "
                                                           "ranges, clamped ] : ") +
                                                   c.key.key + ": " + c.clamped));
    }
}
