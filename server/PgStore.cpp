// PgStore: the PostgreSQL store; see PgStore.h.
#include "PgStore.h"
#include "GroupCommit.h"
#include "PlaceCounts.h"

#include <libpq-fe.h>
#include <poll.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace anvil::server {

namespace {

// The same tables and numbered steps as SqliteStore.cpp (kMigrations[i] makes version i + 1);
// reach_seq is a sequence here. Version 1 is the schema from before versions were kept.
constexpr const char* kSchemaV1 = R"sql(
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
// The counts that give a place in bounded work (see PlaceCounts.h), kept by report_score.
constexpr const char* kSchemaV2 = R"sql(
CREATE TABLE IF NOT EXISTS grade_groups(
  grp INTEGER PRIMARY KEY,
  players BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS tie_counts(
  grade INTEGER NOT NULL,
  level INTEGER NOT NULL,
  bucket BIGINT NOT NULL,
  players BIGINT NOT NULL,
  PRIMARY KEY(grade, level, bucket));
-- As before, and every count row moves with the player: the higher grade's rows first in each
-- table, the tables always in this order, so two raises never wait on each other in a circle.
CREATE OR REPLACE FUNCTION report_score(player BIGINT, reported INTEGER, now_ms BIGINT,
                                        OUT best INTEGER, OUT raised BOOLEAN)
LANGUAGE plpgsql AS $fn$
DECLARE
  old INTEGER;
  old_seq BIGINT;
  seq BIGINT;
BEGIN
  SELECT s.grade, s.reach_seq INTO old, old_seq FROM scores s WHERE s.player_id = player FOR UPDATE;
  IF NOT FOUND THEN
    seq := nextval('reach_seq');
    INSERT INTO scores(player_id, grade, reach_seq, reached_at)
      VALUES(player, reported, seq, now_ms) ON CONFLICT(player_id) DO NOTHING;
    IF FOUND THEN
      INSERT INTO grade_counts(grade, players) VALUES(reported, 1)
        ON CONFLICT(grade) DO UPDATE SET players = grade_counts.players + 1;
      INSERT INTO grade_groups(grp, players) VALUES(reported >> 6, 1)
        ON CONFLICT(grp) DO UPDATE SET players = grade_groups.players + 1;
      INSERT INTO tie_counts(grade, level, bucket, players)
        VALUES(reported, 1, seq >> 7, 1), (reported, 2, seq >> 14, 1), (reported, 3, seq >> 21, 1),
              (reported, 4, seq >> 28, 1)
        ON CONFLICT(grade, level, bucket) DO UPDATE SET players = tie_counts.players + EXCLUDED.players;
      best := reported;
      raised := true;
      RETURN;
    END IF;
    SELECT s.grade, s.reach_seq INTO old, old_seq FROM scores s WHERE s.player_id = player FOR UPDATE;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'the score row vanished';
    END IF;
  END IF;
  IF old >= reported THEN
    best := old;
    raised := false;
    RETURN;
  END IF;
  seq := nextval('reach_seq');
  UPDATE scores SET grade = reported, reach_seq = seq, reached_at = now_ms WHERE player_id = player;
  INSERT INTO grade_counts(grade, players) VALUES(reported, 1), (old, -1)
    ON CONFLICT(grade) DO UPDATE SET players = grade_counts.players + EXCLUDED.players;
  IF reported >> 6 <> old >> 6 THEN
    INSERT INTO grade_groups(grp, players) VALUES(reported >> 6, 1), (old >> 6, -1)
      ON CONFLICT(grp) DO UPDATE SET players = grade_groups.players + EXCLUDED.players;
  END IF;
  INSERT INTO tie_counts(grade, level, bucket, players)
    VALUES(reported, 1, seq >> 7, 1), (reported, 2, seq >> 14, 1), (reported, 3, seq >> 21, 1),
          (reported, 4, seq >> 28, 1), (old, 1, old_seq >> 7, -1), (old, 2, old_seq >> 14, -1),
          (old, 3, old_seq >> 21, -1), (old, 4, old_seq >> 28, -1)
    ON CONFLICT(grade, level, bucket) DO UPDATE SET players = tie_counts.players + EXCLUDED.players;
  best := reported;
  raised := true;
END
$fn$;
-- Reports by user key queued together, in one call (one transaction, one commit): the score rows
-- are locked in player order, then each count row moves once for the whole batch, in key order
-- (the higher grade first, as above), so batches running side by side never wait on each other
-- in a circle. A row for each report whose key is held, by its place in the arrays.
CREATE OR REPLACE FUNCTION report_scores(tokens TEXT[], reported INTEGER[], now_ms BIGINT)
  RETURNS TABLE(at BIGINT, best INTEGER, raised BOOLEAN)
LANGUAGE plpgsql AS $fn$
#variable_conflict use_column
DECLARE
  r RECORD;
  old INTEGER;
  old_seq BIGINT;
  seq BIGINT;
  inserted BOOLEAN;
  moved_grade INTEGER[] := '{}';
  moved_seq BIGINT[] := '{}';
  moved_by INTEGER[] := '{}';
BEGIN
  FOR r IN SELECT u.n AS n, p.id AS player, u.g AS g
           FROM unnest(tokens, reported) WITH ORDINALITY AS u(t, g, n)
           JOIN players p ON p.token_hash = u.t ORDER BY p.id, u.n LOOP
    inserted := false;
    SELECT s.grade, s.reach_seq INTO old, old_seq FROM scores s WHERE s.player_id = r.player FOR UPDATE;
    IF NOT FOUND THEN
      seq := nextval('reach_seq');
      INSERT INTO scores(player_id, grade, reach_seq, reached_at) VALUES(r.player, r.g, seq, now_ms)
        ON CONFLICT(player_id) DO NOTHING;
      IF FOUND THEN
        inserted := true;
      ELSE
        SELECT s.grade, s.reach_seq INTO old, old_seq FROM scores s WHERE s.player_id = r.player FOR UPDATE;
        IF NOT FOUND THEN
          RAISE EXCEPTION 'the score row vanished';
        END IF;
      END IF;
    END IF;
    at := r.n;
    IF inserted THEN
      moved_grade := moved_grade || r.g;
      moved_seq := moved_seq || seq;
      moved_by := moved_by || 1;
      best := r.g;
      raised := true;
    ELSIF old >= r.g THEN
      best := old;
      raised := false;
    ELSE
      seq := nextval('reach_seq');
      UPDATE scores SET grade = r.g, reach_seq = seq, reached_at = now_ms WHERE player_id = r.player;
      moved_grade := moved_grade || r.g || old;
      moved_seq := moved_seq || seq || old_seq;
      moved_by := moved_by || 1 || -1;
      best := r.g;
      raised := true;
    END IF;
    RETURN NEXT;
  END LOOP;
  IF cardinality(moved_grade) = 0 THEN
    RETURN;
  END IF;
  INSERT INTO grade_counts(grade, players)
    SELECT d.g, SUM(d.n) FROM unnest(moved_grade, moved_by) AS d(g, n)
    GROUP BY d.g HAVING SUM(d.n) <> 0 ORDER BY d.g DESC
    ON CONFLICT(grade) DO UPDATE SET players = grade_counts.players + EXCLUDED.players;
  INSERT INTO grade_groups(grp, players)
    SELECT d.g >> 6, SUM(d.n) FROM unnest(moved_grade, moved_by) AS d(g, n)
    GROUP BY d.g >> 6 HAVING SUM(d.n) <> 0 ORDER BY 1 DESC
    ON CONFLICT(grp) DO UPDATE SET players = grade_groups.players + EXCLUDED.players;
  INSERT INTO tie_counts(grade, level, bucket, players)
    SELECT d.g, l.l, d.s >> (7 * l.l), SUM(d.n) FROM unnest(moved_grade, moved_seq, moved_by) AS d(g, s, n)
    CROSS JOIN generate_series(1, 4) AS l(l)
    GROUP BY d.g, l.l, d.s >> (7 * l.l) HAVING SUM(d.n) <> 0 ORDER BY 1 DESC, 2, 3
    ON CONFLICT(grade, level, bucket) DO UPDATE SET players = tie_counts.players + EXCLUDED.players;
END
$fn$;
)sql";
// Transfer codes and the claims' tries (as in SqliteStore.cpp), a claim's tries counted in one
// call and a claim in one call, each one transaction.
constexpr const char* kSchemaV3 = R"sql(
CREATE TABLE IF NOT EXISTS transfer_codes(
  player_id BIGINT PRIMARY KEY REFERENCES players(id),
  code_hash TEXT NOT NULL UNIQUE,
  expires_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS transfer_tries(
  id BIGSERIAL PRIMARY KEY,
  who TEXT NOT NULL,
  at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS transfer_tries_by_who ON transfer_tries(who, at);
CREATE INDEX IF NOT EXISTS transfer_tries_by_age ON transfer_tries(at);
-- Counts a try for each key unless one has `most` tries within the window already (then one row,
-- the wait, and nothing counted). Each key is locked first, in order, so tries made at once are
-- judged one after the other; each statement then sees the tries committed before it.
CREATE OR REPLACE FUNCTION count_transfer_try(whos TEXT[], now_ms BIGINT, most INTEGER, window_ms BIGINT)
  RETURNS TABLE(wait_ms BIGINT, try_id BIGINT)
LANGUAGE plpgsql AS $fn$
#variable_conflict use_column
DECLARE
  w TEXT;
  limiting BIGINT;
  longest BIGINT := 0;
BEGIN
  FOR w IN SELECT DISTINCT k FROM unnest(whos) AS k ORDER BY 1 LOOP
    PERFORM pg_advisory_xact_lock(7306152, hashtext(w));
  END LOOP;
  DELETE FROM transfer_tries WHERE at <= now_ms - window_ms;
  FOR w IN SELECT DISTINCT k FROM unnest(whos) AS k LOOP
    SELECT t.at INTO limiting FROM transfer_tries t WHERE t.who = w AND t.at > now_ms - window_ms
      ORDER BY t.at DESC OFFSET most - 1 LIMIT 1;
    IF FOUND THEN
      longest := GREATEST(longest, limiting + window_ms - now_ms);
    END IF;
  END LOOP;
  IF longest > 0 THEN
    wait_ms := longest;
    try_id := NULL;
    RETURN NEXT;
    RETURN;
  END IF;
  RETURN QUERY INSERT INTO transfer_tries(who, at) SELECT k, now_ms FROM unnest(whos) AS k
    RETURNING 0::BIGINT, id;
END
$fn$;
-- A claim: outcome 0 claimed, 1 no live code of that hash, 2 the claiming user id is not held by
-- `holder` (0: nobody) any more. The code's row is locked first: a second claim of it waits, then
-- finds it gone. A holder other than the code's player is released: its user id and key become a
-- text no sign-in gives, and its code goes.
CREATE OR REPLACE FUNCTION claim_transfer(code TEXT, now_ms BIGINT, claimer TEXT, holder BIGINT,
                                          new_pass TEXT, new_token TEXT, tries BIGINT[])
  RETURNS TABLE(outcome INTEGER, player BIGINT, released BIGINT)
LANGUAGE plpgsql AS $fn$
#variable_conflict use_column
DECLARE
  moved BIGINT;
  held BIGINT;
BEGIN
  released := 0;
  SELECT c.player_id INTO moved FROM transfer_codes c WHERE c.code_hash = code AND c.expires_at > now_ms
    FOR UPDATE;
  IF NOT FOUND THEN
    outcome := 1;
    player := 0;
    RETURN NEXT;
    RETURN;
  END IF;
  player := moved;
  SELECT p.id INTO held FROM players p WHERE p.user_id = claimer FOR UPDATE;
  IF COALESCE(held, 0) <> holder THEN
    outcome := 2;
    RETURN NEXT;
    RETURN;
  END IF;
  BEGIN
    IF held IS NOT NULL AND held <> moved THEN
      UPDATE players SET user_id = 'released' || chr(9) || held, token_hash = 'released' || chr(9) || held
        WHERE id = held;
      DELETE FROM transfer_codes WHERE player_id = held;
      released := held;
    END IF;
    UPDATE players SET user_id = claimer, pass_hash = new_pass, token_hash = new_token WHERE id = moved;
  EXCEPTION WHEN unique_violation THEN
    -- The user id was registered since it was looked up.
    outcome := 2;
    released := 0;
    RETURN NEXT;
    RETURN;
  END;
  DELETE FROM transfer_codes WHERE player_id = moved;
  DELETE FROM transfer_tries WHERE id = ANY(tries);
  outcome := 0;
  RETURN NEXT;
END
$fn$;
)sql";
// One numbered step of the schema. Migrate() runs the text and, when recount is set,
// kRecountPlaces right after it in the same transaction.
struct Migration {
    const char* sql;
    bool recount;  // kRecountPlaces after it
};
// Version 2 adds count tables that start empty while scores may already hold rows, so it needs the
// recount. Append new steps at the end: a database's version number is the index of the next step
// to run.
constexpr Migration kMigrations[] = {{kSchemaV1, false}, {kSchemaV2, true}, {kSchemaV3, false}};
// Stops the build when a step is added without raising kPgSchemaVersion, or the other way round.
static_assert(std::size(kMigrations) == kPgSchemaVersion);

// A statement and the name it is prepared under; the name also appears in the error texts.
struct Sql {
    const char* name;
    const char* text;
};
// The place is one more than the number of players ahead: with two ahead it is 3. PlaceOf reads
// the columns in this order: nickname, grade, place.
const std::string kPlaceText = "SELECT p.nickname, s.grade, 1 + " + PlacesAheadSql("s.grade", "s.reach_seq") +
                               " FROM scores s JOIN players p ON p.id = s.player_id WHERE s.player_id = $1";
// The leaderboard reply from one snapshot: a row of kind 0 (1 when the key is held, and the
// number ranked), the top as kind 1, the holder's own place as kind 2. The top is cut at a fixed
// kBoardMost and then at $1: with a LIMIT of $1 the generic plan guesses a tenth of the table (a
// parallel scan of it), so every call would be planned anew.
constexpr int kBoardMost = 100;  // as the LIMIT in the text below
// The three kinds of row share four columns, so their meaning depends on the kind: in kind 0
// "place" is 0 or 1 for the key and "grade" is the number ranked. Sorting by kind and then place
// hands Leaderboard() the top already in order.
const std::string kBoardText =
    "WITH me AS (SELECT id, nickname FROM players WHERE token_hash = $2), "
    "mine AS (SELECT me.nickname, s.grade, s.reach_seq FROM me JOIN scores s ON s.player_id = me.id) "
    "SELECT 0 AS kind, (SELECT COUNT(*) FROM me) AS place, "
    "(SELECT COALESCE(SUM(players), 0) FROM grade_groups) AS grade, NULL AS nickname "
    "UNION ALL "
    "SELECT 1, t.place, t.grade, p.nickname FROM (SELECT player_id, grade, "
    "row_number() OVER (ORDER BY grade DESC, reach_seq) AS place FROM scores "
    "ORDER BY grade DESC, reach_seq LIMIT 100) t JOIN players p ON p.id = t.player_id WHERE t.place <= $1 "
    "UNION ALL "
    "SELECT 2, 1 + " +
    PlacesAheadSql("mine.grade", "mine.reach_seq") +
    ", mine.grade, mine.nickname FROM mine "
    "ORDER BY kind, place";

// Prepared on every connection when it opens.
constexpr Sql kFindAccount{"find_account", "SELECT id, pass_hash FROM players WHERE user_id = $1"};
// A user id that is taken inserts nothing and returns no row, which Register() turns into an empty
// result. The conflict clause covers only user_id: a clash on token_hash is still an error.
constexpr Sql kRegister{"register",
                        "INSERT INTO players(user_id, pass_hash, nickname, token_hash, created_at) "
                        "VALUES($1, $2, $3, $4, $5) ON CONFLICT(user_id) DO NOTHING RETURNING id"};
// The new key hash replaces the old one, so a key given out earlier is no longer found by
// kByToken. The password hash changes only when a new one is passed.
constexpr Sql kSignIn{"sign_in",
                      "UPDATE players SET token_hash = $2, nickname = $3, "
                      "pass_hash = CASE WHEN $4 = '' THEN pass_hash ELSE $4 END WHERE id = $1"};
constexpr Sql kByToken{"by_token", "SELECT id FROM players WHERE token_hash = $1"};
constexpr Sql kReport{"report", "SELECT best, raised FROM report_score($1, $2, $3)"};
// Reports by user key queued together, in one call (see report_scores).
constexpr Sql kReportBatch{"report_batch",
                           "SELECT at, best, raised FROM report_scores($1::text[], $2::integer[], $3)"};
// Equal grades are ordered by reach_seq, so whoever reached the grade first stands higher.
constexpr Sql kTop{"top",
                   "SELECT p.nickname, s.grade FROM scores s JOIN players p ON p.id = s.player_id "
                   "ORDER BY s.grade DESC, s.reach_seq LIMIT $1"};
// Keeps a pointer into kPlaceText, so that string must be defined above this line: globals of one
// file are initialised from top to bottom. The same holds for kBoard and kBoardText.
const Sql kPlace{"place", kPlaceText.c_str()};
// Adds up the group counts instead of counting the score rows; with no group at all the sum is
// null, which becomes 0.
constexpr Sql kRanked{"ranked", "SELECT COALESCE(SUM(players), 0) FROM grade_groups"};
const Sql kBoard{"board", kBoardText.c_str()};
constexpr Sql kAchievements{"achievements",
                            "SELECT id, percent FROM achievements WHERE player_id = $1 ORDER BY id"};
// Returns the percent now stored, not the one sent: with 60 stored, a report of 40 leaves 60 and
// returns 60.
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
// The first copy is revision 1. When a copy exists already nothing is written and no row comes
// back, which SaveCloud() takes as a conflict.
constexpr Sql kFirstCloud{"first_cloud",
                          "INSERT INTO cloud(player_id, revision, saved_at, forms) VALUES($1, 1, $2, $3) "
                          "ON CONFLICT(player_id) DO NOTHING RETURNING revision"};
constexpr Sql kCloudRevision{"cloud_revision", "SELECT revision FROM cloud WHERE player_id = $1"};
// A player has one row, so a new code overwrites the last one, and the earlier code stops working
// even if it had time left.
constexpr Sql kIssueTransfer{
    "issue_transfer",
    "INSERT INTO transfer_codes(player_id, code_hash, expires_at) VALUES($1, $2, $3) "
    "ON CONFLICT(player_id) DO UPDATE SET code_hash = EXCLUDED.code_hash, expires_at = EXCLUDED.expires_at"};
// A code is dead from the very millisecond of expires_at, the same test that claim_transfer makes.
// This only looks; the claim checks again under a lock.
constexpr Sql kLiveTransfer{"live_transfer",
                            "SELECT 1 FROM transfer_codes WHERE code_hash = $1 AND expires_at > $2"};
// Gives either one row with a wait above 0 and no id, or one row with wait 0 and an id for each
// try counted.
constexpr Sql kCountTry{"count_try",
                        "SELECT wait_ms, try_id FROM count_transfer_try($1::text[], $2, $3, $4)"};
constexpr Sql kForgetTry{"forget_try", "DELETE FROM transfer_tries WHERE id = ANY($1::bigint[])"};
constexpr Sql kClaim{
    "claim", "SELECT outcome, player, released FROM claim_transfer($1, $2, $3, $4, $5, $6, $7::bigint[])"};
// PrepareAll() walks this list. A statement left out of it compiles, but fails at its first Run(),
// because the server does not know its name.
const std::array kPrepared = {
    kFindAccount, kRegister,     kSignIn,     kByToken,       kReport,        kReportBatch,
    kTop,         kPlace,        kRanked,     kBoard,         kAchievements,  kRaiseAchievement,
    kLoadCloud,   kReplaceCloud, kFirstCloud, kCloudRevision, kIssueTransfer, kLiveTransfer,
    kCountTry,    kForgetTry,    kClaim};

// One query result.
class Result {
public:
    // Takes ownership of the result, which the destructor frees.
    explicit Result(PGresult* r) : m_r(r) {}
    ~Result() { PQclear(m_r); }
    // Leaves the source null, and PQclear ignores null, so the result is freed once.
    Result(Result&& o) noexcept : m_r(o.m_r) { o.m_r = nullptr; }
    // Swaps, so the result held before is freed when the source is destroyed.
    Result& operator=(Result&& o) noexcept {
        std::swap(m_r, o.m_r);
        return *this;
    }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    // For looking only: the result still belongs to this object.
    PGresult* Raw() const { return m_r; }
    int Rows() const { return PQntuples(m_r); }
    bool Null(int row, int column) const { return PQgetisnull(m_r, row, column) != 0; }
    std::string Text(int row, int column) const {
        return std::string(PQgetvalue(m_r, row, column),
                           static_cast<std::size_t>(PQgetlength(m_r, row, column)));
    }
    // A value that does not start with a number reads as 0, and so does a null, whose text is
    // empty. Use Null() where the two must be told apart.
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
    // Copies the text, so the caller's view need not outlive the call.
    Params& Add(std::string_view text) {
        m_values.emplace_back(text);
        return *this;
    }
    Params& Add(std::int64_t value) {
        m_values.push_back(std::to_string(value));
        return *this;
    }
    // 17 significant digits are enough to read back exactly the same double.
    Params& Add(double value) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", value);
        m_values.emplace_back(buf);
        return *this;
    }
    // The pointers lead into m_values: they hold until the next Add() or the end of this object.
    // Run() uses them up while its caller's Params is still alive.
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

using Clock = std::chrono::steady_clock;
// Long enough to recount the scores of millions of players.
constexpr auto kUpgradeDeadline = std::chrono::minutes(30);

// A failure worth trying again: a deadlock between two batches of reports, or a serialization
// failure. Nothing of the failed statement was written.
class RetryableError : public StoreError {
public:
    using StoreError::StoreError;
};

// libpq ends its messages with a newline; without it an error fits on one line of the log.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// One connection, spoken to without blocking: every wait on the database is bounded by the
// caller's deadline, after which the connection is dropped (a frozen database answers neither the
// query nor a cancel request) and the call fails with StoreError.
class Connection {
public:
    // Statements are prepared only once the schema exists: PostgreSQL checks them against it.
    Connection(const std::string& url, bool prepare, Clock::time_point deadline)
        : m_url(url), m_prepare(prepare) {
        Open(deadline);
    }
    ~Connection() { PQfinish(m_pg); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A connection that broke (the database restarted, or did not answer in time) is opened
    // again before use.
    void EnsureOpen(Clock::time_point deadline) {
        // PQstatus reads libpq's own state without a trip to the server. m_pg is null after
        // Drop(); an error of the statement alone leaves the connection open, and it is used again
        // as it is.
        if (m_pg && PQstatus(m_pg) == CONNECTION_OK) return;
        PQfinish(m_pg);
        m_pg = nullptr;
        Open(deadline);
    }

    // `what` names the statement in an error (the text itself when short). A text of several
    // statements runs as one transaction.
    Result Exec(const char* sql, Clock::time_point deadline, const char* what = nullptr) {
        what = what ? what : sql;
        // The simple query protocol is what allows several statements in one text; prepared
        // statements hold one each.
        if (!PQsendQuery(m_pg, sql)) Fail(what);
        return Await(deadline, what);
    }

    void PrepareAll(Clock::time_point deadline) {
        // Prepared statements live in the server's session, so each new connection needs all of
        // them again, and they are prepared one at a time.
        for (const Sql& sql : kPrepared) {
            // No parameter types are given, so the server works them out from the statement; that
            // is why the array parameters carry casts such as $1::text[].
            if (!PQsendPrepare(m_pg, sql.name, sql.text, 0, nullptr)) Fail(sql.name);
            Await(deadline, sql.name);
        }
        // The store's first connection is opened without statements, as the schema may not exist
        // yet. From here on Open() prepares them itself whenever this connection is opened again.
        m_prepare = true;
    }

    Result Run(const Sql& sql, const Params& params, Clock::time_point deadline) {
        auto values = params.Pointers();
        auto lengths = params.Lengths();
        // The null formats send every parameter as text, and the final 0 asks for text results.
        // Result's parsing and the tests for "t" as true depend on that.
        if (!PQsendQueryPrepared(m_pg, sql.name, params.Count(), values.data(), lengths.data(), nullptr, 0))
            Fail(sql.name);
        return Await(deadline, sql.name);
    }

private:
    void Open(Clock::time_point deadline) {
        // Ours first: the URL's own settings win. Keepalives find a peer that vanished from an
        // idle connection, the user timeout one that stopped acknowledging what is sent.
        const char* keys[] = {
            "connect_timeout",  "keepalives",       "keepalives_idle", "keepalives_interval",
            "keepalives_count", "tcp_user_timeout", "dbname",          nullptr};
        std::string timeout = std::to_string(
            std::max<long long>(2, std::chrono::duration_cast<std::chrono::seconds>(kStoreDeadline).count()));
        // libpq reads tcp_user_timeout in milliseconds, and PostgreSQL reads the bare numbers in
        // the settings below the same way, so kStoreDeadline must count milliseconds.
        std::string userTimeout = std::to_string(kStoreDeadline.count());
        const char* values[] = {timeout.c_str(),     "1",           "10",   "5", "3",
                                userTimeout.c_str(), m_url.c_str(), nullptr};
        // The final 1 lets libpq expand the URL given as dbname into its separate settings.
        m_pg = PQconnectStartParams(keys, values, 1);
        if (!m_pg) throw StoreError("postgresql: cannot connect: out of memory");
        // libpq asks for this start: before the first PQconnectPoll, act as if it had just asked
        // to write.
        auto state = PGRES_POLLING_WRITING;
        while (state != PGRES_POLLING_OK) {
            if (state == PGRES_POLLING_FAILED || PQstatus(m_pg) == CONNECTION_BAD) {
                // The message belongs to the connection, so it is copied before Drop() frees it.
                std::string error = Trimmed(PQerrorMessage(m_pg));
                Drop();
                throw StoreError("postgresql: cannot connect: " + error);
            }
            // Wait() asks for the socket anew each time, which matters here because libpq may
            // change sockets while it connects, for example when it moves on to another host.
            if (!Wait(state == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline)) {
                Drop();
                throw StoreError("postgresql: cannot connect: no answer in time");
            }
            state = PQconnectPoll(m_pg);
        }
        // From here on a send only queues what the socket will not take, and Await() flushes the
        // rest under the deadline.
        if (PQsetnonblocking(m_pg, 1) != 0) {
            Drop();
            throw StoreError("postgresql: cannot use the connection without blocking");
        }
        // Notices ("relation already exists, skipping") are no news to the operator.
        PQsetNoticeProcessor(
            m_pg, [](void*, const char*) {}, nullptr);
        // The database gives up on its own side too, so a stuck statement frees its locks.
        std::string settings =
            "SET client_min_messages = warning; SET statement_timeout = " +
            std::to_string(kStoreDeadline.count()) +
            "; SET idle_in_transaction_session_timeout = " + std::to_string(2 * kStoreDeadline.count());
        // Session settings end with the connection, so they are sent on every open, and before any
        // prepared statement can run.
        Exec(settings.c_str(), deadline, "the session settings");
        if (m_prepare) PrepareAll(deadline);
    }

    // Until the socket is ready for `events`; false at the deadline.
    bool Wait(short events, Clock::time_point deadline) {
        // The time left is worked out anew on every round, so a signal that interrupts poll does
        // not lengthen the wait. With 2.5 s left and a silent socket it polls for 1000, 1000 and
        // then about 500 ms.
        for (;;) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // Less than a whole millisecond left counts as none.
            if (left <= 0) return false;
            pollfd p{PQsocket(m_pg), events, 0};
            int n = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
            // An error or hang-up on the socket also ends the wait; the libpq call that follows
            // reports it.
            if (n > 0) return true;
            if (n < 0 && errno != EINTR) return false;
        }
    }

    // Sends what is queued and collects the results; the last one, or the first error.
    Result Await(Clock::time_point deadline, const char* what) {
        // Sends the whole query first. It waits for input as well as output, because a server that
        // is itself blocked on sending may not read until its data has been taken.
        for (;;) {
            int flushed = PQflush(m_pg);
            if (flushed == 0) break;
            if (flushed < 0 || !Wait(POLLIN | POLLOUT, deadline)) TimedOut(flushed < 0, what);
            if (!PQconsumeInput(m_pg)) Fail(what);
        }
        std::optional<Result> last;
        std::optional<Result> error;
        // Reads until PQgetResult gives null. libpq takes no new query before that, so the loop
        // goes on after an error too, and the connection can then be used again.
        for (;;) {
            while (PQisBusy(m_pg)) {
                if (!Wait(POLLIN, deadline)) TimedOut(false, what);
                if (!PQconsumeInput(m_pg)) Fail(what);
            }
            PGresult* r = PQgetResult(m_pg);
            if (!r) break;
            auto status = PQresultStatus(r);
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
                // Keeps the first error, the one that explains the failure, and frees any later
                // one.
                if (!error)
                    error.emplace(r);
                else
                    PQclear(r);
            } else {
                // Replaces and frees the result before it: a text of several statements returns
                // only its last result.
                last.emplace(r);
            }
        }
        if (error) {
            PGresult* r = error->Raw();
            std::string text = Trimmed(PQresultErrorMessage(r));
            // Points into the result held by error, so it is read before that goes out of scope;
            // it may be null when the error has no code.
            const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            std::string message = std::string("postgresql: ") + what + ": " + text;
            // These two codes are a deadlock and a serialization failure. Callers that can repeat
            // the call catch RetryableError; for the others it is a StoreError like the rest.
            if (state && (std::string_view(state) == "40P01" || std::string_view(state) == "40001"))
                throw RetryableError(message);
            throw StoreError(message);
        }
        if (!last) throw StoreError(std::string("postgresql: ") + what + ": no result");
        return std::move(*last);
    }

    // Drops the connection even when only the time ran out: a late answer to this statement would
    // otherwise still be on its way when the next one is sent.
    [[noreturn]] void TimedOut(bool broken, const char* what) {
        std::string error = broken ? Trimmed(PQerrorMessage(m_pg)) : "no answer in time";
        Drop();
        throw StoreError(std::string("postgresql: ") + what + ": " + error);
    }
    [[noreturn]] void Fail(const char* what) {
        std::string error = Trimmed(PQerrorMessage(m_pg));
        Drop();
        throw StoreError(std::string("postgresql: ") + what + ": " + error);
    }
    // Sets the pointer to null, which EnsureOpen() reads as the sign to connect again.
    void Drop() {
        PQfinish(m_pg);
        m_pg = nullptr;
    }

    std::string m_url;
    bool m_prepare;
    PGconn* m_pg = nullptr;
};

// One queued report by user key. It owns its text, because it waits in the queue after the
// caller's view may be gone.
struct TokenReport {
    std::string tokenHash;
    int grade;
    std::int64_t nowMs;
};

// The store can be called from many threads. Each call borrows a connection through a Lease, and
// the connections are kept between calls in m_idle. Reports by user key take another way: they
// queue in m_reports, which passes them in batches to ReportAll() to be written with one commit.
class PgStore final : public Store {
public:
    PgStore(const std::string& url, int connections)
        : m_url(url),
          m_reports([this](const std::vector<TokenReport>& batch,
                           Clock::time_point deadline) { return ReportAll(batch, deadline); },
                    ReportRunners(connections)) {
        auto deadline = Clock::now() + kStoreDeadline;
        // Opened without prepared statements, since on an empty database their tables do not exist
        // until Migrate() has run.
        auto first = std::make_unique<Connection>(url, false, deadline);
        Migrate(*first, Clock::now() + kUpgradeDeadline);
        // A fresh deadline, as an upgrade may have used up far more than the one set before it.
        deadline = Clock::now() + kStoreDeadline;
        first->PrepareAll(deadline);
        // Asks for the two settings that decide whether a committed write survives a crash. Only
        // the exact value "off" gives a warning.
        for (const char* setting : {"synchronous_commit", "fsync"}) {
            auto r = first->Exec((std::string("SHOW ") + setting).c_str(), deadline);
            if (r.Rows() == 1 && r.Text(0, 0) == "off")
                m_warnings.push_back(std::string("postgresql: ") + setting +
                                     " is off: a crash or an immediate stop of the database loses "
                                     "acknowledged writes; set it to on");
        }
        // The connection used for the upgrade becomes the pool's first one, hence the count of 1
        // below. No lock is needed, as no store call is made before the constructor returns.
        m_idle.push_back(std::move(first));
        m_size = std::max(1, connections);
        m_open = 1;
    }

    std::string_view Kind() const override { return "postgresql"; }

    // Batches of reports side by side: a quarter of the connections (each batch holds one while it
    // runs), so that the other requests find theirs.
    static int ReportRunners(int connections) { return std::max(1, connections / 4); }

    void Ping() override {
        // One deadline covers both the wait for a connection and the query, so a ping also fails
        // when every connection stays lent out.
        auto deadline = Clock::now() + kPingDeadline;
        Lease c(*this, deadline);
        c->Exec("SELECT 1", deadline);
    }

    // Filled in the constructor and not changed afterwards, so it is read without the lock.
    std::vector<std::string> Warnings() override { return m_warnings; }

    std::optional<Account> FindAccount(std::string_view userId) override {
        Lease c(*this);
        auto r = c.Run(kFindAccount, Params().Add(userId));
        if (r.Rows() == 0) return std::nullopt;
        return Account{r.Int(0, 0), r.Text(0, 1)};
    }

    std::optional<std::int64_t> Register(std::string_view userId, std::string_view passHash,
                                         std::string_view nickname, std::string_view tokenHash,
                                         std::int64_t nowMs) override {
        Lease c(*this);
        auto r = c.Run(kRegister, Params().Add(userId).Add(passHash).Add(nickname).Add(tokenHash).Add(nowMs));
        // The user id is taken. The unique column decides between two registrations made at once,
        // so no check beforehand is needed.
        if (r.Rows() == 0) return std::nullopt;
        return r.Int(0, 0);
    }

    void SignIn(std::int64_t playerId, std::string_view tokenHash, std::string_view nickname,
                std::string_view newPassHash) override {
        Lease c(*this);
        c.Run(kSignIn, Params().Add(playerId).Add(tokenHash).Add(nickname).Add(newPassHash));
    }

    std::optional<std::int64_t> PlayerByToken(std::string_view tokenHash) override {
        Lease c(*this);
        auto r = c.Run(kByToken, Params().Add(tokenHash));
        if (r.Rows() == 0) return std::nullopt;
        return r.Int(0, 0);
    }

    ScoreUpdate ReportScore(std::int64_t playerId, int grade, std::int64_t nowMs) override {
        Lease c(*this);
        auto r = c.Run(kReport, Params().Add(playerId).Add(std::int64_t{grade}).Add(nowMs));
        // report_score returns one row whether or not the grade rose, so no row at all is an
        // error.
        if (r.Rows() == 0) throw StoreError("postgresql: the score was not stored");
        // PostgreSQL writes true as "t" in its text form.
        return {r.Int(0, 0), r.Text(0, 1) == "t"};
    }

    std::vector<RankEntry> Top(int count) override {
        Lease c(*this);
        auto r = c.Run(kTop, Params().Add(std::int64_t{count}));
        std::vector<RankEntry> out;
        out.reserve(static_cast<size_t>(r.Rows()));
        // The place comes from the row's position, so equal grades still get places of their own:
        // grades 50, 50, 40 become 1, 2, 3.
        for (int i = 0; i < r.Rows(); ++i) out.push_back({i + 1, r.Int(i, 1), r.Text(i, 0)});
        return out;
    }

    std::optional<RankEntry> PlaceOf(std::int64_t playerId) override {
        Lease c(*this);
        auto r = c.Run(kPlace, Params().Add(playerId));
        // A player without a score has no place.
        if (r.Rows() == 0) return std::nullopt;
        return RankEntry{r.Int(0, 2), r.Int(0, 1), r.Text(0, 0)};
    }

    std::int64_t RankedCount() override {
        Lease c(*this);
        auto r = c.Run(kRanked, Params());
        return r.Rows() ? r.Int(0, 0) : 0;
    }

    std::optional<ScoreUpdate> ReportScoreByToken(std::string_view tokenHash, int grade,
                                                  std::int64_t nowMs) override {
        // Blocks until the batch with this report is done. The deadline starts at submission, so
        // time spent in the queue counts. The result is empty when no player holds the key.
        return m_reports.Submit({std::string(tokenHash), grade, nowMs}, Clock::now() + kStoreDeadline);
    }

    void ReportScoreByToken(std::string_view tokenHash, int grade, std::int64_t nowMs,
                            ReportDone done) override {
        m_reports.SubmitAsync({std::string(tokenHash), grade, nowMs}, Clock::now() + kStoreDeadline,
                              std::move(done));
    }
    bool QueuesReports() const override { return true; }

    Board Leaderboard(int count, std::string_view tokenHash) override {
        // kBoard cuts the top at 100 rows in its own text, so a longer list must come from the
        // base class or it would be cut short without notice.
        if (count > kBoardMost) return Store::Leaderboard(count, tokenHash);
        Lease c(*this);
        auto r = c.Run(kBoard, Params().Add(std::int64_t{count}).Add(tokenHash));
        Board board;
        for (int i = 0; i < r.Rows(); ++i) {
            // Sorts the rows by their kind. A key with no score yields no row of kind 2, so own
            // stays unset even though keyKnown is true.
            switch (r.Int(i, 0)) {
                case 0:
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
        auto r = c.Run(kAchievements, Params().Add(playerId));
        std::vector<AchievementProgress> out;
        out.reserve(static_cast<size_t>(r.Rows()));
        for (int i = 0; i < r.Rows(); ++i) out.push_back({r.Text(i, 0), r.Real(i, 1)});
        return out;
    }

    double RaiseAchievement(std::int64_t playerId, std::string_view id, double percent) override {
        Lease c(*this);
        auto r = c.Run(kRaiseAchievement, Params().Add(playerId).Add(id).Add(percent));
        if (r.Rows() == 0) throw StoreError("postgresql: the achievement was not stored");
        return r.Real(0, 0);
    }

    CloudCopy LoadCloud(std::int64_t playerId) override {
        Lease c(*this);
        auto r = c.Run(kLoadCloud, Params().Add(playerId));
        CloudCopy copy;
        // No copy saved yet: the caller gets a default CloudCopy.
        if (r.Rows() == 0) return copy;
        copy.revision = r.Int(0, 0);
        copy.savedAt = r.Int(0, 1);
        // The column holds one JSON object of strings, as SaveCloud() writes it.
        copy.forms = nlohmann::json::parse(r.Text(0, 2)).get<std::map<std::string, std::string>>();
        return copy;
    }

    // Saves only when base is the revision stored now, 0 meaning no copy yet. With revision 7
    // stored, base 7 writes revision 8 and returns {true, 8}; base 6 or 0 writes nothing and
    // returns {false, 7}.
    CloudResult SaveCloud(std::int64_t playerId, std::int64_t base,
                          const std::map<std::string, std::string>& forms, std::int64_t nowMs) override {
        // Built before the lease, so no connection is held while the JSON is written.
        std::string text = nlohmann::json(forms).dump();
        Lease c(*this);
        // Each statement is atomic on its own: no transaction is needed around one of them.
        if (base == 0) {
            auto r = c.Run(kFirstCloud, Params().Add(playerId).Add(nowMs).Add(std::string_view(text)));
            if (r.Rows() == 1) return {true, 1};
        } else {
            auto r =
                c.Run(kReplaceCloud, Params().Add(playerId).Add(base).Add(nowMs).Add(std::string_view(text)));
            if (r.Rows() == 1) return {true, r.Int(0, 0)};
        }
        // Reached only when nothing was written. This is a statement of its own, so it reports the
        // revision at this moment, which may be newer than the one that won; 0 when there is no
        // copy.
        auto now = c.Run(kCloudRevision, Params().Add(playerId));
        return {false, now.Rows() ? now.Int(0, 0) : 0};
    }

    void IssueTransfer(std::int64_t playerId, std::string_view codeHash, std::int64_t expiresAtMs) override {
        Lease c(*this);
        c.Run(kIssueTransfer, Params().Add(playerId).Add(codeHash).Add(expiresAtMs));
    }

    bool TransferLive(std::string_view codeHash, std::int64_t nowMs) override {
        Lease c(*this);
        return c.Run(kLiveTransfer, Params().Add(codeHash).Add(nowMs)).Rows() > 0;
    }

    // Counts one try for each key, or none when a key is at its limit. With a limit of 3 in 60000
    // ms and tries at 10000, 20000 and 30000, a try at 40000 must wait until the oldest leaves the
    // window: 10000 + 60000 - 40000 = 30000 ms.
    TransferTry CountTransferTry(const std::vector<std::string>& keys, std::int64_t nowMs, int limit,
                                 std::int64_t windowMs) override {
        std::vector<std::string_view> views(keys.begin(), keys.end());
        std::string whos = ArrayText(views);
        // The call locks a row of keys and deletes old tries, so it may deadlock with another. A
        // failed attempt has counted nothing, and repeating it does not count a try twice.
        auto r = Retrying([&](Lease& c) {
            return c.Run(
                kCountTry,
                Params().Add(std::string_view(whos)).Add(nowMs).Add(std::int64_t{limit}).Add(windowMs));
        });
        TransferTry out;
        for (int i = 0; i < r.Rows(); ++i) {
            // A wait means that nothing was counted, so the ids are left empty and the caller has
            // nothing to take back.
            if (r.Int(i, 0) > 0) {
                out.waitMs = r.Int(i, 0);
                out.ids.clear();
                break;
            }
            out.ids.push_back(r.Int(i, 1));
        }
        return out;
    }

    void ForgetTransferTry(const std::vector<std::int64_t>& ids) override {
        // With nothing to delete, no connection is borrowed.
        if (ids.empty()) return;
        std::string list = IdsText(ids);
        Lease c(*this);
        c.Run(kForgetTry, Params().Add(std::string_view(list)));
    }

    // Moves a player to the claiming user id in one transaction. The tries in the claim are
    // deleted only when it succeeds; an unknown code or a changed holder leaves them counted.
    ClaimResult ClaimTransfer(const TransferClaim& claim) override {
        std::string tries = IdsText(claim.tries);
        auto r = Retrying([&](Lease& c) {
            return c.Run(kClaim, Params()
                                     .Add(std::string_view(claim.codeHash))
                                     .Add(claim.nowMs)
                                     .Add(std::string_view(claim.userId))
                                     .Add(claim.holder)
                                     .Add(std::string_view(claim.passHash))
                                     .Add(std::string_view(claim.tokenHash))
                                     .Add(std::string_view(tries)));
        });
        // claim_transfer returns exactly one row on each of its paths.
        if (r.Rows() != 1) throw StoreError("postgresql: the claim gave no answer");
        ClaimResult out;
        switch (r.Int(0, 0)) {
            case 0: out.outcome = ClaimResult::Outcome::Claimed; break;
            case 2: out.outcome = ClaimResult::Outcome::HolderChanged; break;
            // Outcome 1, no live code of that hash; any other number is treated the same way.
            default: out.outcome = ClaimResult::Outcome::UnknownCode; break;
        }
        out.player = r.Int(0, 1);
        out.released = r.Int(0, 2);
        return out;
    }

private:
    // An array parameter in PostgreSQL's text form, each element quoted.
    static std::string ArrayText(const std::vector<std::string_view>& items) {
        // Quotes and backslashes inside an element are escaped, so a"b becomes {"a\"b"}. The
        // quotes around each element keep a comma or brace within it from being read as part of
        // the array.
        std::string out = "{";
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) out += ',';
            out += '"';
            for (char ch : items[i]) {
                if (ch == '"' || ch == '\\') out += '\\';
                out += ch;
            }
            out += '"';
        }
        return out + "}";
    }
    // Numbers need no quotes. An empty list gives {}, which matches no row in ANY(...).
    static std::string IdsText(const std::vector<std::int64_t>& ids) {
        std::string out = "{";
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (i) out += ',';
            out += std::to_string(ids[i]);
        }
        return out + "}";
    }
    // One call that locks rows, tried again should it deadlock with another (nothing of it was
    // written then).
    template <class F>
    Result Retrying(F run) {
        // One deadline for all attempts together, so trying again does not extend the caller's
        // wait.
        auto deadline = Clock::now() + kStoreDeadline;
        for (int attempt = 0;; ++attempt) {
            try {
                // Borrowed anew for each attempt and given back before the next one. The returned
                // Result owns its rows, so it outlives the lease.
                Lease c(*this, deadline);
                return run(c);
            } catch (const RetryableError&) {
                // Attempts run from 0 to 4, so the fifth failure, or the first one after the
                // deadline, goes to the caller.
                if (attempt >= 4 || Clock::now() >= deadline) throw;
            }
        }
    }

    // A connection borrowed for one call, by one deadline for the wait, the connecting and the
    // statements alike. The pool opens connections up to its size on demand and otherwise waits
    // for one to come back.
    class Lease {
    public:
        explicit Lease(PgStore& s, Clock::time_point deadline = Clock::now() + kStoreDeadline)
            : m_s(s), m_deadline(deadline) {
            std::unique_lock lock(s.m_mutex);
            if (!s.m_returned.wait_until(lock, deadline,
                                         [&] { return !s.m_idle.empty() || s.m_open < s.m_size; }))
                throw StoreError("postgresql: no connection came free in time");
            if (!s.m_idle.empty()) {
                // Takes the connection returned last.
                m_c = std::move(s.m_idle.back());
                s.m_idle.pop_back();
            } else {
                // The slot is claimed under the lock and the connecting is done without it: other
                // calls go on meanwhile, and calls arriving together cannot open more than m_size.
                ++s.m_open;
                lock.unlock();
                try {
                    m_c = std::make_unique<Connection>(s.m_url, true, deadline);
                } catch (...) {
                    // The destructor does not run when a constructor throws, so the slot is given
                    // back here, and one waiting call is woken because it may now open a
                    // connection itself.
                    lock.lock();
                    --s.m_open;
                    s.m_returned.notify_one();
                    throw;
                }
                return;
            }
            // A reconnect can take as long as the deadline allows, so EnsureOpen() runs without
            // the pool's lock.
            lock.unlock();
            try {
                m_c->EnsureOpen(deadline);
            } catch (...) {
                // As above, the destructor will not run: without this m_open would stay too high
                // and the pool would be one connection smaller for good.
                Drop();
                throw;
            }
        }
        ~Lease() {
            if (!m_c) return;
            std::lock_guard lock(m_s.m_mutex);
            // Returned even if the call broke it; EnsureOpen() opens it again for the next
            // borrower.
            m_s.m_idle.push_back(std::move(m_c));
            m_s.m_returned.notify_one();
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection* operator->() { return m_c.get(); }
        // Uses the deadline fixed when the lease was asked for, so a long wait for a connection
        // leaves less time for the statement.
        Result Run(const Sql& sql, const Params& params) { return m_c->Run(sql, params, m_deadline); }

    private:
        void Drop() {
            // Closed before the lock is taken, so other calls do not wait for it.
            m_c.reset();
            std::lock_guard lock(m_s.m_mutex);
            --m_s.m_open;
            m_s.m_returned.notify_one();
        }
        PgStore& m_s;
        Clock::time_point m_deadline;
        std::unique_ptr<Connection> m_c;
    };

    // Brings the schema to kPgSchemaVersion in one transaction under an advisory lock (servers that
    // start together do not race), or refuses a newer one.
    static void Migrate(Connection& c, Clock::time_point deadline) {
        // An upgrade recounts every score: it may take far longer than a request's statement.
        c.Exec("BEGIN; SET LOCAL statement_timeout = 0; SELECT pg_advisory_xact_lock(7306151)", deadline,
               "locking the schema");
        // The transaction and its lock are open from here on, so every way out must end in COMMIT
        // or ROLLBACK.
        try {
            auto found =
                c.Exec("SELECT to_regclass('schema_version') IS NOT NULL, to_regclass('players') IS NOT NULL",
                       deadline);
            std::int64_t version = 0;
            // The version is the one recorded; with no record but a players table, it is 1, the
            // schema from before versions were kept; with neither, the database is new and it
            // stays 0.
            if (found.Text(0, 0) == "t") {
                auto r = c.Exec("SELECT COALESCE(MAX(version), 0) FROM schema_version", deadline);
                version = r.Int(0, 0);
            } else if (found.Text(0, 1) == "t") {
                version = 1;
            }
            // Refuses before touching anything: this server's steps know nothing of a newer
            // schema.
            if (version > kPgSchemaVersion)
                throw StoreError(NewerSchemaError("postgresql", version, kPgSchemaVersion));
            // Version v starts at kMigrations[v]: a database at version 1 runs the steps at index
            // 1 and 2 and ends at version 3. PostgreSQL rolls table changes back with the rest, so
            // a failed step leaves the old schema whole.
            for (auto step = version; step < kPgSchemaVersion; ++step) {
                std::string what = "upgrading the schema to version " + std::to_string(step + 1);
                c.Exec(kMigrations[step].sql, deadline, what.c_str());
                if (kMigrations[step].recount) c.Exec(kRecountPlaces, deadline, what.c_str());
            }
            if (version < kPgSchemaVersion) {
                // The old row is deleted first, so the table holds a single version.
                std::string mark =
                    "CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL); "
                    "DELETE FROM schema_version; INSERT INTO schema_version(version) VALUES(" +
                    std::to_string(kPgSchemaVersion) + ")";
                c.Exec(mark.c_str(), deadline, "recording the schema version");
            }
            // Makes the steps and their version visible together and releases the advisory lock,
            // so that the next server waiting for it finds the work done.
            c.Exec("COMMIT", deadline);
        } catch (...) {
            try {
                // Ends the failed transaction and frees the lock. An error here is swallowed so
                // that the caller sees the one that caused the rollback.
                c.Exec("ROLLBACK", deadline);
            } catch (const StoreError&) {
                // A broken connection has dropped the transaction already.
            }
            throw;
        }
    }

    // The reports queued together, as one call; should it deadlock all the same (with a raise by
    // player id, say) it is tried again: nothing of it was written.
    std::vector<std::optional<ScoreUpdate>> ReportAll(const std::vector<TokenReport>& batch,
                                                      Clock::time_point deadline) {
        // Builds two arrays in step with each other: element i of both belongs to batch[i], and
        // report_scores pairs them by position.
        std::string tokens = "{", grades = "{";
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (i) {
                tokens += ',';
                grades += ',';
            }
            tokens += batch[i].tokenHash;  // hexadecimal digits: nothing to quote
            grades += std::to_string(batch[i].grade);
        }
        tokens += '}';
        grades += '}';
        Params params;
        // The whole batch is stamped with the time of its first report, so the batch must not be
        // empty.
        params.Add(std::string_view(tokens)).Add(std::string_view(grades)).Add(batch.front().nowMs);
        for (int attempt = 0;; ++attempt) {
            try {
                Lease c(*this, deadline);
                auto r = c.Run(kReportBatch, params);
                // One slot for each report, all empty at first. A key that no player holds gives
                // no row, and its slot stays empty.
                std::vector<std::optional<ScoreUpdate>> out(batch.size());
                for (int row = 0; row < r.Rows(); ++row) {
                    // The position from SQL counts from 1, so row value 3 fills out[2]. Rows come
                    // in player order rather than batch order, which is why they are placed by
                    // this number.
                    auto i = static_cast<std::size_t>(r.Int(row, 0) - 1);
                    if (i < out.size()) out[i] = ScoreUpdate{r.Int(row, 1), r.Text(row, 2) == "t"};
                }
                return out;
            } catch (const RetryableError&) {
                // Five attempts at most, all within the deadline the batch was given.
                if (attempt >= 4 || Clock::now() >= deadline) throw;
            }
        }
    }

    std::string m_url;
    // Guards m_idle and m_open; m_returned is signalled when a connection comes back or a slot
    // comes free.
    std::mutex m_mutex;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<Connection>> m_idle;
    // Connections that exist or are being opened, lent out ones included, so it may be higher than
    // the size of m_idle but not than m_size.
    int m_open = 0;
    int m_size = 1;
    std::vector<std::string> m_warnings;
    // Keep this last: it is then destroyed first, while the pool that its ReportAll() callback
    // borrows from still exists.
    GroupCommit<TokenReport, std::optional<ScoreUpdate>> m_reports;
};

}  // namespace

// Returns only after the database has been reached and its schema brought up to date, so a failure
// of either shows here as an exception and not at the first call.
std::unique_ptr<Store> OpenPgStore(const std::string& url, int connections) {
    return std::make_unique<PgStore>(url, connections);
}

}  // namespace anvil::server
