// PgStore: the PostgreSQL store; see PgStore.h.
#include "PgStore.h"

#include <libpq-fe.h>

#include <array>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace anvil::server {

namespace {

// The same tables as SqliteStore.cpp; reach_seq is a sequence here.
constexpr const char* kSchema = R"sql(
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
-- A score report in one call (one trip from the server): keeps the higher grade, and a raise
-- records its moment and moves the counts. The score row is locked first: after waiting for
-- another transaction's lock, READ COMMITTED hands back the newest version of the locked row. A
-- first report that loses its race to another reads the winner's row (each statement of the
-- function takes a fresh snapshot). The count rows are locked in the order given, the higher
-- grade first, so two raises never wait on each other in a circle.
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

// The name is the key of a prepared statement within one database session, and Connection also
// uses it to label errors. Names therefore have to differ from each other within kPrepared.
struct Sql {
    const char* name;
    const char* text;
};
// Prepared on every connection when it opens.
constexpr Sql kFindAccount{"find_account", "SELECT id, pass_hash FROM players WHERE user_id = $1"};
// A taken user_id yields no row instead of an error, so two sign-ups racing for one name are
// settled by the UNIQUE constraint. A clash on token_hash is not covered by the conflict clause
// and still fails the statement.
constexpr Sql kRegister{"register",
                        "INSERT INTO players(user_id, pass_hash, nickname, token_hash, created_at) "
                        "VALUES($1, $2, $3, $4, $5) ON CONFLICT(user_id) DO NOTHING RETURNING id"};
// Overwrites the single token_hash of the player, so the previous token stops matching from here
// on. An empty $4 keeps the stored password hash; any other value replaces it.
constexpr Sql kSignIn{"sign_in",
                      "UPDATE players SET token_hash = $2, nickname = $3, "
                      "pass_hash = CASE WHEN $4 = '' THEN pass_hash ELSE $4 END WHERE id = $1"};
constexpr Sql kByToken{"by_token", "SELECT id FROM players WHERE token_hash = $1"};
constexpr Sql kReport{"report", "SELECT best, raised FROM report_score($1, $2, $3)"};
// The key's holder and the report in one statement; no row for an unknown key.
constexpr Sql kReportByToken{"report_by_token",
                             "SELECT r.best, r.raised FROM players p "
                             "CROSS JOIN LATERAL report_score(p.id, $2, $3) r WHERE p.token_hash = $1"};
// Equal grades are ordered by reach_seq, so whoever reached the grade first stands higher. The
// scores_by_place index has this same order; change both together.
constexpr Sql kTop{"top",
                   "SELECT p.nickname, s.grade FROM scores s JOIN players p ON p.id = s.player_id "
                   "ORDER BY s.grade DESC, s.reach_seq LIMIT $1"};
// Place is 1, plus the players on higher grades (summed from grade_counts), plus those who reached
// the same grade earlier. With two players above and two earlier on the same grade, that gives 1 +
// 2 + 2 = 5. It relies on grade_counts moving in step with scores, as report_score does.
constexpr Sql kPlace{"place",
                     "SELECT p.nickname, s.grade, 1 + "
                     "(SELECT COALESCE(SUM(players), 0) FROM grade_counts WHERE grade > s.grade) + "
                     "(SELECT COUNT(*) FROM scores t WHERE t.grade = s.grade AND t.reach_seq < s.reach_seq) "
                     "FROM scores s JOIN players p ON p.id = s.player_id WHERE s.player_id = $1"};
constexpr Sql kRanked{"ranked", "SELECT COALESCE(SUM(players), 0) FROM grade_counts"};
// The leaderboard reply from one snapshot and one pass over the counts: a row of kind 0 (1 when
// the key is held, and the number ranked), the top as kind 1, the holder's own place as kind 2.
// The top is cut at a fixed kBoardMost and then at $1: with a LIMIT of $1 the generic plan
// guesses a tenth of the table (a parallel scan of it), so every call would be planned anew.
constexpr int kBoardMost = 100;  // as the LIMIT in the text below
// Example with $1 = 2: A has 900, B 800, C 800 later, and $2 is C's hash. The rows are (0, 1, 3),
// (1, 1, 900, A), (1, 2, 800, B) and (2, 3, 800, C), the last place being 1 + 1 above + 1 earlier
// tie. The own row comes whether or not the player is in the top. For an unknown key "mine" is
// empty, the comparison with NULL counts nobody, and no kind 2 row appears.
constexpr Sql kBoard{
    "board",
    "WITH me AS (SELECT id, nickname FROM players WHERE token_hash = $2), "
    "mine AS (SELECT me.nickname, s.grade, s.reach_seq FROM me JOIN scores s ON s.player_id = me.id), "
    "counts AS (SELECT COALESCE(SUM(players), 0) AS ranked, "
    "COALESCE(SUM(players) FILTER (WHERE grade > (SELECT grade FROM mine)), 0) AS above FROM grade_counts) "
    "SELECT 0 AS kind, (SELECT COUNT(*) FROM me) AS place, counts.ranked AS grade, NULL AS nickname "
    "FROM counts "
    "UNION ALL "
    "SELECT 1, t.place, t.grade, p.nickname FROM (SELECT player_id, grade, "
    "row_number() OVER (ORDER BY grade DESC, reach_seq) AS place FROM scores "
    "ORDER BY grade DESC, reach_seq LIMIT 100) t JOIN players p ON p.id = t.player_id WHERE t.place <= $1 "
    "UNION ALL "
    "SELECT 2, 1 + counts.above + "
    "(SELECT COUNT(*) FROM scores t WHERE t.grade = mine.grade AND t.reach_seq < mine.reach_seq), "
    "mine.grade, mine.nickname FROM mine, counts "
    "ORDER BY kind, place"};
constexpr Sql kAchievements{"achievements",
                            "SELECT id, percent FROM achievements WHERE player_id = $1 ORDER BY id"};
// Progress never falls: with 40 stored, a report of 25 returns 40. The conflict branch works on
// the locked current row, so simultaneous reports end at the greatest value.
constexpr Sql kRaiseAchievement{
    "raise_achievement",
    "INSERT INTO achievements(player_id, id, percent) VALUES($1, $2, $3) "
    "ON CONFLICT(player_id, id) DO UPDATE SET "
    "percent = GREATEST(achievements.percent, EXCLUDED.percent) RETURNING percent"};
constexpr Sql kLoadCloud{"load_cloud", "SELECT revision, saved_at, forms FROM cloud WHERE player_id = $1"};
// Compare and set: the revision test is made again on the newest row after any wait.
constexpr Sql kReplaceCloud{"replace_cloud",
                            "UPDATE cloud SET revision = revision + 1, saved_at = $3, forms = $4 "
                            "WHERE player_id = $1 AND revision = $2 RETURNING revision"};
// Creates revision 1, or returns no row when the player already has a copy, which SaveCloud treats
// as a lost comparison.
constexpr Sql kFirstCloud{"first_cloud",
                          "INSERT INTO cloud(player_id, revision, saved_at, forms) VALUES($1, 1, $2, $3) "
                          "ON CONFLICT(player_id) DO NOTHING RETURNING revision"};
constexpr Sql kCloudRevision{"cloud_revision", "SELECT revision FROM cloud WHERE player_id = $1"};
// Run() sends only a statement's name, so a new Sql constant has to be listed here too or the
// server will not know it.
constexpr std::array kPrepared = {kFindAccount, kRegister,      kSignIn,       kByToken,
                                  kReport,      kReportByToken, kTop,          kPlace,
                                  kRanked,      kBoard,         kAchievements, kRaiseAchievement,
                                  kLoadCloud,   kReplaceCloud,  kFirstCloud,   kCloudRevision};

// One query result.
class Result {
public:
    // Takes ownership of the libpq result, which is freed exactly once by whichever Result holds
    // it last.
    explicit Result(PGresult* r) : m_r(r) {}
    // PQclear accepts null, so a moved-from Result needs no test here.
    ~Result() { PQclear(m_r); }
    Result(Result&& o) noexcept : m_r(o.m_r) { o.m_r = nullptr; }
    // The swap hands the old result to the source object, whose destructor then frees it.
    Result& operator=(Result&& o) noexcept {
        std::swap(m_r, o.m_r);
        return *this;
    }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    int Rows() const { return PQntuples(m_r); }
    bool Null(int row, int column) const { return PQgetisnull(m_r, row, column) != 0; }
    // libpq's value buffer dies with the result, so the bytes are copied out. Callers may keep the
    // string after the Result is gone.
    std::string Text(int row, int column) const {
        return std::string(PQgetvalue(m_r, row, column),
                           static_cast<std::size_t>(PQgetlength(m_r, row, column)));
    }
    // Parses the decimal text of any integer column, including the NUMERIC that SUM over BIGINT
    // gives. SQL NULL arrives as an empty string, so it reads as 0.
    std::int64_t Int(int row, int column) const {
        std::int64_t v = 0;
        const char* s = PQgetvalue(m_r, row, column);
        std::from_chars(s, s + PQgetlength(m_r, row, column), v);
        return v;
    }
    double Real(int row, int column) const {
        // Text results of DOUBLE PRECISION round-trip (extra_float_digits defaults to 1 since 12).
        return std::strtod(PQgetvalue(m_r, row, column), nullptr);
    }

private:
    PGresult* m_r;
};

// Parameters as text, the form libpq sends by default.
class Params {
public:
    // Copies the text, so the caller's view need not outlive the call. The order of Add() calls is
    // the order of $1, $2 and so on in the statement.
    Params& Add(std::string_view text) {
        m_values.emplace_back(text);
        return *this;
    }
    Params& Add(std::int64_t value) {
        m_values.push_back(std::to_string(value));
        return *this;
    }
    // Seventeen significant digits bring a double back unchanged. The longest such text, with
    // sign, point and a three-digit exponent, is 24 characters and fits the buffer.
    Params& Add(double value) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", value);
        m_values.emplace_back(buf);
        return *this;
    }
    // The pointers lead into m_values: they hold only while this object lives and no further Add()
    // is made.
    std::vector<const char*> Pointers() const {
        std::vector<const char*> out;
        for (const auto& v : m_values) out.push_back(v.c_str());
        return out;
    }
    std::vector<int> Lengths() const {
        std::vector<int> out;
        for (const auto& v : m_values) out.push_back(static_cast<int>(v.size()));
        return out;
    }
    int Count() const { return static_cast<int>(m_values.size()); }

private:
    std::vector<std::string> m_values;
};

// Owns one database session. A libpq connection must not be used by two threads at once; PgStore
// keeps to that by lending each one to a single Lease at a time.
class Connection {
public:
    // Statements are prepared only once the schema exists: PostgreSQL checks them against it.
    Connection(const std::string& url, bool prepare) : m_url(url), m_prepare(prepare) { Open(); }
    ~Connection() { PQfinish(m_pg); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A connection that broke (the database restarted) is opened again before use.
    void EnsureOpen() {
        // PQstatus reads libpq's local state and sends nothing. A break is therefore noticed by
        // the statement that runs into it, which throws, and the connection is reopened when it is
        // next borrowed.
        if (PQstatus(m_pg) == CONNECTION_OK) return;
        PQfinish(m_pg);
        m_pg = nullptr;
        Open();
    }

    // `what` names the statement in an error (the text itself when short).
    void Exec(const char* sql, const char* what = nullptr) { Check(PQexec(m_pg, sql), what ? what : sql); }

    // The zero leaves parameter types for the server to infer from each statement. Prepared
    // statements belong to the session, so m_prepare is set to make every later Open() prepare
    // them again.
    void PrepareAll() {
        for (const Sql& sql : kPrepared) Check(PQprepare(m_pg, sql.name, sql.text, 0, nullptr), sql.name);
        m_prepare = true;
    }

    // Both parameters and results travel as text (null formats, result format 0), which the
    // parsing in Result depends on. The two vectors must stay alive until the call returns.
    // Failure throws StoreError, while a statement that matches nothing is a success with zero
    // rows.
    Result Run(const Sql& sql, const Params& params = {}) {
        auto values = params.Pointers();
        auto lengths = params.Lengths();
        return Check(
            PQexecPrepared(m_pg, sql.name, params.Count(), values.data(), lengths.data(), nullptr, 0),
            sql.name);
    }

private:
    void Open() {
        m_pg = PQconnectdb(m_url.c_str());
        // PQconnectdb reports failure through the connection's status, and the message must be
        // copied while the connection object still exists.
        if (PQstatus(m_pg) != CONNECTION_OK) {
            std::string error = PQerrorMessage(m_pg);
            while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
            throw StoreError("postgresql: cannot connect: " + error);
        }
        // Notices ("relation already exists, skipping") are no news to the operator.
        PQsetNoticeProcessor(
            m_pg, [](void*, const char*) {}, nullptr);
        // Session settings and prepared statements are lost with the old session, so both are set
        // up here, on first opening and on reopening alike.
        Exec("SET client_min_messages = warning");
        if (m_prepare) PrepareAll();
    }

    Result Check(PGresult* r, const char* what) {
        // Ownership is taken before the status test, so a result that carries an error is freed
        // when the throw unwinds.
        Result result(r);
        // A null result counts as PGRES_FATAL_ERROR here, and its message then has to come from
        // the connection. Both success codes are needed: one for statements without rows, the
        // other for those that return a row set, even an empty one.
        auto status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            std::string error = r ? PQresultErrorMessage(r) : PQerrorMessage(m_pg);
            while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
            throw StoreError(std::string("postgresql: ") + what + ": " + error);
        }
        return result;
    }

    std::string m_url;
    bool m_prepare;
    PGconn* m_pg = nullptr;
};

// Each call borrows its own connection through Lease, so several threads may use one store and are
// held up only when the pool is exhausted. Database failures surface as StoreError; "not found" is
// an empty optional or a default value.
class PgStore final : public Store {
public:
    // Connects at once, so an unreachable database fails construction. The first connection is
    // opened without preparing because the tables may not exist yet; later ones prepare as they
    // open.
    PgStore(const std::string& url, int connections) : m_url(url) {
        auto first = std::make_unique<Connection>(url, false);
        // One statement list runs as one transaction, under an advisory lock, so servers that
        // start together do not race to create the tables.
        first->Exec(kSchema, "creating the tables");
        first->PrepareAll();
        m_idle.push_back(std::move(first));
        // At least one connection, since a pool of zero or less would have no room for the one
        // already open.
        m_size = std::max(1, connections);
        m_open = 1;
    }

    std::string_view Kind() const override { return "postgresql"; }

    void Ping() override {
        Lease c(*this);
        c->Exec("SELECT 1");
    }

    std::optional<Account> FindAccount(std::string_view userId) override {
        Lease c(*this);
        auto r = c->Run(kFindAccount, Params().Add(userId));
        if (r.Rows() == 0) return std::nullopt;
        return Account{r.Int(0, 0), r.Text(0, 1)};
    }

    // Returns the new player's id, or nothing when the user id is taken. A caller needs no lookup
    // beforehand, and one made earlier could be outdated by now.
    std::optional<std::int64_t> Register(std::string_view userId, std::string_view passHash,
                                         std::string_view nickname, std::string_view tokenHash,
                                         std::int64_t nowMs) override {
        Lease c(*this);
        auto r =
            c->Run(kRegister, Params().Add(userId).Add(passHash).Add(nickname).Add(tokenHash).Add(nowMs));
        if (r.Rows() == 0) return std::nullopt;
        return r.Int(0, 0);
    }

    // An unknown playerId updates no row and is not reported to the caller.
    void SignIn(std::int64_t playerId, std::string_view tokenHash, std::string_view nickname,
                std::string_view newPassHash) override {
        Lease c(*this);
        c->Run(kSignIn, Params().Add(playerId).Add(tokenHash).Add(nickname).Add(newPassHash));
    }

    std::optional<std::int64_t> PlayerByToken(std::string_view tokenHash) override {
        Lease c(*this);
        auto r = c->Run(kByToken, Params().Add(tokenHash));
        if (r.Rows() == 0) return std::nullopt;
        return r.Int(0, 0);
    }

    // Returns the best grade after the report and whether this report raised it. An equal or lower
    // grade leaves the stored one and its reach_seq alone, so repeating a report does not cost the
    // player their place among ties.
    ScoreUpdate ReportScore(std::int64_t playerId, int grade, std::int64_t nowMs) override {
        Lease c(*this);
        auto r = c->Run(kReport, Params().Add(playerId).Add(std::int64_t{grade}).Add(nowMs));
        if (r.Rows() == 0) throw StoreError("postgresql: the score was not stored");
        // PostgreSQL writes a boolean as "t" or "f" in text results.
        return {r.Int(0, 0), r.Text(0, 1) == "t"};
    }

    std::vector<RankEntry> Top(int count) override {
        Lease c(*this);
        auto r = c->Run(kTop, Params().Add(std::int64_t{count}));
        std::vector<RankEntry> out;
        // The query returns no place column; its ordering makes row 0 place 1.
        for (int i = 0; i < r.Rows(); ++i) out.push_back({i + 1, r.Int(i, 1), r.Text(i, 0)});
        return out;
    }

    // Empty when the player has no score row yet.
    std::optional<RankEntry> PlaceOf(std::int64_t playerId) override {
        Lease c(*this);
        auto r = c->Run(kPlace, Params().Add(playerId));
        if (r.Rows() == 0) return std::nullopt;
        return RankEntry{r.Int(0, 2), r.Int(0, 1), r.Text(0, 0)};
    }

    std::int64_t RankedCount() override {
        Lease c(*this);
        auto r = c->Run(kRanked);
        return r.Rows() ? r.Int(0, 0) : 0;
    }

    // Empty means that nobody holds the token, and in that case no score is written.
    std::optional<ScoreUpdate> ReportScoreByToken(std::string_view tokenHash, int grade,
                                                  std::int64_t nowMs) override {
        Lease c(*this);
        auto r = c->Run(kReportByToken, Params().Add(tokenHash).Add(std::int64_t{grade}).Add(nowMs));
        if (r.Rows() == 0) return std::nullopt;
        return ScoreUpdate{r.Int(0, 0), r.Text(0, 1) == "t"};
    }

    Board Leaderboard(int count, std::string_view tokenHash) override {
        // The query stops at 100 rows whatever $1 says, so longer lists go to the base class. This
        // happens before a connection is borrowed: if the base borrowed one while this call held
        // the only one, it would wait forever.
        if (count > kBoardMost) return Store::Leaderboard(count, tokenHash);
        Lease c(*this);
        auto r = c->Run(kBoard, Params().Add(std::int64_t{count}).Add(tokenHash));
        Board board;
        for (int i = 0; i < r.Rows(); ++i) {
            // The first column tells the row kinds apart. A missing kind 2 row leaves board.own as
            // Board initialises it.
            switch (r.Int(i, 0)) {
                case 0:
                    // An empty token means the caller gave no key, so it is not reported as known
                    // whatever the query counted.
                    board.keyKnown = !tokenHash.empty() && r.Int(i, 1) > 0;
                    board.ranked = r.Int(i, 2);
                    break;
                case 1: board.top.push_back({r.Int(i, 1), r.Int(i, 2), r.Text(i, 3)}); break;
                case 2: board.own = RankEntry{r.Int(i, 1), r.Int(i, 2), r.Text(i, 3)}; break;
            }
        }
        return board;
    }

    std::vector<AchievementProgress> Achievements(std::int64_t playerId) override {
        Lease c(*this);
        auto r = c->Run(kAchievements, Params().Add(playerId));
        std::vector<AchievementProgress> out;
        for (int i = 0; i < r.Rows(); ++i) out.push_back({r.Text(i, 0), r.Real(i, 1)});
        return out;
    }

    double RaiseAchievement(std::int64_t playerId, std::string_view id, double percent) override {
        Lease c(*this);
        auto r = c->Run(kRaiseAchievement, Params().Add(playerId).Add(id).Add(percent));
        if (r.Rows() == 0) throw StoreError("postgresql: the achievement was not stored");
        return r.Real(0, 0);
    }

    CloudCopy LoadCloud(std::int64_t playerId) override {
        Lease c(*this);
        auto r = c->Run(kLoadCloud, Params().Add(playerId));
        CloudCopy copy;
        // A player without a saved copy gets the default CloudCopy, not an error.
        if (r.Rows() == 0) return copy;
        copy.revision = r.Int(0, 0);
        copy.savedAt = r.Int(0, 1);
        copy.forms = nlohmann::json::parse(r.Text(0, 2)).get<std::map<std::string, std::string>>();
        return copy;
    }

    // Stores only if base is still the current revision; 0 stands for no copy yet. With revision 7
    // stored, a save on base 7 returns {true, 8}. A second save on base 7 then matches no row and
    // returns {false, 8}, leaving the first one's data in place.
    CloudResult SaveCloud(std::int64_t playerId, std::int64_t base,
                          const std::map<std::string, std::string>& forms, std::int64_t nowMs) override {
        // Serialised before borrowing, so the connection is not held meanwhile and a failure here
        // leaves the database untouched.
        std::string text = nlohmann::json(forms).dump();
        Lease c(*this);
        // Each statement is atomic on its own: no transaction is needed around one of them.
        if (base == 0) {
            auto r = c->Run(kFirstCloud, Params().Add(playerId).Add(nowMs).Add(std::string_view(text)));
            if (r.Rows() == 1) return {true, 1};
        } else {
            auto r = c->Run(kReplaceCloud,
                            Params().Add(playerId).Add(base).Add(nowMs).Add(std::string_view(text)));
            if (r.Rows() == 1) return {true, r.Int(0, 0)};
        }
        // Reached only when nothing was written. This is a separate statement, so it may already
        // see a revision newer than the one that caused the refusal; 0 means there is no copy at
        // all.
        auto now = c->Run(kCloudRevision, Params().Add(playerId));
        return {false, now.Rows() ? now.Int(0, 0) : 0};
    }

private:
    // A connection borrowed for one call; the pool opens connections up to its size on demand
    // and otherwise waits for one to come back.
    class Lease {
    public:
        explicit Lease(PgStore& s) : m_s(s) {
            std::unique_lock lock(s.m_mutex);
            // Waits without a time limit until a connection is idle or the pool may still grow.
            s.m_returned.wait(lock, [&] { return !s.m_idle.empty() || s.m_open < s.m_size; });
            if (!s.m_idle.empty()) {
                m_c = std::move(s.m_idle.back());
                s.m_idle.pop_back();
            } else {
                // The slot is claimed before the mutex is released. With 3 of 4 open, two threads
                // arriving together thus cannot both open a fourth. Connecting is slow, so it
                // happens unlocked and others can go on borrowing and returning.
                ++s.m_open;
                lock.unlock();
                try {
                    m_c = std::make_unique<Connection>(s.m_url, true);
                } catch (...) {
                    lock.lock();
                    // Gives the slot back and wakes one waiter, who may now try to open a
                    // connection in its place.
                    --s.m_open;
                    s.m_returned.notify_one();
                    throw;
                }
                return;
            }
            lock.unlock();
            try {
                m_c->EnsureOpen();
            } catch (...) {
                // A destructor does not run for an object whose constructor throws, so the slot
                // has to be released by hand.
                Drop();
                throw;
            }
        }
        // Returns the connection even after a failed statement; if it broke, EnsureOpen() repairs
        // it for the next borrower.
        ~Lease() {
            if (!m_c) return;
            std::lock_guard lock(m_s.m_mutex);
            m_s.m_idle.push_back(std::move(m_c));
            m_s.m_returned.notify_one();
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection* operator->() { return m_c.get(); }
        Connection& operator*() { return *m_c; }

    private:
        // The connection is closed before the mutex is taken, so other threads do not wait for it.
        // The count drops with no idle entry added, which lets a waiter open a fresh one.
        void Drop() {
            m_c.reset();
            std::lock_guard lock(m_s.m_mutex);
            --m_s.m_open;
            m_s.m_returned.notify_one();
        }
        PgStore& m_s;
        std::unique_ptr<Connection> m_c;
    };

    std::string m_url;
    // Guards m_idle and m_open. m_size and m_url do not change after construction and are read
    // without regard to it.
    std::mutex m_mutex;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<Connection>> m_idle;
    // Counts connections that are idle, lent out or still being opened; it stays at or below
    // m_size.
    int m_open = 0;
    int m_size = 1;
};

}  // namespace

std::unique_ptr<Store> OpenPgStore(const std::string& url, int connections) {
    return std::make_unique<PgStore>(url, connections);
}

}  // namespace anvil::server
