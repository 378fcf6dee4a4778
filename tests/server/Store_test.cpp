// The stores below the HTTP layer, on both backends: places under heavy ties against a plain
// ranking, score reports made at once all durable, upgrades of today's databases (transfer codes
// included) and refusal of newer ones, a frozen PostgreSQL turned into errors in time, the SQLite
// backup, its file mode and its health check on a full disk, and a hung batch of reports.
#include <signal.h>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "GroupCommit.h"
#include "PgStore.h"
#include "SqliteStore.h"
#include "server/ServerHarness.h"
#include "support/Process.h"

namespace server_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The schema today's server (before versions were kept) creates, word for word.
constexpr const char* kSqliteSchemaV1 = R"sql(
CREATE TABLE IF NOT EXISTS players(
  id INTEGER PRIMARY KEY,
  user_id TEXT NOT NULL UNIQUE,
  pass_hash TEXT NOT NULL,
  nickname TEXT NOT NULL,
  token_hash TEXT NOT NULL UNIQUE,
  created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS scores(
  player_id INTEGER PRIMARY KEY REFERENCES players(id),
  grade INTEGER NOT NULL,
  reach_seq INTEGER NOT NULL,
  reached_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS scores_by_place ON scores(grade DESC, reach_seq);
CREATE TABLE IF NOT EXISTS grade_counts(
  grade INTEGER PRIMARY KEY,
  players INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS achievements(
  player_id INTEGER NOT NULL REFERENCES players(id),
  id TEXT NOT NULL,
  percent REAL NOT NULL,
  PRIMARY KEY(player_id, id));
CREATE TABLE IF NOT EXISTS cloud(
  player_id INTEGER PRIMARY KEY REFERENCES players(id),
  revision INTEGER NOT NULL,
  saved_at INTEGER NOT NULL,
  forms TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS counters(
  name TEXT PRIMARY KEY,
  value INTEGER NOT NULL);
INSERT OR IGNORE INTO counters(name, value) VALUES('reach_seq', 0);
)sql";

// The PostgreSQL counterpart, with the raise order in a sequence and the score logic in
// report_score. FOR UPDATE locks the player's row, so two raises of one player run one after the
// other. When two first reports race, the loser's insert does nothing and it reads the winner's
// row instead. Each raise keeps grade_counts in step with scores: going from 5 to 9 adds 1 at
// grade 9 and -1 at grade 5.
constexpr const char* kPgSchemaV1 = R"sql(
SELECT pg_advisory_xact_lock(7306151);
CREATE TABLE IF NOT EXISTS players(
  id BIGSERIAL PRIMARY KEY,
  user_id TEXT NOT NULL UNIQUE,
  pass_hash TEXT NOT NULL,
  nickname TEXT NOT NULL,
  token_hash TEXT NOT NULL UNIQUE,
  created_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS scores(
  player_id BIGINT PRIMARY KEY REFERENCES players(id),
  grade INTEGER NOT NULL,
  reach_seq BIGINT NOT NULL,
  reached_at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS scores_by_place ON scores(grade DESC, reach_seq);
CREATE TABLE IF NOT EXISTS grade_counts(
  grade INTEGER PRIMARY KEY,
  players BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS achievements(
  player_id BIGINT NOT NULL REFERENCES players(id),
  id TEXT NOT NULL,
  percent DOUBLE PRECISION NOT NULL,
  PRIMARY KEY(player_id, id));
CREATE TABLE IF NOT EXISTS cloud(
  player_id BIGINT PRIMARY KEY REFERENCES players(id),
  revision BIGINT NOT NULL,
  saved_at BIGINT NOT NULL,
  forms TEXT NOT NULL);
CREATE SEQUENCE IF NOT EXISTS reach_seq;
CREATE OR REPLACE FUNCTION report_score(player BIGINT, reported INTEGER, now_ms BIGINT,
                                        OUT best INTEGER, OUT raised BOOLEAN)
LANGUAGE plpgsql AS $fn$
DECLARE
  old INTEGER;
BEGIN
  SELECT grade INTO old FROM scores WHERE player_id = player FOR UPDATE;
  IF NOT FOUND THEN
    INSERT INTO scores(player_id, grade, reach_seq, reached_at)
      VALUES(player, reported, nextval('reach_seq'), now_ms) ON CONFLICT(player_id) DO NOTHING;
    IF FOUND THEN
      INSERT INTO grade_counts(grade, players) VALUES(reported, 1)
        ON CONFLICT(grade) DO UPDATE SET players = grade_counts.players + 1;
      best := reported;
      raised := true;
      RETURN;
    END IF;
    SELECT grade INTO old FROM scores WHERE player_id = player FOR UPDATE;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'the score row vanished';
    END IF;
  END IF;
  IF old >= reported THEN
    best := old;
    raised := false;
    RETURN;
  END IF;
  UPDATE scores SET grade = reported, reach_seq = nextval('reach_seq'), reached_at = now_ms
    WHERE player_id = player;
  INSERT INTO grade_counts(grade, players) VALUES(reported, 1), (old, -1)
    ON CONFLICT(grade) DO UPDATE SET players = grade_counts.players + EXCLUDED.players;
  best := reported;
  raised := true;
END
$fn$;
)sql";

// Statements straight to the place's database, beside the store. The first column of the last
// row, if any.
std::string RawSql(const StorePlace& place, const std::string& kind, const std::string& sql) {
    std::string value;
    if (kind == "sqlite") {
        sqlite3* db = nullptr;
        // sqlite3_open creates a missing file, so the upgrade test can lay down its old schema
        // here before any store has opened the place.
        EXPECT_EQ(sqlite3_open((place.Dir() / "leaderboard.db").c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        // sqlite3_exec calls this once per row and each call overwrites the value, so the last row
        // wins; a NULL there leaves the value of an earlier row. Returning anything but 0 would
        // abort the statements still to run.
        auto row = [](void* out, int n, char** values, char**) {
            if (n > 0 && values[0]) *static_cast<std::string*>(out) = values[0];
            return 0;
        };
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), row, &value, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    } else {
        // PQconnectdb hands back a connection object even when connecting failed, so the status is
        // checked apart and PQfinish is due either way.
        PGconn* pg = PQconnectdb(place.Database().c_str());
        EXPECT_EQ(PQstatus(pg), CONNECTION_OK) << PQerrorMessage(pg);
        // Without a processor of its own, libpq prints server notices to stderr and would clutter
        // the test output.
        PQsetNoticeProcessor(
            pg, [](void*, const char*) {}, nullptr);
        // PQexec runs a string of several statements as one transaction, unless the string says
        // otherwise, and returns the result of the last one only. That keeps the transaction-level
        // advisory lock of the old schema held until its last statement is done.
        PGresult* r = PQexec(pg, sql.c_str());
        auto status = PQresultStatus(r);
        EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << PQresultErrorMessage(r);
        if (status == PGRES_TUPLES_OK && PQntuples(r) > 0) value = PQgetvalue(r, PQntuples(r) - 1, 0);
        PQclear(r);
        PQfinish(pg);
    }
    return value;
}

// Moves the raise counter on, so the next raise takes a much higher reach_seq.
void JumpReachSeq(const StorePlace& place, const std::string& kind, std::int64_t by) {
    // The SQLite counter is a plain row, so it moves by exactly the amount given. In PostgreSQL
    // nextval takes a number itself: with a jump of 0 on a sequence at 7, nextval gives 8, setval
    // stores 8 and the next raise gets 9. Only the order of the numbers matters to the tests, so
    // the gap does no harm.
    if (kind == "sqlite")
        RawSql(place, kind,
               "UPDATE counters SET value = value + " + std::to_string(by) + " WHERE name = 'reach_seq'");
    else
        RawSql(place, kind, "SELECT setval('reach_seq', nextval('reach_seq') + " + std::to_string(by) + ")");
}

// Runs each test once per backend, named by the string parameter. Every test gets a StorePlace of
// its own and opens its stores from it, often more than once, to see what outlives a store. The
// helpers derive all of a player's data from one index, so a test can get back to a player's token
// from the index alone.
class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so no test sees the null m_place this
        // leaves behind.
        if (GetParam() == "postgresql" && !PgUrl())
            GTEST_SKIP() << "ANVIL_TEST_PG_URL is not set: start a cluster with server/scripts/pg-cluster "
                            "and export its URL to run the PostgreSQL store";
        m_place = std::make_unique<StorePlace>(GetParam());
    }
    // User id, nickname and token all follow from i, so distinct indexes never clash on the unique
    // columns. A refused registration fails the test and gives id 0 instead of reading an empty
    // optional.
    std::int64_t AddPlayer(Store& store, int i) {
        auto id = store.Register("u" + std::to_string(i), "hash", "N" + std::to_string(i),
                                 TokenHash(Token(i)), 1000 + i);
        EXPECT_TRUE(id);
        return id.value_or(0);
    }
    static std::string Token(int i) {
        char buf[40];
        // 32 hex digits padded with zeros: Token(17) is thirty zeros and then 11. With the closing
        // NUL that is 33 bytes, within the buffer.
        std::snprintf(buf, sizeof buf, "%032x", i);
        return buf;
    }
    // Outlives the stores a test body opens, since those are locals and go before the fixture
    // does.
    std::unique_ptr<StorePlace> m_place;
};

// The reference: higher grade first, the earlier raise first among equals.
struct Reference {
    struct Entry {
        int grade;
        std::int64_t order;
    };
    std::map<std::int64_t, Entry> players;
    // Stamps each raise with its turn. Only comparisons between stamps count, so the jumps made in
    // the store's counter need no match here.
    std::int64_t next = 0;
    // An equal or lower grade changes nothing, and above all keeps the earlier stamp: repeating a
    // grade must not cost a player the place among equals. A real raise takes a new stamp and so
    // goes behind everyone already at that grade.
    void Report(std::int64_t id, int grade) {
        auto it = players.find(id);
        if (it != players.end() && it->second.grade >= grade) return;
        players[id] = {grade, next++};
    }
    // Counts those strictly ahead by a full scan, slow but plain enough to trust as the measure.
    // With grade 9 at stamp 2 and two players at grade 5 with stamps 0 and 1, the places are 1, 2
    // and 3, so ties never share a place. A player who has not reported makes at() throw.
    std::int64_t Place(std::int64_t id) const {
        const Entry& me = players.at(id);
        std::int64_t ahead = 0;
        for (const auto& [other, e] : players)
            if (e.grade > me.grade || (e.grade == me.grade && e.order < me.order)) ++ahead;
        return ahead + 1;
    }
};

// Sends the same reports to the store and to Reference, and after each round compares the place of
// every player who has a score. The generator has a fixed seed, so a failure comes back with the
// same sequence on the next run.
TEST_P(StoreTest, PlacesUnderHeavyTiesMatchAPlainRanking) {
    auto store = m_place->Open();
    std::mt19937 rng(20270103);
    Reference ref;
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 400; ++i) ids.push_back(AddPlayer(*store, i));
    // Rounds of reports, nine in ten at grade 1 and the others spread over several groups of
    // 64 grades; between rounds the raise counter jumps across the bucket sizes of every level.
    const std::int64_t jumps[] = {0, 1, 127, 16000, 2097000, 268435000, 5};
    // The jumps add up: after the first five the counter has moved by at least 2113128, on top of
    // the raises made meanwhile.
    for (std::int64_t jump : jumps) {
        JumpReachSeq(*m_place, GetParam(), jump);
        for (int n = 0; n < 300; ++n) {
            int index = static_cast<int>(rng() % ids.size());
            std::int64_t id = ids[static_cast<std::size_t>(index)];
            // A plain draw gives 1 or something from 0 to 299. One report in five then goes 1 to 3
            // higher, so players crowded at grade 1 still get raised to 2, 3 or 4 and ties form
            // there too. The highest grade possible is 302.
            int grade = rng() % 10 ? 1 : static_cast<int>(rng() % 300);
            if (rng() % 5 == 0) grade += 1 + static_cast<int>(rng() % 3);
            // Both ways in: by player (one report alone) and by user key (as a batch of one).
            ScoreUpdate update =
                rng() % 2 ? store->ReportScore(id, grade, 5000)
                          : store->ReportScoreByToken(TokenHash(Token(index)), grade, 5000).value();
            // The reference must take the reports in the same order as the store, because the
            // order of raises decides the ties.
            ref.Report(id, grade);
            EXPECT_EQ(update.best, ref.players.at(id).grade);
        }
        // Checked only between rounds, as each Place scans all players. Those who never reported
        // are absent here and must be absent from RankedCount as well.
        for (const auto& [id, entry] : ref.players) {
            auto place = store->PlaceOf(id);
            ASSERT_TRUE(place) << id;
            EXPECT_EQ(place->rank, ref.Place(id)) << "player " << id << " at grade " << entry.grade;
            EXPECT_EQ(place->value, entry.grade);
        }
        EXPECT_EQ(store->RankedCount(), static_cast<std::int64_t>(ref.players.size()));
    }
    // The leaderboard call gives the same places and a top in order.
    auto top = store->Top(100);
    // Ranks run on without gaps or repeats, even through a long tie.
    for (std::size_t i = 0; i < top.size(); ++i) EXPECT_EQ(top[i].rank, static_cast<std::int64_t>(i) + 1);
    for (int i : {0, 17, 399}) {
        Board board = store->Leaderboard(10, TokenHash(Token(i)));
        ASSERT_TRUE(board.keyKnown);
        // The picks are fixed but the reports are random, so one of these players may have no
        // score. The key must then still be known while the board holds no place of its own.
        if (!ref.players.count(ids[i])) {
            EXPECT_FALSE(board.own);
            continue;
        }
        ASSERT_TRUE(board.own);
        EXPECT_EQ(board.own->rank, ref.Place(ids[i]));
        ASSERT_EQ(board.top.size(), 10u);
        for (std::size_t k = 0; k < 10; ++k) EXPECT_EQ(board.top[k].displayName, top[k].displayName);
    }
}

// 32 threads make 1280 reports over 64 players through one store. The first store checks the
// replies; a second one, opened after the first has closed, checks what was really kept.
TEST_P(StoreTest, ReportsMadeAtOnceAreAllAnsweredAndAllKept) {
    constexpr int kPlayers = 64, kThreads = 32, kEach = 40;
    std::vector<std::int64_t> ids;
    {
        // The inner scope closes this store before the place is opened again: a SQLite file served
        // by one store refuses a second.
        auto store = m_place->Open();
        for (int i = 0; i < kPlayers; ++i) ids.push_back(AddPlayer(*store, i));
        std::vector<std::thread> threads;
        std::atomic<int> failures{0}, wrongReplies{0};
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int n = 0; n < kEach; ++n) {
                    // Threads share players, so one batch may hold two reports of one player.
                    int player = (t * 7 + n) % kPlayers;
                    // Grades rise within a thread, but threads meet on a player out of step.
                    // Player 7 gets 70 from thread 0 at n = 7 and 1 from thread 1 at n = 0, so
                    // late, lower reports are part of the mix.
                    int grade = n * 10 + t % 10;
                    try {
                        // Odd threads report by token and even ones by player id, so both ways in
                        // run against each other. The wrapping in std::optional only gives both
                        // branches one type.
                        std::optional<ScoreUpdate> update =
                            t % 2 ? store->ReportScoreByToken(TokenHash(Token(player)), grade, 1)
                                  : std::optional(store->ReportScore(ids[player], grade, 1));
                        // The best may be above the grade just sent, since another thread may have
                        // raised the same player first; below it is always wrong.
                        if (!update || update->best < grade) ++wrongReplies;
                    } catch (const StoreError&) {
                        // Failures are counted and checked after the join. An exception let out of
                        // a thread would end the whole test program.
                        ++failures;
                    }
                }
            });
        }
        for (auto& t : threads) t.join();
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(wrongReplies, 0);
    }
    // Opened anew: every best is the highest grade reported for it, and the places are 1 to N.
    auto store = m_place->Open();
    std::map<int, int> highest;
    for (int t = 0; t < kThreads; ++t)
        for (int n = 0; n < kEach; ++n) {
            // Must repeat the player and grade formulas of the threads above exactly. Together
            // they reach all 64 players, which is why the checks below expect every one of them to
            // be ranked.
            int& h = highest[(t * 7 + n) % kPlayers];
            h = std::max(h, n * 10 + t % 10);
        }
    std::set<std::int64_t> places;
    for (int i = 0; i < kPlayers; ++i) {
        auto place = store->PlaceOf(ids[i]);
        ASSERT_TRUE(place);
        EXPECT_EQ(place->value, highest[i]) << i;
        places.insert(place->rank);
    }
    // With places starting at 1, 64 different ones whose largest is 64 can only be 1 to 64, with
    // none missing or shared.
    EXPECT_EQ(places.size(), static_cast<std::size_t>(kPlayers));
    EXPECT_EQ(*places.rbegin(), kPlayers);
    EXPECT_EQ(store->RankedCount(), kPlayers);
}

TEST_P(StoreTest, TodaysDatabaseIsUpgradedInPlaceAndANewerOneRefused) {
    const std::string kind = GetParam();
    // A database as today's server leaves it: three players, two tied at grade 5, one report
    // function of the old kind.
    RawSql(*m_place, kind, kind == "sqlite" ? kSqliteSchemaV1 : kPgSchemaV1);
    // SQLite reads its counter, which the bump before each insert moves on; nextval moves by
    // itself, so PostgreSQL needs no bump. Either way the three scores get rising reach_seq
    // values.
    std::string seq =
        kind == "sqlite" ? "(SELECT value FROM counters WHERE name = 'reach_seq')" : "nextval('reach_seq')";
    std::string bump =
        kind == "sqlite" ? "UPDATE counters SET value = value + 1 WHERE name = 'reach_seq'; " : std::string();
    std::string rows;
    for (int i = 0; i < 3; ++i) {
        // u0 and u1 get grade 5 in that order and u2 gets 9, so the places must be u2, u0, u1. The
        // ids are looked up by user_id instead of being assumed.
        rows += "INSERT INTO players(user_id, pass_hash, nickname, token_hash, created_at) VALUES('u" +
                std::to_string(i) + "', 'hash', 'N" + std::to_string(i) + "', '" + TokenHash(Token(i)) +
                "', 1); " + bump + "INSERT INTO scores VALUES((SELECT id FROM players WHERE user_id = 'u" +
                std::to_string(i) + "'), " + (i == 2 ? "9" : "5") + ", " + seq + ", 1); ";
    }
    // The old schema keeps the counts apart from the scores, so they are written by hand and must
    // agree with the rows above: two players at 5 and one at 9.
    rows += "INSERT INTO grade_counts VALUES(5, 2), (9, 1);";
    RawSql(*m_place, kind, rows);
    {
        // Opening the store is what runs the upgrade; nothing else in the test asks for it.
        auto store = m_place->Open();
        auto places = [&] {
            std::vector<std::int64_t> out;
            // Reads the own place unchecked, which holds because all three players were given a
            // score.
            for (int i = 0; i < 3; ++i) out.push_back(store->Leaderboard(10, TokenHash(Token(i))).own->rank);
            return out;
        };
        EXPECT_EQ(places(), (std::vector<std::int64_t>{2, 3, 1}));
        // The upgraded report keeps the counts: u1 goes to the top.
        auto update = store->ReportScoreByToken(TokenHash(Token(1)), 12, 2);
        ASSERT_TRUE(update);
        EXPECT_TRUE(update->raised);
        // u1 went from 5 to 12, past u2 at 9, which leaves u0 last. A count left behind at grade 5
        // would show up here or in RankedCount.
        EXPECT_EQ(places(), (std::vector<std::int64_t>{3, 1, 2}));
        EXPECT_EQ(store->RankedCount(), 3);
        // Transfer codes came with the upgrade; a code lives until its moment, not past it.
        const std::string code = TransferCodeHash("ABCDEFGHJKMN");
        // Player 2 is u1, the second row inserted into an empty table.
        store->IssueTransfer(2, code, 5000);
        EXPECT_TRUE(store->TransferLive(code, 4999));
        EXPECT_FALSE(store->TransferLive(code, 5000));
    }
    const int version = kind == "sqlite" ? kSqliteSchemaVersion : kPgSchemaVersion;
    EXPECT_EQ(RawSql(*m_place, kind, "SELECT version FROM schema_version"), std::to_string(version));
    // Opening again changes nothing; a newer server's database is refused in one line.
    EXPECT_EQ(m_place->Open()->PlaceOf(2)->rank, 1);
    RawSql(*m_place, kind, "UPDATE schema_version SET version = " + std::to_string(version + 1));
    // Caught by hand instead of with EXPECT_THROW, because the wording matters too: it must say
    // "newer" and hold no line break.
    try {
        m_place->Open();
        ADD_FAILURE() << "a newer schema was opened";
    } catch (const StoreError& e) {
        std::string text = e.what();
        EXPECT_NE(text.find("newer"), std::string::npos) << text;
        EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    }
}

// Twelve threads try at the same moment against a limit of 5 per hour. A store that counted and
// recorded in two separate steps would let more than 5 through.
TEST_P(StoreTest, TransferTriesMadeAtOnceNeverPassTheLimitTogether) {
    auto store = m_place->Open();
    constexpr int kThreads = 12;
    for (int round = 0; round < 10; ++round) {
        // Both keys end up different in each round, so tries left from earlier rounds don't count
        // against the new one.
        const std::vector<std::string> keys = {"address " + std::to_string(round), "user"};
        std::barrier start(kThreads);
        std::atomic<int> counted{0};
        std::atomic<std::int64_t> longest{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&] {
                // The barrier lets all threads go together; without it the first ones could be
                // done before the last had started.
                start.arrive_and_wait();
                TransferTry t = store->CountTransferTry({keys[0], keys[1] + std::to_string(round)}, 1'000'000,
                                                        5, 3'600'000);
                // A try let through has no wait and gives one id for each of its two keys.
                if (t.waitMs == 0 && t.ids.size() == 2) ++counted;
                if (t.waitMs > 0) longest = std::max(longest.load(), t.waitMs);
            });
        }
        for (auto& t : threads) t.join();
        ASSERT_EQ(counted, 5) << "round " << round;
        // Every try carries the same moment, 1'000'000, so a refused one has the full hour to wait
        // until the first counted try leaves.
        EXPECT_EQ(longest, 3'600'000);
    }
    // Taken back, a try leaves room for another; an hour on, all of them have left.
    TransferTry more = store->CountTransferTry({"address 0"}, 1'000'000, 5, 3'600'000);
    EXPECT_EQ(more.waitMs, 3'600'000);
    // One millisecond past the hour: 1'000'000 + 3'600'000 + 1. The five tries of round 0 have
    // left, so this one is counted.
    TransferTry later = store->CountTransferTry({"address 0"}, 4'600'001, 5, 3'600'000);
    ASSERT_EQ(later.ids.size(), 1u);
    store->ForgetTransferTry(later.ids);
    // All five must fit, which fails on the fifth if the try taken back still counted. The one
    // after the loop is the sixth and has to wait.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(store->CountTransferTry({"address 0"}, 4'600'002, 5, 3'600'000).waitMs, 0);
    EXPECT_GT(store->CountTransferTry({"address 0"}, 4'600'003, 5, 3'600'000).waitMs, 0);
}

TEST_P(StoreTest, AWeakDurabilitySettingIsWarnedAbout) {
    auto store = m_place->Open();
    bool warned = false;
    for (const std::string& w : store->Warnings())
        warned |= w.find("synchronous_commit is off") != std::string::npos;
    // Read over a connection of its own, so it shows what a new session on this database gets.
    // SQLite never reaches the query and must not warn; comparing both ways catches a false
    // warning as well as a missing one.
    bool off = GetParam() == "postgresql" && RawSql(*m_place, GetParam(), "SHOW synchronous_commit") == "off";
    EXPECT_EQ(warned, off);
}

// The parameter itself becomes the last part of the test name, so a single backend can be picked
// with a filter. Such names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST(SqliteStoreFile, IsOwnerOnlyAndBacksUpWhileWritesGoOn) {
    StorePlace place("sqlite");
    fs::path file = place.Dir() / "leaderboard.db";
    auto store = OpenSqliteStore(file);
    // The mask leaves just the nine permission bits, which must come to 0600: no access for group
    // or others.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // These 200 scores are in place before the writer starts, which gives the backup a known lower
    // bound.
    for (int i = 0; i < 200; ++i) {
        auto id = store->Register("u" + std::to_string(i), "hash", "N", TokenHash(std::to_string(i)), 1);
        store->ReportScore(*id, i % 7, 1);
    }
    std::atomic<bool> stop{false};
    // Starts at 200 to keep clear of the user ids above. Registering and reporting are two calls,
    // so the copy may hold a player without a score; the checks therefore count only the ranked
    // ones.
    std::thread writer([&] {
        for (int i = 200; !stop; ++i) {
            auto id = store->Register("u" + std::to_string(i), "hash", "N", TokenHash(std::to_string(i)), 1);
            store->ReportScore(*id, 3, 1);
        }
    });
    fs::path copy = place.Dir() / "backup" / "copy.db";
    fs::create_directories(copy.parent_path());
    // An older file stands at the target, so the backup has to replace it and not just create one.
    // The unnamed stream is closed at the end of the statement.
    std::ofstream(copy) << "an older copy";
    store->Backup(copy);
    // Must come before the join, as the writer runs until it sees the flag.
    stop = true;
    writer.join();
    EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(copy.string() + ".part"));
    auto restored = OpenSqliteStore(copy);
    // One moment: the counts agree with the rows copied.
    std::int64_t ranked = restored->RankedCount();
    EXPECT_GE(ranked, 200);
    // Top is asked for 1000 at most, while the writer may have got further before the copy was
    // made, hence the smaller of the two numbers.
    EXPECT_EQ(restored->Top(1000).size(), static_cast<std::size_t>(std::min<std::int64_t>(ranked, 1000)));
    // The store's own file is refused as a backup target.
    EXPECT_THROW(store->Backup(file), StoreError);
}

// The places live in the serving store's memory: a second server on the file would go wrong
// unseen, so it is refused; a backup reads beside the one serving.
TEST(SqliteStoreFile, OneStoreServesAFileAndABackupReadsBesideIt) {
    StorePlace place("sqlite");
    fs::path file = place.Dir() / "leaderboard.db";
    auto store = OpenSqliteStore(file);
    store->ReportScore(*store->Register("u", "hash", "N", TokenHash("t"), 1), 42, 1);
    try {
        OpenSqliteStore(file);
        ADD_FAILURE() << "a second store served the file";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("served by another anvil-server"), std::string::npos)
            << e.what();
    }
    // Runs the command as a process of its own while the store here still has the file open, which
    // a second serving store may not do.
    auto made = testing_support::RunProcess({ANVIL_SERVER_EXE, "backup", (place.Dir() / "copy.db").string(),
                                             "--database", "sqlite:" + file.string()});
    EXPECT_EQ(made.status, 0) << made.out << made.err;
    // The serving store has to go first, or the next line would be refused like the second store
    // above.
    store.reset();
    EXPECT_EQ(OpenSqliteStore(file)->PlaceOf(1)->value, 42);
    EXPECT_EQ(OpenSqliteStore(place.Dir() / "copy.db")->PlaceOf(1)->value, 42);
}

TEST(SqliteStoreFile, TheBackupCommandCopiesTheDatabaseAndRefusesPostgresql) {
    StorePlace place("sqlite");
    {
        auto store = place.Open();
        auto id = store->Register("u", "hash", "N", TokenHash("t"), 1);
        store->ReportScore(*id, 42, 1);
    }
    fs::path copy = place.Dir() / "copy.db";
    auto made = testing_support::RunProcess(
        {ANVIL_SERVER_EXE, "backup", copy.string(), "--database", place.Database()});
    EXPECT_EQ(made.status, 0) << made.out << made.err;
    EXPECT_EQ(OpenSqliteStore(copy)->PlaceOf(1)->value, 42);
    // Here the option stands before the command word and above it stands after, so both orders are
    // tried. PostgreSQL is refused with exit status 2 and a pointer to pg_dump.
    if (PgUrl()) {
        auto refused =
            testing_support::RunProcess({ANVIL_SERVER_EXE, "--database", PgUrl(), "backup", copy.string()});
        EXPECT_EQ(refused.status, 2) << refused.out;
        EXPECT_NE(refused.out.find("pg_dump"), std::string::npos) << refused.out;
    }
}

TEST(SqliteStoreFile, TheHealthCheckFailsOnAFullDisk) {
    fs::path dir = fs::temp_directory_path() / RandomName("anvil-server-disk-");
    fs::create_directories(dir);
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=24m") != 0) {
        fs::remove(dir);
        GTEST_SKIP() << "cannot mount a small disk here (needs root)";
    }
    {
        // The scope closes the store before the unmount, since a file system with open files
        // reports itself busy.
        auto store = OpenSqliteStore(dir / "leaderboard.db");
        store->Ping();
        {
            // The store's files already take some of the 24 MiB, so 24 blocks of 1 MiB cannot all
            // fit: a write fails, the stream turns false and the loop ends. Closing the stream
            // here flushes it before the check.
            std::ofstream filler(dir / "filler", std::ios::binary);
            std::string block(1 << 20, 'x');
            for (int i = 0; i < 24 && filler; ++i)
                filler.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        EXPECT_THROW(store->Ping(), StoreError);
        fs::remove(dir / "filler");
        // The same store must recover once there is room again, without being opened anew.
        EXPECT_NO_THROW(store->Ping());
    }
    ::umount(dir.c_str());
    fs::remove_all(dir);
}

// A cluster of its own, frozen with SIGSTOP (the postmaster and every backend): the database
// neither answers nor closes its connections.
TEST(PgStoreFrozen, EveryCallFailsInTimeAndTheStoreRecoversWhenItThaws) {
    if (!PgUrl()) GTEST_SKIP() << "ANVIL_TEST_PG_URL is not set: PostgreSQL is not set up here";
    fs::path dir = fs::temp_directory_path() / RandomName("anvil-pg-frozen-");
    auto started =
        testing_support::RunProcess({ANVIL_SOURCE_DIR "/server/scripts/pg-cluster", "start", dir.string()});
    ASSERT_EQ(started.status, 0) << started.err;
    // The script prints the cluster's URL as its first line of output.
    std::string url = started.out.substr(0, started.out.find('\n'));
    // Declared before the store and the thaw guard, so it is destroyed after them: the processes
    // are woken, the store closes its connections and only then is the cluster stopped. That holds
    // on an early return from a failed ASSERT too.
    struct Stop {
        fs::path dir;
        ~Stop() {
            testing_support::RunProcess(
                {ANVIL_SOURCE_DIR "/server/scripts/pg-cluster", "stop", dir.string()});
        }
    } stopLater{dir};

    auto store = OpenPgStore(url, 4);
    auto id = store->Register("u", "hash", "N", TokenHash("t"), 1);
    ASSERT_TRUE(id);
    store->ReportScore(*id, 3, 1);

    pid_t postmaster = 0;
    // The first line of postmaster.pid is the process id of the postmaster, and reading one number
    // takes just that.
    std::ifstream(dir / "data" / "postmaster.pid") >> postmaster;
    ASSERT_GT(postmaster, 0);
    // Finds the backends as the direct children of the postmaster, by the parent id in each
    // /proc/<pid>/stat. Entries without a readable stat file, or whose process has just ended, are
    // skipped.
    auto cluster = [&] {
        std::vector<pid_t> pids{postmaster};
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            // The name in parentheses may itself hold spaces or parentheses, so the fields are
            // read from after the last closing one; the 2 skips it and the space behind it.
            if (!std::getline(stat, line)) continue;
            // pid (comm) state ppid ...
            std::istringstream rest(line.substr(line.rfind(')') + 2));
            char state;
            pid_t parent = 0;
            rest >> state >> parent;
            if (parent == postmaster) pids.push_back(std::stoi(entry.path().filename().string()));
        }
        return pids;
    };
    auto frozen = cluster();
    // The postmaster heads the list and is stopped first, so it cannot start new backends while
    // the others are being frozen.
    for (pid_t pid : frozen) kill(pid, SIGSTOP);
    // Wakes the cluster if the test leaves early, since a stopped process cannot act on an
    // ordinary request to shut down. It refers to the list itself, so clearing that list later
    // turns the guard off.
    struct Thaw {
        std::vector<pid_t>& pids;
        ~Thaw() {
            for (pid_t pid : pids) kill(pid, SIGCONT);
        }
    } thawLater{frozen};

    // More callers than connections: some wait for the pool, some on a frozen connection.
    std::vector<std::thread> callers;
    std::atomic<int> failedInTime{0}, answered{0};
    auto slowest = Clock::duration::zero();
    std::mutex slowestMutex;
    // Twelve callers share four connections, three for each kind of call.
    for (int t = 0; t < 12; ++t) {
        callers.emplace_back([&, t] {
            auto start = Clock::now();
            try {
                switch (t % 4) {
                    case 0: store->Leaderboard(10, TokenHash("t")); break;
                    case 1: store->ReportScoreByToken(TokenHash("t"), 10 + t, 2); break;
                    case 2: store->PlayerByToken(TokenHash("t")); break;
                    case 3: store->Ping(); break;
                }
                // Reached only when the call returned, which no call may do while the cluster is
                // frozen.
                ++answered;
            } catch (const StoreError&) {
                if (Clock::now() - start < 5s) ++failedInTime;
            }
            // A duration is not atomic, so the maximum needs the lock. It serves the failure
            // message only.
            std::lock_guard lock(slowestMutex);
            slowest = std::max(slowest, Clock::now() - start);
        });
    }
    for (auto& c : callers) c.join();
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(failedInTime, 12) << "slowest call took "
                                << std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count()
                                << " ms";

    for (pid_t pid : frozen) kill(pid, SIGCONT);
    // Empties the guard's list, so that it sends no second signal at the end, when the ids may
    // belong to other processes.
    frozen.clear();
    // Thawed: the broken connections are opened anew and the calls go through.
    bool recovered = false;
    // Up to 50 attempts with a pause of 100 ms after each failed one, as the first calls may still
    // meet connections broken by the freeze.
    for (int attempt = 0; attempt < 50 && !recovered; ++attempt) {
        try {
            recovered = store->Leaderboard(10, TokenHash("t")).own.has_value();
        } catch (const StoreError&) {
            std::this_thread::sleep_for(100ms);
        }
    }
    EXPECT_TRUE(recovered);
    // A report sent during the freeze may still have been carried out after the thaw. Those were
    // 11, 15 and 19, so 30 is the best whether or not they arrived.
    EXPECT_EQ(store->ReportScoreByToken(TokenHash("t"), 30, 3)->best, 30);
}

// A batch that hangs (a disk that stopped answering) holds only its own callers: one queued
// behind it leaves at its deadline, and the batch's own caller is answered once it ends.
TEST(GroupCommit, ACallerQueuedBehindAHungBatchLeavesAtItsDeadline) {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, release = false;
    // Stands in for the disk: it says it has begun, then blocks until released, and answers each
    // value with ten times itself, in the order of the batch. Since release stays true, later
    // batches pass straight through.
    GroupCommit<int, int> commit([&](const std::vector<int>& batch, Clock::time_point) {
        std::unique_lock lock(m);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        std::vector<int> out;
        for (int v : batch) out.push_back(v * 10);
        return out;
    });
    std::promise<int> first;
    // Submitted without blocking, so this thread is free to queue the second caller. The deadline
    // of 60 seconds is far enough away not to play a part.
    commit.SubmitAsync(1, Clock::now() + 60s, [&](int reply, std::exception_ptr error) {
        if (error)
            first.set_exception(error);
        else
            first.set_value(reply);
    });
    {
        std::unique_lock lock(m);
        // Waits until the first batch is really under way; otherwise the value 2 could join it and
        // nothing would be queued behind a hung batch.
        cv.wait(lock, [&] { return entered; });
    }
    const auto queued = Clock::now();
    EXPECT_THROW(commit.Submit(2, queued + 300ms), StoreError);
    const auto waited = Clock::now() - queued;
    // The lower bound shows the caller was not turned away early, the upper one that it did not
    // wait for the batch, which is still hanging at this point.
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 2s);
    {
        // Changed under the mutex, so the blocked batch cannot miss it between testing the flag
        // and going to sleep.
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    EXPECT_EQ(first.get_future().get(), 10);
    // Later batches go on as before.
    EXPECT_EQ(commit.Submit(3, Clock::now() + 5s), 30);
}

// Password hashes are made without libsodium now, and read alongside what it wrote before: each
// side checks the other's, at the real cost and the cheapest, and any other form stays its.
TEST(PasswordHashes, ReadAsLibsodiumWritesThemAndTheOtherWayRound) {
    for (const PasswordCost& cost : {PasswordCost::Minimum(), PasswordCost::Interactive()}) {
        const std::string made = HashPassword("correct horse", cost);
        // The cost holds memory in bytes while the string gives KiB, so 65536 bytes would read
        // m=64.
        EXPECT_TRUE(made.starts_with("$argon2id$v=19$m=" + std::to_string(cost.memory / 1024) +
                                     ",t=" + std::to_string(cost.ops) + ",p=1$"))
            << made;
        // libsodium returns 0 for a match; 13 is the length of the password without its closing
        // NUL.
        EXPECT_EQ(crypto_pwhash_str_verify(made.c_str(), "correct horse", 13), 0) << made;
        EXPECT_TRUE(VerifyPassword(made, "correct horse"));
        EXPECT_FALSE(VerifyPassword(made, "correct horsE"));
        EXPECT_FALSE(NeedsRehash(made, cost));
        EXPECT_NE(HashPassword("correct horse", cost), made);  // a salt of its own each time
    }
    // libsodium can write both Argon2id and Argon2i strings, so stored hashes of either kind must
    // still verify.
    for (int alg : {crypto_pwhash_ALG_ARGON2ID13, crypto_pwhash_ALG_ARGON2I13}) {
        char stored[crypto_pwhash_STRBYTES];
        // Argon2i demands more passes at the least than Argon2id, so its minimum is valid for both
        // algorithms in this loop.
        ASSERT_EQ(crypto_pwhash_str_alg(stored, "old pass", 8, crypto_pwhash_argon2i_OPSLIMIT_MIN,
                                        crypto_pwhash_MEMLIMIT_MIN, alg),
                  0);
        EXPECT_TRUE(VerifyPassword(stored, "old pass")) << stored;
        EXPECT_FALSE(VerifyPassword(stored, "old pasS")) << stored;
    }
    // Strings with empty parts, a memory cost that is not a number, or no hash format at all must
    // answer false; an exception would fail the test.
    for (const char* bad : {"", "$argon2id$v=19$m=8,t=1,p=1$$", "$argon2id$v=19$m=8,t=1,p=1$c2FsdA$",
                            "$argon2id$v=19$m=x,t=1,p=1$AAAAAAAAAAAAAAAAAAAAAA$AAAA", "plain text"})
        EXPECT_FALSE(VerifyPassword(bad, "")) << bad;
}

}  // namespace
}  // namespace server_test
