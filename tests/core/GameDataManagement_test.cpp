// The purse: clamped balances, the new-game state, its text form.
#include <gtest/gtest.h>

#include "core/ServerMgr.h"
#include "game/GameInfoMgr.h"
#include "platform/Log.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"

using namespace anvil;
using namespace testing_support;
using platform::LogCapture;
using platform::LogLevel;

// Covers the purse first as a bare object and then as the game loads and saves it. The later tests
// put files into the data folder, let two frames pass so that GameInfoMgr picks them up, and look
// at the balances, the log and the files. Files must be in place and the log capture running
// before those frames. Saves finish in their own time, so WaitForSaves comes before a look at the
// disk.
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
    // The grade has the same floor of zero, although a new purse starts at grade 1.
    p.SetStrengthenGrade(-3);
    EXPECT_EQ(p.getStrengthenGrade(), 0);
    // A cost larger than the balance, paid without a test first.
    p.SetGold(100);
    // The setter receives -150 here and stores 0.
    p.SetGold(p.getGold() - 250);
    EXPECT_EQ(p.getGold(), 0);
}

TEST(Purse, GainsAndCostsStayWithinTheRange) {
    // The edge cases are written relative to kMaxBalance: kMax - 10 plus 11 would be one past the
    // top and must stay at kMax instead of wrapping.
    constexpr int64_t kMax = GameDataManagement::kMaxBalance;
    enum class Op { Add, Spend };
    struct Case {
        const char* what;
        int64_t balance;
        Op op;
        // INT64_MIN has no positive counterpart in 64 bits, so spending it cannot be done by
        // plainly negating the amount and adding. The last case holds that edge.
        int64_t amount, after;
    } cases[] = {
        {"a gain", 100, Op::Add, 50, 150},
        {"a gain that reaches the top exactly", kMax - 10, Op::Add, 10, kMax},
        {"a gain past the top keeps the largest balance", kMax - 10, Op::Add, 11, kMax},
        {"the largest gain at the top", kMax, Op::Add, kMax, kMax},
        {"a negative amount is a loss", 100, Op::Add, -30, 70},
        {"a loss past zero leaves zero", 100, Op::Add, INT64_MIN, 0},
        {"a cost", 100, Op::Spend, 30, 70},
        {"a cost beyond the balance leaves zero", 100, Op::Spend, 250, 0},
        {"a negative cost is a gain that saturates", kMax - 1, Op::Spend, INT64_MIN, kMax},
    };
    for (const auto& c : cases) {
        // Adds the case's name to failures below, which would otherwise show just the numbers.
        SCOPED_TRACE(c.what);
        GameDataManagement p;
        p.SetGold(c.balance);
        p.SetCash(c.balance);
        if (c.op == Op::Add) {
            p.AddGold(c.amount);
            p.AddCash(c.amount);
        } else {
            p.SpendGold(c.amount);
            p.SpendCash(c.amount);
        }
        EXPECT_EQ(p.getGold(), c.after);
        EXPECT_EQ(p.getCash(), c.after);
    }
}

TEST(Purse, ConstructorAndNewGameValues) {
    GameDataManagement p;
    // A constructed purse is empty; the starting gold and cash come from Init alone. Loading
    // depends on that difference, since a key missing from a file leaves the constructor's value.
    // Numbers are stored as texts, and the order of the keys is part of the comparison.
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
    // Only .bytes files count here; the run may put other files into its folder.
    for (const auto& e : std::filesystem::directory_iterator(run.dataDir()))
        EXPECT_FALSE(e.path().extension() == ".bytes") << e.path();
}

TEST(Purse, AFileMissingAKeyLeavesThatField) {
    TestRun run;
    WriteBytes(run.dataDir() / "GameData.bytes",
               SaveFileOf(R"({"version":"1","cash":"12","strengthenGrade":"9"})"));
    // Loading happens during the frames, so a capture started after them would miss the message.
    LogCapture log;
    run.Frames(2);
    const GameDataManagement& p = GameInfoMgr::Instance()->gameData;
    EXPECT_EQ(p.getGold(), 0);  // not 40,000,000: the file exists
    EXPECT_EQ(p.getCash(), 12);
    EXPECT_EQ(p.getStrengthenGrade(), 9);
    EXPECT_TRUE(log.Has(LogLevel::Error, "Converter::Convert()<System.Int64>  [not find] : gold"));
}

// A damaged number must not become a zero that the next save writes over the good backup.
TEST(Purse, ADamagedGoldValueLoadsTheBackupsGoldAndTheNextSaveKeepsIt) {
    const std::string backup =
        R"({"version":"1","gold":"1234567890123","cash":"7","strengthenGrade":"57","cupon":"0"})";
    // The cases are a word, an empty text, a number with a trailing letter, a number too large for
    // 64 bits and a JSON null. Unlike a missing key, which keeps its default, any of these rejects
    // the whole main copy.
    for (const char* damaged : {R"("abc")", R"("")", R"("12x")", R"("99999999999999999999")", "null"}) {
        SCOPED_TRACE(damaged);
        TestRun run;
        // The damaged value brings its own quotes, so that null can stand there without them.
        const std::string main = std::string(R"({"version":"1","gold":)") + damaged +
                                 R"(,"cash":"7","strengthenGrade":"57","cupon":"0"})";
        WriteBytes(run.dataDir() / "GameData.bytes", SaveFileOf(main));
        WriteBytes(run.dataDir() / "GameData_1.bytes", SaveFileOf(backup));
        LogCapture log;
        run.Frames(2);
        GameDataManagement& p = GameInfoMgr::Instance()->gameData;
        EXPECT_EQ(p.getGold(), 1'234'567'890'123);
        const auto errors = log.Texts(LogLevel::Error);
        // Exactly one error is allowed: it names both the fallback to the backup and the member
        // that caused it.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("main copy unreadable, loaded the backup"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(R"(member "gold")"), std::string::npos) << errors[0];
        // The damaged copy is kept; the next save point writes the backup's gold into both.
        const auto kept = FilesStartingWith(run.dataDir(), "GameData.bytes.corrupt-");
        ASSERT_EQ(kept.size(), 1u);
        // The rejected copy must still hold its original JSON, so the set-aside file is the
        // damaged one and not a rewritten one.
        EXPECT_EQ(JsonOfSaveFileAt(run.dataDir() / kept[0]), main);
        // Save names the part to write; the files are compared only after the wait.
        ServerMgr::Save(save::gameData);
        ServerMgr::WaitForSaves();
        EXPECT_EQ(JsonOfSaveFileAt(run.dataDir() / "GameData.bytes"), backup);
        EXPECT_EQ(JsonOfSaveFileAt(run.dataDir() / "GameData_1.bytes"), backup);
    }
}

TEST(Purse, ANegativeBalanceInAFileReadsAsZero) {
    TestRun run;
    // -5 is a well-formed number, so the copy is accepted and the value is raised to zero, not
    // treated as damage.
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
    // No Save call precedes this wait: a successful SetData starts the save itself, and both the
    // main file and the backup receive it.
    ServerMgr::WaitForSaves();
    EXPECT_EQ(JsonOfSaveFileAt(run.dataDir() / "GameData.bytes"), expected);
    EXPECT_EQ(JsonOfSaveFileAt(run.dataDir() / "GameData_1.bytes"), expected);
}

TEST(Purse, SetDataThatIsNotAnObjectOfTextsChangesNothing) {
    // The case with a good gold and a numeric cash shows that the call is all or nothing: gold
    // must not change either, though its own value is valid.
    struct Case {
        const char *text, *log;
    } cases[] = {
        {"", "InfoManagement::SetData()[ not a JSON text ] : gameData"},
        {"{\"gold\":", "InfoManagement::SetData()[ not a JSON text ] : gameData"},
        {"[1,2]", "InfoManagement::SetData()[ not a JSON object ] : gameData"},
        {"\"gold\"", "InfoManagement::SetData()[ not a JSON object ] : gameData"},
        {R"({"gold":"1","cash":2})",
         R"(InfoManagement::SetData()[ member "cash" is not a text (number) ] : gameData)"},
        {R"({"gold":"abc"})",
         R"(InfoManagement::SetData()[ member "gold" is not a System.Int64 ("abc") ] : gameData)"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh run whose first start writes no save, so a GameData.bytes found
        // at the end could come only from SetData.
        TestRun run;
        run.Frames(2);
        GameDataManagement& p = GameInfoMgr::Instance()->gameData;
        const std::string before = p.GetData();
        LogCapture log;
        EXPECT_FALSE(p.SetData(c.text)) << c.text;
        EXPECT_EQ(p.GetData(), before) << c.text;
        EXPECT_TRUE(log.Has(LogLevel::Error, c.log)) << c.text;
        // Waiting first gives a wrongly started save time to reach the disk, where the next check
        // would find it.
        ServerMgr::WaitForSaves();
        EXPECT_FALSE(std::filesystem::exists(run.dataDir() / "GameData.bytes")) << c.text;
    }
}
