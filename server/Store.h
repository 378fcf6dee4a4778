// Store: everything the server keeps, behind one small interface with two backends (SQLite,
// embedded; PostgreSQL, for more than one machine). Every operation is one transaction: either
// all of its writes land or none do. Callers check the input first; a Store trusts its arguments.
// Failures of the database itself throw StoreError.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace anvil::server {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Account {
    std::int64_t id = 0;
    std::string passHash;
};

// One leaderboard place: the names the game's rank entries use.
struct RankEntry {
    std::int64_t rank = 0;
    std::int64_t value = 0;
    std::string displayName;
};

struct ScoreUpdate {
    std::int64_t best = 0;
    bool raised = false;
};

// What the leaderboard endpoint shows: places 1 to N, the caller's own place and the count.
struct Board {
    std::vector<RankEntry> top;
    bool keyKnown = false;         // a player holds the user key asked about
    std::optional<RankEntry> own;  // that player's place, once they have a score
    std::int64_t ranked = 0;
};

struct AchievementProgress {
    std::string id;
    double percent = 0;
};

// Revision 0 means no copy yet (and no forms).
struct CloudCopy {
    std::int64_t revision = 0;
    std::int64_t savedAt = 0;
    std::map<std::string, std::string> forms;
};

struct CloudResult {
    bool saved = false;
    std::int64_t revision = 0;  // the new revision when saved, the current one when refused
};

// A claim's tries, counted before its code is looked at.
struct TransferTry {
    std::int64_t waitMs = 0;        // above 0: refused, a key is at its limit for this long yet
    std::vector<std::int64_t> ids;  // the tries counted (one for each key) when not refused
};

// Moving the player of a transfer code to the claiming install.
struct TransferClaim {
    std::string codeHash;
    std::string userId;  // the claiming install's
    // Who held userId when its Pass was checked (0: nobody). A claim that finds another holder
    // changes nothing.
    std::int64_t holder = 0;
    std::string passHash;
    std::string tokenHash;
    std::vector<std::int64_t> tries;  // taken back once claimed: the code was right
    std::int64_t nowMs = 0;
};

struct ClaimResult {
    enum class Outcome { Claimed, UnknownCode, HolderChanged };
    Outcome outcome = Outcome::UnknownCode;
    std::int64_t player = 0;    // the player moved
    std::int64_t released = 0;  // the claiming install's own player, replaced (0: none)
};

// What a replaced player's user id and user key become: a text no sign-in can give (it holds a
// tab) and no key can hash to, unique by the player's id.
std::string ReleasedName(std::int64_t playerId);

class Store {
public:
    virtual ~Store() = default;

    // "sqlite" or "postgresql".
    virtual std::string_view Kind() const = 0;
    // For the health check: throws StoreError unless the store answers within kPingDeadline and
    // takes writes (SQLite also fails it when its disk is full).
    virtual void Ping() = 0;
    static constexpr std::chrono::milliseconds kPingDeadline{1000};
    // What the operator should hear about at start (a setting that may lose acknowledged writes).
    virtual std::vector<std::string> Warnings() { return {}; }

    virtual std::optional<Account> FindAccount(std::string_view userId) = 0;
    // Adds a player with its first user key hash; none when the user id is taken (by a
    // registration that ran at the same moment).
    virtual std::optional<std::int64_t> Register(std::string_view userId, std::string_view passHash,
                                                 std::string_view nickname, std::string_view tokenHash,
                                                 std::int64_t nowMs) = 0;
    // A successful sign-in: the new key hash replaces the old one, the nickname is set, and a
    // non-empty `newPassHash` replaces the stored password hash.
    virtual void SignIn(std::int64_t playerId, std::string_view tokenHash, std::string_view nickname,
                        std::string_view newPassHash) = 0;
    virtual std::optional<std::int64_t> PlayerByToken(std::string_view tokenHash) = 0;

    // Keeps the higher of the stored and the reported grade; a raise records when it happened,
    // which orders players of equal grade (the earlier first).
    virtual ScoreUpdate ReportScore(std::int64_t playerId, int grade, std::int64_t nowMs) = 0;
    // Places 1 to `count`, higher grade first, the earlier to reach it first on a tie.
    virtual std::vector<RankEntry> Top(int count) = 0;
    // The player's place; none before the first score report.
    virtual std::optional<RankEntry> PlaceOf(std::int64_t playerId) = 0;
    // Players with a score.
    virtual std::int64_t RankedCount() = 0;

    // The two requests the game makes most, each as one call so that a store across a network
    // may answer it in one trip (and from one snapshot). By default they are made of the calls above.
    // ReportScore for the holder of the user key; none when no player holds it.
    virtual std::optional<ScoreUpdate> ReportScoreByToken(std::string_view tokenHash, int grade,
                                                          std::int64_t nowMs);
    // Top(count), and with a non-empty key hash its holder's place, and RankedCount().
    virtual Board Leaderboard(int count, std::string_view tokenHash);

    // Whether reads (the calls that write nothing) are answered from this machine without waiting
    // on a network or on a writer, so that a thread serving connections may make them itself
    // rather than hand them to a pool and wait to be woken.
    virtual bool ReadsNeverWait() const { return false; }
    // ReportScoreByToken without a thread waiting while the report's batch gathers and commits:
    // `done` gets the outcome, or the StoreError, on whichever thread has it (it must not block).
    // When QueuesReports() this returns at once (SQLite makes its read first, as ReadsNeverWait
    // allows); by default it is the blocking call, answered before it returns.
    using ReportDone = std::function<void(std::optional<ScoreUpdate>, std::exception_ptr)>;
    virtual void ReportScoreByToken(std::string_view tokenHash, int grade, std::int64_t nowMs,
                                    ReportDone done);
    virtual bool QueuesReports() const { return false; }

    // Stored progress only (achievements never reported are absent).
    virtual std::vector<AchievementProgress> Achievements(std::int64_t playerId) = 0;
    // Keeps the higher progress; returns what is stored afterwards.
    virtual double RaiseAchievement(std::int64_t playerId, std::string_view id, double percent) = 0;

    virtual CloudCopy LoadCloud(std::int64_t playerId) = 0;
    // Saves when `base` is the stored revision (0 when there is none yet), as revision base + 1.
    virtual CloudResult SaveCloud(std::int64_t playerId, std::int64_t base,
                                  const std::map<std::string, std::string>& forms, std::int64_t nowMs) = 0;

    // The player's one live transfer code (its hash), replacing any before.
    virtual void IssueTransfer(std::int64_t playerId, std::string_view codeHash,
                               std::int64_t expiresAtMs) = 0;
    // Whether a live code (not expired, not spent) has this hash.
    virtual bool TransferLive(std::string_view codeHash, std::int64_t nowMs) = 0;
    // Counts a try against each key unless one has `limit` tries in the `windowMs` before now
    // already; one key at a time, so tries made at once cannot pass the limit together.
    virtual TransferTry CountTransferTry(const std::vector<std::string>& keys, std::int64_t nowMs, int limit,
                                         std::int64_t windowMs) = 0;
    // Takes back tries that were no wrong code.
    virtual void ForgetTransferTry(const std::vector<std::int64_t>& ids) = 0;
    // In one transaction: the live code's player takes the claiming install's user id, password
    // hash and a new user key (its earlier key is retired), the code is spent, and the install's
    // own player, if any, is released (ReleasedName) with its code dropped. Of two claims of one
    // code, one finds it spent.
    virtual ClaimResult ClaimTransfer(const TransferClaim& claim) = 0;
};

// Every store call that waits on the database gives up with StoreError after this long, so a
// database that stops answering turns into refusals, not hung requests.
inline constexpr std::chrono::milliseconds kStoreDeadline{4000};

// The schema's version of each store: each upgrades older databases in numbered steps (1 is the
// schema from before versions were kept) and refuses newer ones. (At 4 SQLite's places moved into
// the server's memory; PostgreSQL, shared by servers, keeps its counts.)
inline constexpr int kSqliteSchemaVersion = 4;
inline constexpr int kPgSchemaVersion = 3;
// The one-line refusal for a database made by a newer server than this one (`known`).
std::string NewerSchemaError(std::string_view kind, std::int64_t version, int known);

struct StoreOptions {
    // PostgreSQL: connections kept open (each serves one request at a time).
    int connections = 8;
    // SQLite: opened for a backup beside a server that serves the file (see SqliteUse).
    bool forBackup = false;
};

// "sqlite:PATH", "postgresql://..." or "postgres://..." (libpq's URL form); an empty text is the
// SQLite file "leaderboard.db" in dataDir. Throws StoreError when it cannot be opened.
std::unique_ptr<Store> OpenStore(std::string_view database, const std::filesystem::path& dataDir,
                                 const StoreOptions& options = {});

// The database text as safe to log: a PostgreSQL URL loses its password.
std::string DescribeDatabase(std::string_view database);

}  // namespace anvil::server
