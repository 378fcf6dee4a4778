// The purse: clamped balances, the new-game state, its text form.
#include <gtest/gtest.h>

#include "game/GameInfoMgr.h"
#include "core/ServerMgr.h"
#include "platform/Log.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"

using namespace anvil;
using namespace testing_support;
using platform::LogCapture;
using platform::LogLevel;

TEST(Purse, SettersNeverGoBelowZero) {
    struct Case {
        int64_t in, out;
    } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {3'000'000'000LL, 3'000'000'000LL}, {INT64_MIN, 0}};
    for (const auto& c : cases) {
        GameDataManagement p;
        p.SetGold(c.in);
        p.SetCash(c.in);
        EXPECT_EQ(p.getGold(), c.out) << c.in;
        EXPECT_EQ(p.getCash(), c.out) << c.in;
    }
    GameDataManagement p;
    p.SetStrengthenGrade(-3);
    EXPECT_EQ(p.getStrengthenGrade(), 0);
    // A cost larger than the balance, paid without a test first.
    p.SetGold(100);
    p.SetGold(p.getGold() - 250);
    EXPECT_EQ(p.getGold(), 0);
}

TEST(Purse, ConstructorAndNewGameValues) {
    GameDataManagement p;
    EXPECT_EQ(p.GetData(), R"({"version":"1","gold":"0","cash":"0","strengthenGrade":"1","cupon":"0"})");
    p.Init();
    EXPECT_EQ(p.GetData(),
              R"({"version":"1","gold":"40000000","cash":"5","strengthenGrade":"1","cupon":"0"})");
}

TEST(Purse, FirstStartIsANewGameAndWritesNothing) {
    TestRun run;
    run.Frames(2);
    const GameDataManagement& p = GameInfoMgr::Instance()->gameData;
    EXPECT_EQ(p.getGold(), 40'000'000);
    EXPECT_EQ(p.getCash(), 5);
    EXPECT_EQ(p.getStrengthenGrade(), 1);
    EXPECT_EQ(p.cupon(), 0);
    for (const auto& e : std::filesystem::directory_iterator(run.dataDir()))
        EXPECT_FALSE(e.path().extension() == ".bytes") << e.path();
}

TEST(Purse, AFileMissingAKeyLeavesThatFieldAndABadValueZeroesIt) {
    TestRun run;
    WriteBytes(run.dataDir() / "GameData.bytes",
               SaveFileOf(R"({"version":"1","cash":"12","strengthenGrade":"x9"})"));
    LogCapture log;
    run.Frames(2);
    const GameDataManagement& p = GameInfoMgr::Instance()->gameData;
    EXPECT_EQ(p.getGold(), 0);  // not 40,000,000: the file exists
    EXPECT_EQ(p.getCash(), 12);
    EXPECT_EQ(p.getStrengthenGrade(), 0);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Converter::Convert()<System.Int64>  [not find] : gold"));
    EXPECT_TRUE(
        log.Has(LogLevel::Error, "Converter::Convert() catch : System.Int32> - [strengthenGrade] : x9"));
}

TEST(Purse, ANegativeBalanceInAFileReadsAsZero) {
    TestRun run;
    WriteBytes(run.dataDir() / "GameData.bytes", SaveFileOf(R"({"version":"1","gold":"-5","cash":"-1"})"));
    run.Frames(2);
    EXPECT_EQ(GameInfoMgr::Instance()->gameData.getGold(), 0);
    EXPECT_EQ(GameInfoMgr::Instance()->gameData.getCash(), 0);
}

TEST(Purse, SetDataTakesItsOwnKeysThenSaves) {
    TestRun run;
    run.Frames(2);
    GameDataManagement& p = GameInfoMgr::Instance()->gameData;
    ASSERT_TRUE(
        p.SetData(R"({"version":"9","gold":"3000000000","cash":"6","strengthenGrade":"12","cupon":"2"})"));
    const std::string expected =
        R"({"version":"1","gold":"3000000000","cash":"6","strengthenGrade":"12","cupon":"2"})";
    EXPECT_EQ(p.GetData(), expected);  // the version is not one of its keys
    EXPECT_EQ(JsonOfSaveFile(ReadBytes(run.dataDir() / "GameData.bytes")), expected);
    EXPECT_EQ(JsonOfSaveFile(ReadBytes(run.dataDir() / "GameData_1.bytes")), expected);
}

TEST(Purse, SetDataThatIsNotAnObjectOfTextsChangesNothing) {
    struct Case {
        const char *text, *log;
    } cases[] = {
        {"", "InfoManagement::SetData()[ not a JSON text ] : gameData"},
        {"{\"gold\":", "InfoManagement::SetData()[ not a JSON text ] : gameData"},
        {"[1,2]", "InfoManagement::SetData()[ not a JSON object ] : gameData"},
        {"\"gold\"", "InfoManagement::SetData()[ not a JSON object ] : gameData"},
        {R"({"gold":"1","cash":2})",
         R"(InfoManagement::SetData()[ member "cash" is not a text (number) ] : gameData)"},
    };
    for (const auto& c : cases) {
        TestRun run;
        run.Frames(2);
        GameDataManagement& p = GameInfoMgr::Instance()->gameData;
        const std::string before = p.GetData();
        LogCapture log;
        EXPECT_FALSE(p.SetData(c.text)) << c.text;
        EXPECT_EQ(p.GetData(), before) << c.text;
        EXPECT_TRUE(log.Has(LogLevel::Error, c.log)) << c.text;
        EXPECT_FALSE(std::filesystem::exists(run.dataDir() / "GameData.bytes")) << c.text;
    }
}
