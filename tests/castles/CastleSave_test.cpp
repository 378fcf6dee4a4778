// The castles' save file "castleData": its keys and their order, loading saves older than the
// castle table or than castles themselves, the text form's reading rules, and a round trip of the
// file through savetool.
#include <gtest/gtest.h>

#include "core/ServerMgr.h"

#include <string>

#include "castles/CastleManagement.h"
#include "game/GameInfoMgr.h"
#include "game/TableMgr.h"
#include "platform/Log.h"
#include "support/Process.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"

using namespace anvil;
using namespace testing_support;

namespace {

// Puts a chosen save text, or no file at all, into a run's data folder, plays three frames of the
// main scene and checks the castle state held by the GameInfoMgr singleton. GetData() without an
// argument gives that state as text, so an expectation is either a field value or one whole
// string. Expected list lengths come from the loaded castle table, so they follow the sheet. Where
// a file is read back, the test first waits for pending saves.
constexpr int64_t kT0 = testing_support::kStartTicks;

size_t TableRows() { return TableMgr::Instance()->castleTable.getRecordList().size(); }

// The text form of castles beyond the first `owned` positions, all not owned.
std::string NotOwnedFrom(size_t from, size_t to) {
    // Each entry begins with its comma, so the result can follow castle 0 directly and an empty
    // range adds nothing.
    std::string s;
    for (size_t i = from; i < to; ++i) {
        const std::string n = std::to_string(i);
        s += ",\"index_" + n + "\":\"" + n + "\",\"level_" + n + "\":\"0\",\"startTime_" + n +
             "\":\"0\",\"goldlong_" + n + "\":\"0\"";
    }
    return s;
}

// A run of the main scene whose data folder held `castleJson` as CastleData.bytes.
struct Loaded {
    TestRun run{MainOptions()};
    explicit Loaded(const std::string& castleJson) {
        // The file must be in place after the run has its data folder but before the first frame,
        // or the game would start without it.
        WriteBytes(run.dataDir() / "CastleData.bytes", SaveFileOf(castleJson));
        run.engine().device().SetClock(kT0);
        run.Frames(3);
    }
    CastleManagement& castles() { return GameInfoMgr::Instance()->castleData; }
};

TEST(CastleSave, TheSaveFormListsTheStorageTheCountAndFourKeysPerCastleInOrder) {
    TestRun run(MainOptions());
    run.Frames(3);
    CastleManagement& c = GameInfoMgr::Instance()->castleData;
    c.haveHavelevel = 7;
    CastleData& first = *c.GetData(0);
    first.level = 3;
    first.startTime = kT0;
    // Nine billion does not fit in 32 bits, so this also shows that gold is written at full width.
    first.gold = 9'000'000'000;
    EXPECT_EQ(
        c.GetData(),
        R"({"version":"1","haveHavelevel":"7","count":")" + std::to_string(TableRows()) +
            R"(","index_0":"0","level_0":"3","startTime_0":"638000000000000000","goldlong_0":"9000000000")" +
            NotOwnedFrom(1, TableRows()) + "}");
}

TEST(CastleSave, ASaveWithFewerCastlesThanTheTableGainsTheRestNotOwned) {
    // The second stamp differs from the first by one tick. A double near 638000000000000000 steps
    // by 128, so reading the stamp through one would lose that tick.
    Loaded s(R"({"version":"1","haveHavelevel":"4","count":"2","index_0":"0","level_0":"12",)"
             R"("startTime_0":"638000000000000000","goldlong_0":"77","index_1":"1","level_1":"3",)"
             R"("startTime_1":"638000000000000001","goldlong_1":"5"})");
    CastleManagement& c = s.castles();
    EXPECT_EQ(c.haveHavelevel, 4);
    ASSERT_EQ(c.getDataList().size(), TableRows());
    EXPECT_EQ(c.GetData(0)->level, 12);
    EXPECT_EQ(c.GetData(0)->gold, 77);
    EXPECT_EQ(c.GetData(1)->startTime, 638'000'000'000'000'001);
    // The file's count of 2 does not shorten the list: the positions after it are filled from the
    // table, each with its own index.
    for (size_t i = 2; i < TableRows(); ++i) {
        const CastleData& d = c.getDataList()[i];
        EXPECT_EQ(d.index, static_cast<int32_t>(i));
        EXPECT_EQ(d.level, 0);
        EXPECT_EQ(d.gold, 0);
        EXPECT_EQ(d.startTime, 0);
    }
}

TEST(CastleSave, AFileWrittenBeforeCastlesExistedLoadsAsANewGame) {
    // The castle state used to save only its version; that is no castles saved, not none owned
    // of none.
    Loaded s(R"({"version":"1"})");
    CastleManagement& c = s.castles();
    EXPECT_EQ(c.haveHavelevel, 1);
    ASSERT_EQ(c.getDataList().size(), TableRows());
    for (const CastleData& d : c.getDataList()) EXPECT_EQ(d.level, 0);
    EXPECT_EQ(c.GetCastleHaveGold_max(), TableMgr::Instance()->etcTable.GetLong(100));
}

TEST(CastleSave, AFileReadLeavesAMissingStorageLevelButTheTextFormReadsItAsZero) {
    platform::LogCapture log;
    // The missing storage level is logged, yet the level keeps its starting value of 1.
    Loaded s(R"({"version":"1","count":"0"})");
    EXPECT_EQ(s.castles().haveHavelevel, 1);
    EXPECT_TRUE(
        log.Has(platform::LogLevel::Error, "Converter::Convert()<System.Int32>  [not find] : haveHavelevel"));

    // Emptied so that the checks below can match only messages from SetData, not those from
    // loading the file.
    log.Clear();
    // The text lacks haveHavelevel and startTime_0. Both are logged and the read still succeeds,
    // taking the keys that are there.
    ASSERT_TRUE(s.castles().SetData(R"({"count":"1","index_0":"0","level_0":"2","goldlong_0":"10"})"));
    EXPECT_EQ(s.castles().haveHavelevel, 0);
    EXPECT_TRUE(log.Has(platform::LogLevel::Error,
                        "InfoManagement::Convert()<System.Int32>  [not find] : haveHavelevel"));
    EXPECT_TRUE(log.Has(platform::LogLevel::Error,
                        "InfoManagement::Convert()<System.Int64>  [not find] : startTime_0"));
    EXPECT_EQ(s.castles().GetData(0)->level, 2);
    EXPECT_EQ(s.castles().GetData(0)->gold, 10);
    EXPECT_EQ(s.castles().getDataList().size(), TableRows());
    // SetData saved the file.
    ServerMgr::WaitForSaves();
    EXPECT_EQ(JsonOfSaveFileAt(s.run.dataDir() / "CastleData.bytes"), s.castles().GetData());
}

TEST(CastleSave, TheFileRoundTripsThroughSavetool) {
    const std::string savetool = BuiltProgram("savetool").string();
    std::string written;
    // Both strings live outside the block because the first run ends with it, and the second run
    // needs the edited text.
    std::string edited;
    {
        TestRun run(MainOptions());
        run.engine().device().SetClock(kT0);
        run.Frames(3);
        CastleManagement& c = GameInfoMgr::Instance()->castleData;
        // The first call buys castle 0 at level 1 and the second raises it to 2; castle 2 is only
        // bought. The replacements below rely on castle 2 being at level 1 with no gold.
        ASSERT_EQ(c.BuyOrLevelUp(0), CastleManagement::eRESULT::done);
        ASSERT_EQ(c.BuyOrLevelUp(0), CastleManagement::eRESULT::done);
        ASSERT_EQ(c.BuyOrLevelUp(2), CastleManagement::eRESULT::done);
        written = c.GetData();
        ServerMgr::WaitForSaves();
        auto dec = RunProcess({savetool, "decode", (run.dataDir() / "CastleData.bytes").string()});
        ASSERT_EQ(dec.status, 0) << dec.err;
        EXPECT_EQ(dec.out, written + "\n");
        // The second file, CastleData_1.bytes, must hold the same text as the main one once the
        // saves are done.
        auto backup = RunProcess({savetool, "decode", (run.dataDir() / "CastleData_1.bytes").string()});
        EXPECT_EQ(backup.out, written + "\n");
        // Edited by hand: the storage raised and the third castle at level 9 with gold banked.
        edited = dec.out.substr(0, dec.out.size() - 1);
        // Replaces the first match only. Patterns include the quotes around key and value, so
        // "level_2" cannot match "level_20".
        const auto swap = [&](const std::string& from, const std::string& to) {
            const size_t at = edited.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            edited.replace(at, from.size(), to);
        };
        swap(R"("haveHavelevel":"1")", R"("haveHavelevel":"3")");
        swap(R"("level_2":"1")", R"("level_2":"9")");
        swap(R"("goldlong_2":"0")", R"("goldlong_2":"123456789")");
    }
    // Edited while no game runs on the folder (savetool refuses one in use), then played.
    const auto folder = MakeTempDir("castle-edit");
    auto enc = RunProcess({savetool, "encode", (folder / "CastleData.bytes").string()}, edited + "\n");
    ASSERT_EQ(enc.status, 0) << enc.err;
    auto options = MainOptions();
    options.dataDir = folder.string();
    TestRun run(options);
    run.Frames(3);
    CastleManagement& c = GameInfoMgr::Instance()->castleData;
    EXPECT_EQ(c.haveHavelevel, 3);
    EXPECT_EQ(c.GetData(0)->level, 2);
    EXPECT_EQ(c.GetData(2)->level, 9);
    EXPECT_EQ(c.GetData(2)->gold, 123'456'789);
    // Loading and writing out again must give back exactly the edited text, so three frames of
    // play may not alter any saved castle value.
    EXPECT_EQ(c.GetData(), edited);
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, so cleanup cannot fail
    // the test.
    std::filesystem::remove_all(folder, ec);
}

}  // namespace
