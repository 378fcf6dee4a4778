// SqliteStore: the embedded store; see SqliteStore.h.
#include "SqliteStore.h"
#include "GroupCommit.h"
#include "PlaceIndex.h"
#include "Transaction.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace anvil::server {

namespace {

// The writer's lock, with a deadline for the health check. Built on a plain mutex and a condition:
// libstdc++'s timed mutex locks through pthread_mutex_clocklock, which ThreadSanitizer does not see,
// so the thread tests would see every unlock as one of an unlocked mutex and lose the order it gives.
class TimedMutex {
public:
    void lock() {
        std::unique_lock l(m_mutex);
        m_free.wait(l, [this] { return !m_held; });
        m_held = true;
    }
    bool try_lock() {
        std::lock_guard l(m_mutex);
        if (m_held) return false;
        m_held = true;
        return true;
    }
    template <class Clock, class Duration>
    bool try_lock_until(const std::chrono::time_point<Clock, Duration>& deadline) {
        std::unique_lock l(m_mutex);
        if (!m_free.wait_until(l, deadline, [this] { return !m_held; })) return false;
        m_held = true;
        return true;
    }
    void unlock() {
        {
            std::lock_guard l(m_mutex);
            m_held = false;
        }
        m_free.notify_one();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_free;
    bool m_held = false;
};

// The schema in numbered steps (kMigrations[i] makes version i + 1); the counterpart in
// PgStore.cpp keeps the same tables and meanings. Version 1 is the schema from before versions
// were kept: a database without schema_version but with players is at version 1.
constexpr const char* kSchemaV1 = R"sql(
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
// The counts that give a place in bounded work (see PlaceCounts.h).
constexpr const char* kSchemaV2 = R"sql(
CREATE TABLE IF NOT EXISTS grade_groups(
  grp INTEGER PRIMARY KEY,
  players INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS tie_counts(
  grade INTEGER NOT NULL,
  level INTEGER NOT NULL,
  bucket INTEGER NOT NULL,
  players INTEGER NOT NULL,
  PRIMARY KEY(grade, level, bucket)) WITHOUT ROWID;
)sql";
// Transfer codes, one live one a player (only its hash), and the claims' tries by the hash of
// their address or claiming user id.
constexpr const char* kSchemaV3 = R"sql(
CREATE TABLE IF NOT EXISTS transfer_codes(
  player_id INTEGER PRIMARY KEY REFERENCES players(id),
  code_hash TEXT NOT NULL UNIQUE,
  expires_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS transfer_tries(
  id INTEGER PRIMARY KEY,
  who TEXT NOT NULL,
  at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS transfer_tries_by_who ON transfer_tries(who, at);
CREATE INDEX IF NOT EXISTS transfer_tries_by_age ON transfer_tries(at);
)sql";
// The server keeps every place in memory (PlaceIndex.h): the counts of version 2 and the index on
// place go, and a raise writes its score row alone.
constexpr const char* kSchemaV4 = R"sql(
DROP INDEX IF EXISTS scores_by_place;
DROP TABLE IF EXISTS grade_counts;
DROP TABLE IF EXISTS grade_groups;
DROP TABLE IF EXISTS tie_counts;
)sql";
// (Version 2 once counted every score into its new tables; an upgrade that goes on to 4 has no use
// for them, so nothing is counted any more.)
constexpr const char* kMigrations[] = {kSchemaV1, kSchemaV2, kSchemaV3, kSchemaV4};
static_assert(std::size(kMigrations) == kSqliteSchemaVersion);

constexpr const char* kFindAccount = "SELECT id, pass_hash FROM players WHERE user_id = ?1";
constexpr const char* kRegister =
    "INSERT INTO players(user_id, pass_hash, nickname, token_hash, created_at) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(user_id) DO NOTHING RETURNING id";
constexpr const char* kSignIn =
    "UPDATE players SET token_hash = ?2, nickname = ?3, pass_hash = CASE WHEN ?4 = '' THEN pass_hash ELSE ?4 "
    "END "
    "WHERE id = ?1";
constexpr const char* kByToken = "SELECT id FROM players WHERE token_hash = ?1";
constexpr const char* kGrade = "SELECT grade FROM scores WHERE player_id = ?1";
constexpr const char* kHolderAndGrade =
    "SELECT p.id, s.grade FROM players p LEFT JOIN scores s ON s.player_id = p.id WHERE p.token_hash = ?1";
constexpr const char* kHolderStanding =
    "SELECT p.id, p.nickname, s.grade, s.reach_seq FROM players p LEFT JOIN scores s ON s.player_id = p.id "
    "WHERE p.token_hash = ?1";
constexpr const char* kStanding =
    "SELECT p.nickname, s.grade, s.reach_seq FROM scores s JOIN players p ON p.id = s.player_id "
    "WHERE s.player_id = ?1";
constexpr const char* kNickname = "SELECT nickname FROM players WHERE id = ?1";
constexpr const char* kStandings = "SELECT player_id, grade, reach_seq FROM scores";
constexpr const char* kGradeAndSeq = "SELECT grade, reach_seq FROM scores WHERE player_id = ?1";
constexpr const char* kReadSeq = "SELECT value FROM counters WHERE name = 'reach_seq'";
constexpr const char* kWriteSeq = "UPDATE counters SET value = ?1 WHERE name = 'reach_seq'";
constexpr const char* kUpsertScore =
    "INSERT INTO scores(player_id, grade, reach_seq, reached_at) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(player_id) DO UPDATE SET grade = excluded.grade, reach_seq = excluded.reach_seq, "
    "reached_at = excluded.reached_at";
constexpr const char* kHealth =
    "INSERT INTO counters(name, value) VALUES('health_check', ?1) "
    "ON CONFLICT(name) DO UPDATE SET value = excluded.value";
constexpr const char* kAchievements = "SELECT id, percent FROM achievements WHERE player_id = ?1 ORDER BY id";
constexpr const char* kRaiseAchievement =
    "INSERT INTO achievements(player_id, id, percent) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(player_id, id) DO UPDATE SET percent = MAX(percent, excluded.percent) RETURNING percent";
constexpr const char* kLoadCloud = "SELECT revision, saved_at, forms FROM cloud WHERE player_id = ?1";
constexpr const char* kCloudRevision = "SELECT revision FROM cloud WHERE player_id = ?1";
constexpr const char* kSaveCloud =
    "INSERT INTO cloud(player_id, revision, saved_at, forms) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(player_id) DO UPDATE SET revision = excluded.revision, saved_at = excluded.saved_at, "
    "forms = excluded.forms";
constexpr const char* kIssueTransfer =
    "INSERT INTO transfer_codes(player_id, code_hash, expires_at) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(player_id) DO UPDATE SET code_hash = excluded.code_hash, expires_at = excluded.expires_at";
constexpr const char* kLiveTransfer =
    "SELECT player_id FROM transfer_codes WHERE code_hash = ?1 AND expires_at > ?2";
constexpr const char* kOldTries = "DELETE FROM transfer_tries WHERE at <= ?1";
// The try that has to leave the window before the next may be made: the limit-th latest.
constexpr const char* kLimitingTry =
    "SELECT at FROM transfer_tries WHERE who = ?1 AND at > ?2 ORDER BY at DESC LIMIT 1 OFFSET ?3";
constexpr const char* kAddTry = "INSERT INTO transfer_tries(who, at) VALUES(?1, ?2) RETURNING id";
constexpr const char* kForgetTry = "DELETE FROM transfer_tries WHERE id = ?1";
constexpr const char* kHolder = "SELECT id FROM players WHERE user_id = ?1";
constexpr const char* kRelease = "UPDATE players SET user_id = ?2, token_hash = ?2 WHERE id = ?1";
constexpr const char* kDropTransfer = "DELETE FROM transfer_codes WHERE player_id = ?1";
constexpr const char* kMovePlayer =
    "UPDATE players SET user_id = ?2, pass_hash = ?3, token_hash = ?4 WHERE id = ?1";

// Some 64 MB of log at the default 4 KiB page: past it the log is made to start over.
constexpr int kLogFramesLimit = 16384;
// What may be left to copy when writes are held back for that.
constexpr int kLogTailFrames = 256;
// A round of copying that takes less than this leaves little to copy behind it.
constexpr auto kQuickRound = std::chrono::milliseconds(3);
// Rounds before the log is left to grow until the next try.
constexpr int kCatchUpRounds = 16;
// A disk with less room than this refuses the health check: the next writes may fail.
constexpr unsigned long long kLeastFreeBytes = 8ull << 20;

// A cached statement in use: bound, stepped, and reset when the scope ends.
class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt) : m_db(db), m_stmt(stmt) {}
    ~Statement() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value) {
        Check(sqlite3_bind_int64(m_stmt, index, value));
        return *this;
    }
    Statement& Bind(int index, double value) {
        Check(sqlite3_bind_double(m_stmt, index, value));
        return *this;
    }
    Statement& Bind(int index, std::string_view value) {
        Check(
            sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // True while a row is there.
    bool Step() {
        int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(m_db));
    }
    void Run() {
        while (Step()) {
        }
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(m_stmt, column); }
    double Real(int column) const { return sqlite3_column_double(m_stmt, column); }
    bool Null(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)))
                    : std::string();
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(m_db));
    }
    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
};

class Connection {
public:
    Connection(const std::filesystem::path& file, bool readOnly) {
        int flags = SQLITE_OPEN_NOMUTEX |
                    (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (sqlite3_open_v2(file.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
            std::string error = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close(m_db);
            throw StoreError("sqlite: cannot open " + file.string() + ": " + error);
        }
        sqlite3_busy_timeout(m_db, 5000);
        Exec("PRAGMA foreign_keys = ON");
        // In WAL mode NORMAL syncs at checkpoints only: a power cut may lose the last commits,
        // never tear one.
        Exec("PRAGMA synchronous = NORMAL");
        // A larger page cache, and no memory map of the file: a reader that finds the file
        // changed since its last read drops its whole map, and under steady writes the unmapping
        // and faulting in again on every read (and every other thread's TLB flushed each time)
        // cost the reports more than half their speed.
        Exec("PRAGMA cache_size = -32768");
    }
    ~Connection() {
        for (auto& [sql, stmt] : m_cache) sqlite3_finalize(stmt);
        sqlite3_close(m_db);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* Handle() { return m_db; }

    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string text = error ? error : sqlite3_errmsg(m_db);
            sqlite3_free(error);
            throw StoreError("sqlite: " + text);
        }
    }
    // Statements are cached by their text's address: every SQL text here is a constant.
    Statement Prepare(const char* sql) {
        auto it = m_cache.find(sql);
        if (it == m_cache.end()) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
                throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(m_db));
            it = m_cache.emplace(sql, stmt).first;
        }
        return Statement(m_db, it->second);
    }

private:
    sqlite3* m_db = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> m_cache;
};

// BEGIN IMMEDIATE takes the write lock at once, so a transaction never fails half-way for lack of it.
using Tx = Transaction<Connection>;
constexpr const char* kBegin = "BEGIN IMMEDIATE";

struct RaiseRequest {
    std::int64_t playerId;
    int grade;
    std::int64_t nowMs;
};

// Brings the schema to kSqliteSchemaVersion in one transaction, or refuses a newer one.
void Migrate(Connection& c) {
    Tx tx(c, kBegin);
    std::int64_t version = 0;
    auto exists = [&](const char* table) {
        auto st = c.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
        st.Bind(1, std::string_view(table));
        return st.Step();
    };
    if (exists("schema_version")) {
        auto st = c.Prepare("SELECT MAX(version) FROM schema_version");
        if (st.Step()) version = st.Int(0);
    } else if (exists("players")) {
        version = 1;
    }
    if (version > kSqliteSchemaVersion)
        throw StoreError(NewerSchemaError("sqlite", version, kSqliteSchemaVersion));
    if (version == kSqliteSchemaVersion) return;
    for (auto step = version; step < kSqliteSchemaVersion; ++step) {
        c.Exec(kMigrations[step]);
    }
    c.Exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    c.Exec("DELETE FROM schema_version");
    c.Prepare("INSERT INTO schema_version(version) VALUES(?1)")
        .Bind(1, std::int64_t{kSqliteSchemaVersion})
        .Run();
    tx.Commit();
}

// The serving store's hold on its file (a lock of its own kind, apart from SQLite's locks).
class ServedFile {
public:
    ServedFile(const std::filesystem::path& file, SqliteUse use) {
        if (use != SqliteUse::Serve) return;
        m_fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) throw StoreError("sqlite: cannot open " + file.string() + ": " + std::strerror(errno));
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(m_fd);
            if (error == EWOULDBLOCK)
                throw StoreError(
                    "sqlite: " + file.string() +
                    " is served by another anvil-server already (several servers need PostgreSQL)");
            throw StoreError("sqlite: cannot lock " + file.string() + ": " + std::strerror(error));
        }
    }
    ~ServedFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    ServedFile(const ServedFile&) = delete;
    ServedFile& operator=(const ServedFile&) = delete;

private:
    int m_fd = -1;
};

class SqliteStoreImpl final : public SqliteStore {
public:
    SqliteStoreImpl(std::filesystem::path file, SqliteUse use)
        : m_file(std::move(file)),
          m_served(m_file, use),
          m_writer(m_file, false),
          m_raises([this](const std::vector<RaiseRequest>& batch, auto) { return RaiseAll(batch); }) {
        m_writer.Exec("PRAGMA journal_mode = WAL");
        // Checkpoints (copying the log into the database file, with a sync) run on a thread of
        // their own, not inside whichever commit crosses the log's size limit.
        m_writer.Exec("PRAGMA wal_autocheckpoint = 0");
        // A log that has started over is cut back to this size. Well above what the log grows to
        // before it starts over (kLogFramesLimit and the rounds that catch up), since cutting it
        // back held the first commit after each start over for some 30 ms.
        m_writer.Exec("PRAGMA journal_size_limit = 1073741824");
        Migrate(m_writer);
        {
            auto st = m_writer.Prepare(kStandings);
            while (st.Step()) m_places.Add({st.Int(0), st.Int(1), st.Int(2)});
        }
        m_checkpointer = std::thread([this] { CheckpointLoop(); });
    }

    ~SqliteStoreImpl() override {
        m_raises.Close();
        {
            std::lock_guard lock(m_checkpointMutex);
            m_closing = true;
        }
        m_checkpointWake.notify_all();
        m_checkpointer.join();
        // Leave the database file whole and the log empty.
        try {
            m_writer.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
        } catch (const StoreError&) {
            // The next start replays the log.
        }
    }

    std::string_view Kind() const override { return "sqlite"; }

    void Ping() override {
        auto deadline = std::chrono::steady_clock::now() + kPingDeadline;
        {
            Reader r(*this);
            r->Exec("SELECT 1");
        }
        struct statvfs disk {};
        if (statvfs(m_file.c_str(), &disk) == 0 &&
            static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < kLeastFreeBytes)
            throw StoreError("sqlite: the disk of " + m_file.string() + " is full");
        // A real write: a disk that went read-only or full shows here.
        std::unique_lock lock(m_writeMutex, deadline);
        if (!lock.owns_lock()) throw StoreError("sqlite: the writer did not come free in time");
        Tx tx(m_writer, kBegin);
        m_writer.Prepare(kHealth)
            .Bind(1, std::int64_t{std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count()})
            .Run();
        tx.Commit();
    }

    void Backup(const std::filesystem::path& dest) override {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (fs::equivalent(dest, m_file, ec))
            throw StoreError("sqlite: the backup would overwrite the database");
        fs::path part = dest;
        part += ".part";
        fs::remove(part, ec);
        int fd = ::open(part.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) throw StoreError("sqlite: cannot create " + part.string() + ": " + std::strerror(errno));
        ::close(fd);
        try {
            Connection source(m_file, true);
            sqlite3* out = nullptr;
            if (sqlite3_open_v2(part.c_str(), &out, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
                std::string error = out ? sqlite3_errmsg(out) : "out of memory";
                sqlite3_close(out);
                throw StoreError("sqlite: cannot open " + part.string() + ": " + error);
            }
            // One step: the copy is of one moment (a read that the store's writes do not wait for).
            sqlite3_backup* b = sqlite3_backup_init(out, "main", source.Handle(), "main");
            int rc = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(out);
            if (b) sqlite3_backup_finish(b);
            std::string error = sqlite3_errmsg(out);
            sqlite3_close(out);
            if (rc != SQLITE_DONE) throw StoreError("sqlite: the backup failed: " + error);
            fd = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::fsync(fd) != 0) {
                if (fd >= 0) ::close(fd);
                throw StoreError("sqlite: cannot sync " + part.string());
            }
            ::close(fd);
            fs::rename(part, dest);
        } catch (...) {
            fs::remove(part, ec);
            throw;
        }
        fs::path folder = dest.has_parent_path() ? dest.parent_path() : fs::path(".");
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }

    std::optional<Account> FindAccount(std::string_view userId) override {
        Reader r(*this);
        auto st = r->Prepare(kFindAccount);
        st.Bind(1, userId);
        if (!st.Step()) return std::nullopt;
        return Account{st.Int(0), st.Text(1)};
    }

    std::optional<std::int64_t> Register(std::string_view userId, std::string_view passHash,
                                         std::string_view nickname, std::string_view tokenHash,
                                         std::int64_t nowMs) override {
        std::lock_guard lock(m_writeMutex);
        Tx tx(m_writer, kBegin);
        std::optional<std::int64_t> id;
        {
            auto st = m_writer.Prepare(kRegister);
            st.Bind(1, userId).Bind(2, passHash).Bind(3, nickname).Bind(4, tokenHash).Bind(5, nowMs);
            if (st.Step()) id = st.Int(0);
            st.Run();
        }
        tx.Commit();
        return id;
    }

    void SignIn(std::int64_t playerId, std::string_view tokenHash, std::string_view nickname,
                std::string_view newPassHash) override {
        std::lock_guard lock(m_writeMutex);
        Tx tx(m_writer, kBegin);
        m_writer.Prepare(kSignIn)
            .Bind(1, playerId)
            .Bind(2, tokenHash)
            .Bind(3, nickname)
            .Bind(4, newPassHash)
            .Run();
        tx.Commit();
        ++m_namesVersion;
    }

    std::optional<std::int64_t> PlayerByToken(std::string_view tokenHash) override {
        Reader r(*this);
        auto st = r->Prepare(kByToken);
        st.Bind(1, tokenHash);
        if (!st.Step()) return std::nullopt;
        return st.Int(0);
    }

    // Most reports repeat the stored grade: one read answers those without the writer, in
    // parallel; raises go to the writer's batch, which looks at the grade again.
    ScoreUpdate ReportScore(std::int64_t playerId, int grade, std::int64_t nowMs) override {
        {
            Reader r(*this);
            auto st = r->Prepare(kGrade);
            st.Bind(1, playerId);
            if (st.Step() && st.Int(0) >= grade) return {st.Int(0), false};
        }
        return m_raises.Submit({playerId, grade, nowMs}, std::chrono::steady_clock::now() + kStoreDeadline);
    }

    // The key's holder and their grade in one read transaction.
    std::optional<ScoreUpdate> ReportScoreByToken(std::string_view tokenHash, int grade,
                                                  std::int64_t nowMs) override {
        std::int64_t playerId;
        {
            Reader r(*this);
            auto st = r->Prepare(kHolderAndGrade);
            st.Bind(1, tokenHash);
            if (!st.Step()) return std::nullopt;
            playerId = st.Int(0);
            if (!st.Null(1) && st.Int(1) >= grade) return ScoreUpdate{st.Int(1), false};
        }
        return m_raises.Submit({playerId, grade, nowMs}, std::chrono::steady_clock::now() + kStoreDeadline);
    }

    // The read on the caller's thread (it never waits on a writer), a raise queued.
    void ReportScoreByToken(std::string_view tokenHash, int grade, std::int64_t nowMs,
                            ReportDone done) override {
        std::int64_t playerId;
        try {
            Reader r(*this);
            auto st = r->Prepare(kHolderAndGrade);
            st.Bind(1, tokenHash);
            if (!st.Step()) return done(std::nullopt, nullptr);
            playerId = st.Int(0);
            if (!st.Null(1) && st.Int(1) >= grade) return done(ScoreUpdate{st.Int(1), false}, nullptr);
        } catch (...) {
            return done(std::nullopt, std::current_exception());
        }
        m_raises.SubmitAsync({playerId, grade, nowMs}, std::chrono::steady_clock::now() + kStoreDeadline,
                             [done = std::move(done)](ScoreUpdate update, const std::exception_ptr& error) {
                                 if (error)
                                     done(std::nullopt, error);
                                 else
                                     done(update, nullptr);
                             });
    }
    bool QueuesReports() const override { return true; }
    bool ReadsNeverWait() const override { return true; }

    std::vector<RankEntry> Top(int count) override {
        Reader r(*this);
        return TopOf(*r, count);
    }

    std::optional<RankEntry> PlaceOf(std::int64_t playerId) override {
        Reader r(*this);
        auto st = r->Prepare(kStanding);
        st.Bind(1, playerId);
        if (!st.Step()) return std::nullopt;
        auto view = m_places.Read(0, PlaceIndex::Standing{playerId, st.Int(1), st.Int(2)});
        return RankEntry{view.place, st.Int(1), st.Text(0)};
    }

    std::int64_t RankedCount() override { return m_places.Read(0).ranked; }

    // One read transaction (one snapshot): in write-ahead-log mode each one a reader starts has
    // to find its place in the log, and under steady writes many readers starting at once wait
    // on each other there.
    Board Leaderboard(int count, std::string_view tokenHash) override {
        Reader r(*this);
        Tx read(*r, "BEGIN");
        Board board;
        std::optional<PlaceIndex::Standing> own;
        std::string nickname;
        if (!tokenHash.empty()) {
            auto st = r->Prepare(kHolderStanding);
            st.Bind(1, tokenHash);
            if (st.Step()) {
                board.keyKnown = true;
                if (!st.Null(2)) {
                    own = PlaceIndex::Standing{st.Int(0), st.Int(2), st.Int(3)};
                    nickname = st.Text(1);
                }
            }
        }
        board.top = TopOf(*r, count);
        auto view = m_places.Read(0, own);
        if (own) board.own = RankEntry{view.place, own->grade, std::move(nickname)};
        board.ranked = view.ranked;
        read.Commit();
        return board;
    }

    std::vector<AchievementProgress> Achievements(std::int64_t playerId) override {
        Reader r(*this);
        auto st = r->Prepare(kAchievements);
        st.Bind(1, playerId);
        std::vector<AchievementProgress> out;
        while (st.Step()) out.push_back({st.Text(0), st.Real(1)});
        return out;
    }

    double RaiseAchievement(std::int64_t playerId, std::string_view id, double percent) override {
        std::lock_guard lock(m_writeMutex);
        Tx tx(m_writer, kBegin);
        double stored;
        {
            auto st = m_writer.Prepare(kRaiseAchievement);
            st.Bind(1, playerId).Bind(2, id).Bind(3, percent);
            if (!st.Step()) throw StoreError("sqlite: the achievement was not stored");
            stored = st.Real(0);
            st.Run();
        }
        tx.Commit();
        return stored;
    }

    CloudCopy LoadCloud(std::int64_t playerId) override {
        Reader r(*this);
        auto st = r->Prepare(kLoadCloud);
        st.Bind(1, playerId);
        CloudCopy copy;
        if (!st.Step()) return copy;
        copy.revision = st.Int(0);
        copy.savedAt = st.Int(1);
        copy.forms = nlohmann::json::parse(st.Text(2)).get<std::map<std::string, std::string>>();
        return copy;
    }

    CloudResult SaveCloud(std::int64_t playerId, std::int64_t base,
                          const std::map<std::string, std::string>& forms, std::int64_t nowMs) override {
        std::string text = nlohmann::json(forms).dump();
        std::lock_guard lock(m_writeMutex);
        Tx tx(m_writer, kBegin);
        std::int64_t current = 0;
        {
            auto st = m_writer.Prepare(kCloudRevision);
            st.Bind(1, playerId);
            if (st.Step()) current = st.Int(0);
        }
        if (current != base) return {false, current};
        m_writer.Prepare(kSaveCloud)
            .Bind(1, playerId)
            .Bind(2, base + 1)
            .Bind(3, nowMs)
            .Bind(4, std::string_view(text))
            .Run();
        tx.Commit();
        return {true, base + 1};
    }

    void IssueTransfer(std::int64_t playerId, std::string_view codeHash, std::int64_t expiresAtMs) override {
        std::lock_guard lock(m_writeMutex);
        Tx tx(m_writer, kBegin);
        m_writer.Prepare(kIssueTransfer).Bind(1, playerId).Bind(2, codeHash).Bind(3, expiresAtMs).Run();
        tx.Commit();
    }

    bool TransferLive(std::string_view codeHash, std::int64_t nowMs) override {
        Reader r(*this);
        auto st = r->Prepare(kLiveTransfer);
        st.Bind(1, codeHash).Bind(2, nowMs);
        return st.Step();
    }

    // The writer's lock serialises tries: each sees every one counted before it.
    TransferTry CountTransferTry(const std::vector<std::string>& keys, std::int64_t nowMs, int limit,
                                 std::int64_t windowMs) override {
        std::lock_guard lock(m_writeMutex);
        Tx tx(m_writer, kBegin);
        const std::int64_t since = nowMs - windowMs;
        m_writer.Prepare(kOldTries).Bind(1, since).Run();
        TransferTry out;
        for (const std::string& key : keys) {
            auto st = m_writer.Prepare(kLimitingTry);
            st.Bind(1, std::string_view(key)).Bind(2, since).Bind(3, std::int64_t{limit - 1});
            if (st.Step()) out.waitMs = std::max(out.waitMs, st.Int(0) + windowMs - nowMs);
        }
        if (out.waitMs == 0) {
            for (const std::string& key : keys) {
                auto st = m_writer.Prepare(kAddTry);
                st.Bind(1, std::string_view(key)).Bind(2, nowMs);
                if (!st.Step()) throw StoreError("sqlite: the try was not counted");
                out.ids.push_back(st.Int(0));
                st.Run();
            }
        }
        tx.Commit();
        return out;
    }

    void ForgetTransferTry(const std::vector<std::int64_t>& ids) override {
        if (ids.empty()) return;
        std::lock_guard lock(m_writeMutex);
        Tx tx(m_writer, kBegin);
        for (std::int64_t id : ids) m_writer.Prepare(kForgetTry).Bind(1, id).Run();
        tx.Commit();
    }

    ClaimResult ClaimTransfer(const TransferClaim& claim) override {
        std::lock_guard lock(m_writeMutex);
        Tx tx(m_writer, kBegin);
        ClaimResult out;
        {
            auto st = m_writer.Prepare(kLiveTransfer);
            st.Bind(1, std::string_view(claim.codeHash)).Bind(2, claim.nowMs);
            if (!st.Step()) return out;
            out.player = st.Int(0);
        }
        std::int64_t holder = 0;
        {
            auto st = m_writer.Prepare(kHolder);
            st.Bind(1, std::string_view(claim.userId));
            if (st.Step()) holder = st.Int(0);
        }
        if (holder != claim.holder) {
            out.outcome = ClaimResult::Outcome::HolderChanged;
            return out;
        }
        if (holder != 0 && holder != out.player) {
            const std::string released = ReleasedName(holder);
            m_writer.Prepare(kRelease).Bind(1, holder).Bind(2, std::string_view(released)).Run();
            m_writer.Prepare(kDropTransfer).Bind(1, holder).Run();
            out.released = holder;
        }
        m_writer.Prepare(kMovePlayer)
            .Bind(1, out.player)
            .Bind(2, std::string_view(claim.userId))
            .Bind(3, std::string_view(claim.passHash))
            .Bind(4, std::string_view(claim.tokenHash))
            .Run();
        m_writer.Prepare(kDropTransfer).Bind(1, out.player).Run();
        for (std::int64_t id : claim.tries) m_writer.Prepare(kForgetTry).Bind(1, id).Run();
        tx.Commit();
        out.outcome = ClaimResult::Outcome::Claimed;
        return out;
    }

private:
    // A read-only connection borrowed from the pool for one call.
    class Reader {
    public:
        explicit Reader(SqliteStoreImpl& s) : m_s(s) {
            {
                std::lock_guard lock(s.m_readMutex);
                if (!s.m_idle.empty()) {
                    m_c = std::move(s.m_idle.back());
                    s.m_idle.pop_back();
                }
            }
            if (!m_c) m_c = std::make_unique<Connection>(s.m_file, true);
        }
        ~Reader() {
            std::lock_guard lock(m_s.m_readMutex);
            m_s.m_idle.push_back(std::move(m_c));
        }
        Connection* operator->() { return m_c.get(); }
        Connection& operator*() { return *m_c; }

    private:
        SqliteStoreImpl& m_s;
        std::unique_ptr<Connection> m_c;
    };

    // Places 1 to `count` with their players' names. The list is kept while no standing among
    // the first places moves and no name changes (names change at sign-ins only), so most reads
    // read no name. Both versions are taken before what they tag, so a list is never tagged newer
    // than it is.
    std::vector<RankEntry> TopOf(Connection& c, int count) {
        if (count > PlaceIndex::kTopTracked) return Named(c, m_places.Read(count).top);
        const std::uint64_t places = m_places.TopVersion();
        const std::uint64_t names = m_namesVersion.load();
        {
            std::lock_guard lock(m_topMutex);
            auto it = m_topKept.find(count);
            if (it != m_topKept.end() && it->second.places == places && it->second.names == names)
                return *it->second.top;
        }
        auto top = std::make_shared<const std::vector<RankEntry>>(Named(c, m_places.Read(count).top));
        std::lock_guard lock(m_topMutex);
        m_topKept[count] = {places, names, top};
        return *top;
    }

    // The first places with their players' names.
    static std::vector<RankEntry> Named(Connection& c, const std::vector<PlaceIndex::Standing>& top) {
        std::vector<RankEntry> out;
        out.reserve(top.size());
        for (const auto& s : top) {
            auto st = c.Prepare(kNickname);
            st.Bind(1, s.player);
            out.push_back({static_cast<std::int64_t>(out.size()) + 1, s.grade, st.Step() ? st.Text(0) : ""});
        }
        return out;
    }

    // The raises queued together, in one transaction on the writer: each score row on its own and
    // the reach_seq counter once; the places move once the batch is committed.
    std::vector<ScoreUpdate> RaiseAll(const std::vector<RaiseRequest>& batch) {
        std::lock_guard lock(m_writeMutex);
        Tx tx(m_writer, kBegin);
        std::int64_t seq;
        {
            auto st = m_writer.Prepare(kReadSeq);
            if (!st.Step()) throw StoreError("sqlite: the reach_seq counter is missing");
            seq = st.Int(0);
        }
        const std::int64_t firstSeq = seq;
        std::vector<PlaceIndex::Move> moves;
        std::vector<ScoreUpdate> out;
        out.reserve(batch.size());
        for (const RaiseRequest& r : batch) {
            const std::int64_t playerId = r.playerId;
            std::optional<PlaceIndex::Standing> old;
            {
                auto st = m_writer.Prepare(kGradeAndSeq);
                st.Bind(1, playerId);
                if (st.Step()) old = PlaceIndex::Standing{playerId, st.Int(0), st.Int(1)};
            }
            if (old && old->grade >= r.grade) {
                out.push_back(ScoreUpdate{old->grade, false});
                continue;
            }
            ++seq;
            m_writer.Prepare(kUpsertScore)
                .Bind(1, playerId)
                .Bind(2, std::int64_t{r.grade})
                .Bind(3, seq)
                .Bind(4, r.nowMs)
                .Run();
            moves.push_back({old, {playerId, r.grade, seq}});
            out.push_back(ScoreUpdate{r.grade, true});
        }
        if (seq != firstSeq) m_writer.Prepare(kWriteSeq).Bind(1, seq).Run();
        tx.Commit();
        m_places.Apply(moves);
        return out;
    }

    void CheckpointLoop() {
        Connection c(m_file, false);
        // Waiting for readers while writes are held back is kept short: it is tried again later.
        sqlite3_busy_timeout(c.Handle(), 20);
        auto checkpoint = [&](int mode, int& logFrames, int& copied) {
            return sqlite3_wal_checkpoint_v2(c.Handle(), nullptr, mode, &logFrames, &copied);
        };
        std::unique_lock lock(m_checkpointMutex);
        while (!m_closing) {
            m_checkpointWake.wait_for(lock, std::chrono::milliseconds(200));
            if (m_closing) break;
            lock.unlock();
            // PASSIVE copies the log into the file and syncs it without holding up writes. The
            // log only starts over once all of it is copied and no reader is inside it, which
            // under steady writes never happens by itself. Past kLogFramesLimit PASSIVE runs again
            // and again: each round copies what came in during the one before, so the rounds
            // shrink, and once one is quick only what is left then (a few pages and their sync,
            // and the wait for readers to leave the log) is done with writes held back, by RESTART.
            int logFrames = 0, copied = 0;
            int rc = checkpoint(SQLITE_CHECKPOINT_PASSIVE, logFrames, copied);
            for (int round = 0; rc == SQLITE_OK && logFrames > kLogFramesLimit && round < kCatchUpRounds;
                 ++round) {
                const int before = copied;
                const auto started = std::chrono::steady_clock::now();
                rc = checkpoint(SQLITE_CHECKPOINT_PASSIVE, logFrames, copied);
                if (rc != SQLITE_OK) break;
                if (copied - before > kLogTailFrames &&
                    std::chrono::steady_clock::now() - started > kQuickRound)
                    continue;
                std::lock_guard writes(m_writeMutex);
                checkpoint(SQLITE_CHECKPOINT_RESTART, logFrames, copied);
                break;
            }
            lock.lock();
        }
    }

    std::filesystem::path m_file;
    ServedFile m_served;
    TimedMutex m_writeMutex;
    Connection m_writer;
    std::mutex m_readMutex;
    std::vector<std::unique_ptr<Connection>> m_idle;
    PlaceIndex m_places;
    struct KeptTop {
        std::uint64_t places = 0;
        std::uint64_t names = 0;
        std::shared_ptr<const std::vector<RankEntry>> top;
    };
    std::mutex m_topMutex;
    std::map<int, KeptTop> m_topKept;  // by the count asked for
    std::atomic<std::uint64_t> m_namesVersion{0};
    GroupCommit<RaiseRequest, ScoreUpdate> m_raises;
    std::mutex m_checkpointMutex;
    std::condition_variable m_checkpointWake;
    bool m_closing = false;
    std::thread m_checkpointer;
};

}  // namespace

std::unique_ptr<SqliteStore> OpenSqliteStore(const std::filesystem::path& file, SqliteUse use) {
    if (sqlite3_threadsafe() == 0) throw StoreError("sqlite: this SQLite is built without thread support");
    // SQLite counts every allocation under one lock for all connections, which the threads
    // reading at once queued on; nothing here reads those counts. (Only possible before SQLite
    // starts: in a process that used it already this changes nothing.)
    static std::once_flag quiet;
    std::call_once(quiet, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    // SQLite would create the file as the umask allows; its log files take the file's own mode.
    int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    return std::make_unique<SqliteStoreImpl>(file, use);
}

}  // namespace anvil::server
