// server_bench_tool: the side figures of the server benchmarks (bench/server/run.sh).
//   seed        a fresh database of players p<i> with the user key "%032x" of i (so load scripts can
//               sign as them), their grades in one of two shapes
//   upserts     score raises straight into the store from many threads, each the call a score
//               report makes (by user key): the store's own rate
//   places      top ten and one player's own place (the call a leaderboard request makes)
//   raw-sqlite  the anchor for SQLite: a plain upsert loop on a table of its own
//   raw-pg-seed the table pgbench's upserts go to, the anchor for PostgreSQL
//   redis-seed, redis-load   the same players and the same load on a Redis sorted set
//   claims      transfer claims against a running server, one after another, each moving a player
//               to an install that has a player of its own; beside them the same installs' sign-ins
//   hash-alone  the server's password hash at its default cost from N threads: what its hash slots
//               can do with nothing else around them
//   idle-health /healthz latency from a few connections while thousands of idle kept-alive ones
//               stay open (one epoll thread, client addresses spread over 127.0.0.2 and up)
// Rates and latencies print as name=value words for run.sh to pick up.
#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sqlite3.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Crypto.h"
#include "Store.h"

namespace {

using namespace anvil::server;
using Clock = std::chrono::steady_clock;

// Gives 32 lower-case hex digits padded with zeros, so player 255 has thirty zeros and then "ff";
// the 40-byte buffer leaves room for the closing null. Seed's PostgreSQL branch builds the same
// text in SQL with lpad and to_hex, so the two must change together or the seeded hashes no longer
// match TokenHash of this string.
std::string BenchToken(std::int64_t i) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%032llx", static_cast<unsigned long long>(i));
    return buf;
}

// The grade a seeded player starts at, known to the load scripts (bench/server/score.lua):
// "even" spreads players over 0..3000; "tied" puts nine in ten at grade 1, an idle game's shape.
int StartGrade(std::int64_t i, const std::string& shape) {
    // 3001 is prime and does not divide 7919, so any 3001 consecutive indexes take each grade from
    // 0 to 3000 once: index 1 gets 1917 and index 2 gets 833. Seed repeats this formula in SQL for
    // PostgreSQL.
    int spread = static_cast<int>((i * 7919) % 3001);
    // The condition groups as (tied and not a multiple of ten) ? 1 : spread. In the tied shape
    // index 11 gets 1 and index 10 keeps its spread value, 1164. A shape name other than "tied"
    // gives the even spread.
    return shape == "tied" && i % 10 != 0 ? 1 : spread;
}

// Wall-clock time, passed to the store as the moment of a report. Durations are measured with the
// steady Clock instead, which a change of the system time cannot disturb.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool IsPostgres(const std::string& database) { return database.rfind("postgres", 0) == 0; }

// Runs every statement in `sql` in turn and stops at the first that fails. SQLite allocates the
// error text, so it is copied before it is freed and thrown.
void Sqlite(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string text = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error("sqlite: " + text);
    }
}

// A string of several statements yields the result of the last one run, or of the one that failed.
// Both good statuses are needed: plain commands end in COMMAND_OK, while a SELECT ends in
// TUPLES_OK. The message belongs to the result, so it is copied before PQclear.
void Pg(PGconn* pg, const std::string& sql) {
    PGresult* r = PQexec(pg, sql.c_str());
    auto status = PQresultStatus(r);
    std::string error = PQresultErrorMessage(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error("postgresql: " + error);
}

PGconn* PgConnect(const std::string& url) {
    PGconn* pg = PQconnectdb(url.c_str());
    if (PQstatus(pg) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(pg));
    // libpq prints server notices to standard error by default. The DROP ... IF EXISTS and CASCADE
    // statements used here raise them, so an empty processor keeps them out of the output. The
    // caller owns the returned connection and ends it with PQfinish.
    PQsetNoticeProcessor(
        pg, [](void*, const char*) {}, nullptr);
    return pg;
}

// A fresh database of `players` players. The rows go in with plain SQL, then the store counts
// them as it does when it upgrades a database from before its place counts (version 1).
void Seed(const std::string& database, std::int64_t players, const std::string& shape) {
    // The time printed at the end covers the whole job: clearing, inserting and the store's own
    // counting when it is opened last.
    auto start = Clock::now();
    if (IsPostgres(database)) {
        PGconn* pg = PgConnect(database);
        // Everything in the public schema of the named database is deleted here, not just the
        // tables of an earlier seed.
        Pg(pg, "DROP SCHEMA IF EXISTS public CASCADE; CREATE SCHEMA public");
        // This open creates the tables that the plain inserts below need. The returned store is
        // dropped at once, so it holds nothing open while the rows go in.
        OpenStore(database, ".");
        std::string n = std::to_string(players);
        std::string grade =
            shape == "tied" ? "CASE WHEN i % 10 <> 0 THEN 1 ELSE (i * 7919) % 3001 END" : "(i * 7919) % 3001";
        // Index i becomes player id i + 1, and its token hash must equal TokenHash(BenchToken(i)).
        // Since ids are given outright, the sequences have to be moved past them: with 1000
        // players setval stores 1001 and the next value handed out is 1002. Setting the version to
        // 1 inside the same transaction makes the last OpenStore count the rows.
        Pg(pg,
           "BEGIN; "
           "INSERT INTO players(id, user_id, pass_hash, nickname, token_hash, created_at) "
           "SELECT i + 1, 'p' || i, 'bench', 'Bench' || i, "
           "encode(sha256(convert_to(lpad(to_hex(i), 32, '0'), 'UTF8')), 'hex'), 0 "
           "FROM generate_series(0::bigint, " +
               n + " - 1) i; " +
               "INSERT INTO scores(player_id, grade, reach_seq, reached_at) SELECT i + 1, " + grade +
               ", i + 1, 0 FROM generate_series(0::bigint, " + n + " - 1) i; " +
               "SELECT setval('players_id_seq', " + n + " + 1); SELECT setval('reach_seq', " + n +
               " + 1); UPDATE schema_version SET version = 1; COMMIT");
        // VACUUM cannot run inside a transaction block, and several statements in one PQexec call
        // share one, so it has a call to itself. It gives the planner statistics for the rows just
        // loaded.
        Pg(pg, "VACUUM ANALYZE");
        PQfinish(pg);
    } else {
        // Cuts the seven characters of "sqlite:" and leaves the path.
        std::string file = database.substr(7);
        // The write-ahead log and its shared-memory file go with the database, since a log left
        // behind does not belong to the new file. Removing a file that does not exist is no error.
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
        OpenStore(database, ".");
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        // One transaction around all the inserts; without it SQLite would commit each row by
        // itself and the seeding would take far longer. The COMMIT is at the end of the `counter`
        // string below.
        Sqlite(db, "BEGIN");
        sqlite3_stmt* player = nullptr;
        sqlite3_stmt* score = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO players(id, user_id, pass_hash, nickname, token_hash, created_at) "
                           "VALUES(?1, ?2, 'bench', ?3, ?4, 0)",
                           -1, &player, nullptr);
        // Parameter 1 is used twice, so a player's place in the reaching order equals the player
        // id, and of two players on the same grade the lower index came first.
        sqlite3_prepare_v2(
            db, "INSERT INTO scores(player_id, grade, reach_seq, reached_at) VALUES(?1, ?2, ?1, 0)", -1,
            &score, nullptr);
        // Both statements are prepared once and run for each player. SQLITE_TRANSIENT makes SQLite
        // take its own copy of the texts, which live only for one round. The reset after each step
        // is required before the next round can bind new values.
        for (std::int64_t i = 0; i < players; ++i) {
            std::string user = "p" + std::to_string(i), nick = "Bench" + std::to_string(i);
            std::string hash = TokenHash(BenchToken(i));
            sqlite3_bind_int64(player, 1, i + 1);
            sqlite3_bind_text(player, 2, user.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(player, 3, nick.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(player, 4, hash.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(player) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(player);
            sqlite3_bind_int64(score, 1, i + 1);
            sqlite3_bind_int(score, 2, StartGrade(i, shape));
            if (sqlite3_step(score) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(score);
        }
        // Statements have to be finalized before sqlite3_close, which otherwise refuses with
        // SQLITE_BUSY and leaves the database open.
        sqlite3_finalize(player);
        sqlite3_finalize(score);
        // The counter is set above the highest reach_seq inserted, which equals `players`, so
        // later scores come after all the seeded ones. Version 1 leaves the place counts to the
        // open that follows.
        std::string counter = "UPDATE counters SET value = " + std::to_string(players + 1) +
                              " WHERE name = 'reach_seq'; UPDATE schema_version SET version = 1; COMMIT";
        Sqlite(db, counter.c_str());
        sqlite3_close(db);
    }
    // Opening again runs the upgrade from version 1 that counts the rows. The ranked count printed
    // below comes from the store, so it can be compared with the number of players asked for.
    auto store = OpenStore(database, ".");
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("seeded %lld players (%s) in %.1f s, ranked %lld\n", static_cast<long long>(players),
                shape.c_str(), s, static_cast<long long>(store->RankedCount()));
}

// Samples in milliseconds, gathered without order. Print sorts them in place and takes the entry
// at q * (n - 1), rounded down: with 200 samples p50 is entry 99 and p99 is entry 197. With no
// samples both print as 0. The rate is the sample count over the seconds the caller passes.
struct Latencies {
    std::vector<double> ms;
    void Print(const char* what, double seconds) {
        std::sort(ms.begin(), ms.end());
        auto at = [&](double q) {
            return ms.empty() ? 0.0 : ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))];
        };
        std::printf("%s: rate=%.0f p50_ms=%.3f p99_ms=%.3f\n", what, static_cast<double>(ms.size()) / seconds,
                    at(0.5), at(0.99));
    }
};

// A TCP connection to this machine's `port`, without Nagle's delay: the load's requests are small.
int ConnectLoopback(int port, const char* what) {
    // The socket is blocking, and the caller owns the descriptor returned. `what` only opens the
    // error message, so a failure names the service that could not be reached.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // No object owns the descriptor yet when this throws, so it is closed by hand first.
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error(std::string(what) + ": cannot connect");
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// A blocking Redis connection speaking RESP, enough for the few commands here.
class Redis {
public:
    // The object owns its socket and closes it in the destructor, which is why copying is ruled
    // out: two copies would close the same descriptor.
    explicit Redis(int port) : m_fd(ConnectLoopback(port, "redis")) {}
    ~Redis() { ::close(m_fd); }
    Redis(const Redis&) = delete;
    Redis& operator=(const Redis&) = delete;

    // Only queues the command; nothing is sent before Sync. The form is an array of
    // length-prefixed strings, so ZCARD lb becomes *2, $5, ZCARD, $2, lb, each ended by CR LF.
    // Lengths count bytes, and m_pending remembers how many replies are owed.
    void Command(const std::vector<std::string>& args) {
        m_out += "*" + std::to_string(args.size()) + "\r\n";
        for (const auto& a : args) m_out += "$" + std::to_string(a.size()) + "\r\n" + a + "\r\n";
        ++m_pending;
    }
    // Sends what is queued and reads every reply.
    void Sync() {
        // A write may take only part of the buffer, so the loop goes on from where the last one
        // stopped. All queued commands leave before a reply is read, which makes a group of
        // commands cost one round trip.
        for (std::size_t sent = 0; sent < m_out.size();) {
            ssize_t n = ::write(m_fd, m_out.data() + sent, m_out.size() - sent);
            if (n <= 0) throw std::runtime_error("redis: write failed");
            sent += static_cast<std::size_t>(n);
        }
        m_out.clear();
        for (; m_pending > 0; --m_pending) Reply();
    }

private:
    char Byte() {
        // Refills only when every buffered byte has been used. The buffer is shrunk to what the
        // read returned, so m_at reaching its size means it is used up and not that stale bytes
        // follow.
        if (m_at == m_in.size()) {
            m_in.resize(65536);
            ssize_t n = ::read(m_fd, m_in.data(), m_in.size());
            if (n <= 0) throw std::runtime_error("redis: connection closed");
            m_in.resize(static_cast<std::size_t>(n));
            m_at = 0;
        }
        return m_in[m_at++];
    }
    // Collects up to the CR and then reads the LF as well, so the next call starts at the next
    // line or at the data of a bulk string.
    std::string Line() {
        std::string line;
        for (char c = Byte(); c != '\r'; c = Byte()) line += c;
        Byte();
        return line;
    }
    // Consumes exactly one reply and drops its content; one byte too few or too many would shift
    // all later replies. A bulk string "$5" is followed by 5 bytes and CR LF, so 7 are skipped,
    // and "$-1" (nil) by nothing. An array holds n replies, read by recursion. Integers and simple
    // strings end with their line.
    void Reply() {
        std::string line = Line();
        if (line.empty()) throw std::runtime_error("redis: empty reply");
        if (line[0] == '-') throw std::runtime_error("redis: " + line);
        if (line[0] == '$') {
            long n = std::stol(line.substr(1));
            for (long i = 0; i < n + 2 && n >= 0; ++i) Byte();
        } else if (line[0] == '*') {
            long n = std::stol(line.substr(1));
            for (long i = 0; i < n; ++i) Reply();
        }
    }
    int m_fd = -1;
    std::string m_out;
    int m_pending = 0;
    std::string m_in;
    std::size_t m_at = 0;
};

// Higher grade first, the earlier first on a tie: the grade above 40 bits of (reversed) order.
std::string RedisScore(int grade, std::int64_t order) {
    // The factor is 2 to the 40th, so an order from 0 to 2^40 - 1 can never reach into the next
    // grade. Grade 2 at order 5 gives 3298534883322 and at order 6 one less, which ranks it lower.
    // A double holds whole numbers exactly up to 2^53, enough for grades up to 8191; the load
    // stops at 3900.
    double score =
        static_cast<double>(grade) * 1099511627776.0 + (1099511627775.0 - static_cast<double>(order));
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.0f", score);
    return buf;
}

// Runs `step` (one request, on its thread's state) from `threads` threads for `seconds`.
template <class Step>
Latencies Load(int threads, double seconds, Step step) {
    // Each thread appends only to its own entry, so no lock is needed and none disturbs the
    // timing. The entries are merged after all threads have joined.
    std::vector<Latencies> each(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (int t = 0; t < threads; ++t) {
        // `t` is copied because the loop variable moves on while the thread runs. Start makes the
        // thread's own state before the first sample, but its time comes out of `seconds`, as the
        // deadline is already set. `step` lives in this function until the join, so the functions
        // made by Start may keep its `this`. A request begun before the deadline is finished and
        // counted.
        workers.emplace_back([&, t] {
            auto tick = step.Start(t);
            while (Clock::now() < end) {
                auto start = Clock::now();
                tick();
                each[static_cast<std::size_t>(t)].ms.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
        });
    }
    for (auto& w : workers) w.join();
    Latencies all;
    for (auto& e : each) all.ms.insert(all.ms.end(), e.ms.begin(), e.ms.end());
    return all;
}

// One kept-alive HTTP/1.1 connection to the server, enough for the claims' and the probes' requests.
class Http {
public:
    explicit Http(int port) : m_fd(ConnectLoopback(port, "http")) {}
    ~Http() { ::close(m_fd); }
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // A status of 0 stands for a head too short to hold one.
    struct Reply {
        int status = 0;
        std::string body;
    };
    Reply Send(const std::string& method, const std::string& path, const std::string& type = "",
               const std::string& body = "", const std::string& token = "") {
        // Content-Length goes out with everything but GET, even for an empty body, so that the
        // server knows where the request ends on a connection that stays open.
        std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (!type.empty()) request += "Content-Type: " + type + "\r\n";
        if (method != "GET") request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        if (!token.empty()) request += "Authorization: Bearer " + token + "\r\n";
        request += "\r\n" + body;
        for (std::size_t sent = 0; sent < request.size();) {
            ssize_t n = ::write(m_fd, request.data() + sent, request.size() - sent);
            if (n <= 0) throw std::runtime_error("http: write failed");
            sent += static_cast<std::size_t>(n);
        }
        std::size_t end;
        while ((end = m_in.find("\r\n\r\n")) == std::string::npos) Fill();
        // The head is cut off m_in and what remains is the start of the body. Bytes beyond the
        // body stay in m_in for the next call.
        std::string head = m_in.substr(0, end);
        m_in.erase(0, end + 4);
        // Tries the two common spellings of the header; both are 16 characters with the space,
        // hence the offset below. A reply without it is taken to have an empty body.
        std::size_t at = head.find("Content-Length: ");
        if (at == std::string::npos) at = head.find("content-length: ");
        std::size_t length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
        while (m_in.size() < length) Fill();
        // In "HTTP/1.1 200 OK" the three digits of the status start at character 9, so the head
        // needs at least 12 characters.
        Reply reply{head.size() >= 12 ? std::atoi(head.substr(9, 3).c_str()) : 0, m_in.substr(0, length)};
        m_in.erase(0, length);
        return reply;
    }

    // The reply's body; throws unless the status is 200.
    std::string Post(const std::string& path, const std::string& type, const std::string& body,
                     const std::string& token = "") {
        Reply reply = Send("POST", path, type, body, token);
        if (reply.status != 200)
            throw std::runtime_error(path + ": " + std::to_string(reply.status) + " " + reply.body);
        return reply.body;
    }

private:
    // Adds whatever one read delivers, which may be a part of a reply. Send therefore calls it in
    // loops until the head, and then the body, is complete.
    void Fill() {
        char buf[16384];
        ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n <= 0) throw std::runtime_error("http: connection closed");
        m_in.append(buf, static_cast<std::size_t>(n));
    }
    int m_fd = -1;
    std::string m_in;
};

// The value of a text field in a small JSON reply.
std::string Field(const std::string& reply, const std::string& name) {
    // Looks for "name":" with no space after the colon, as the replies write it.
    std::size_t at = reply.find("\"" + name + "\":\"");
    if (at == std::string::npos) throw std::runtime_error("no " + name + " in " + reply);
    // Skips the name and the four characters around it: two quotes, the colon and the opening
    // quote of the value. For {"code":"AB12"} this lands on the A. The value ends at the next
    // quote, and escapes are not undone.
    at += name.size() + 4;
    return reply.substr(at, reply.find('"', at) - at);
}

// Works in three passes over one connection: prepare a desktop player, a transfer code and a phone
// player for each i, time the phones' sign-ins, then time the claims. The sign-ins must come
// before the claims, which move other players onto the same phone accounts.
void Claims(int port, int count) {
    Http http(port);
    // The clock reading goes into every user name, so a repeated run against the same server gets
    // new players instead of meeting those of an earlier one.
    const std::string run = std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    const std::string form = "application/x-www-form-urlencoded";
    // Returns the TbID text of the reply, which serves as the bearer token for the transfer
    // request. The password has to be the one the claims send later.
    auto signIn = [&](const std::string& user) {
        return Field(http.Post("/Login_step.php", form,
                               "UserID=" + user + "&Pass=bench-secret-0123456789abcdef&NickName=Bench"),
                     "TbID");
    };
    // Each claim moves a desktop player to a phone that has a player of its own.
    std::vector<std::string> codes;
    Latencies signIns;
    // Not timed. The code at position i belongs to desktop player i and is claimed later by phone
    // player i, so the order of `codes` matters.
    for (int i = 0; i < count; ++i) {
        std::string desk = signIn("desk-" + run + "-" + std::to_string(i));
        codes.push_back(Field(http.Post("/transfer", "application/json", "", desk), "code"));
        signIn("phone-" + run + "-" + std::to_string(i));
    }
    // The anchor, run as the claims are, one after another: a returning player's sign-in, one
    // argon2id verification and a write.
    for (int i = 0; i < count; ++i) {
        auto start = Clock::now();
        signIn("phone-" + run + "-" + std::to_string(i));
        signIns.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    Latencies claims;
    // Started after the preparation and the sign-ins, so the claims' rate covers the claims alone.
    auto all = Clock::now();
    for (int i = 0; i < count; ++i) {
        std::string body = "{\"code\":\"" + codes[static_cast<std::size_t>(i)] + "\",\"UserID\":\"phone-" +
                           run + "-" + std::to_string(i) + "\",\"Pass\":\"bench-secret-0123456789abcdef\"}";
        auto start = Clock::now();
        // The value is dropped, but Field throws when the reply has no TbID, so a claim that
        // returned no player ends the run instead of being counted.
        Field(http.Post("/transfer/claim", "application/json", body), "TbID");
        claims.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    double seconds = std::chrono::duration<double>(Clock::now() - all).count();
    // Turns milliseconds into a mean in microseconds: samples of 20 and 30 ms give 25000.
    auto mean = [](const Latencies& l) {
        double sum = 0;
        for (double v : l.ms) sum += v;
        return l.ms.empty() ? 0.0 : 1000 * sum / static_cast<double>(l.ms.size());
    };
    std::printf("claims: mean_us=%.0f\n", mean(claims));
    claims.Print("claims", seconds);
    std::printf("sign-ins: mean_us=%.0f\n", mean(signIns));
}

// A metric's value in the server's /metrics text, or -1 when it is not there.
double Metric(int port, const std::string& name) {
    Http http(port);
    const std::string text = http.Send("GET", "/metrics").body;
    // A match counts only at the start of a line and with a space after the name. That passes over
    // the HELP and TYPE comment lines, where the name stands further in, and longer names that
    // contain this one.
    for (std::size_t at = 0; (at = text.find(name + " ", at)) != std::string::npos; at += name.size())
        if (at == 0 || text[at - 1] == '\n') return std::atof(text.c_str() + at + name.size() + 1);
    return -1;
}

// `count` kept-alive connections to the server, each asking GET /healthz once and then waiting;
// one the server closes (its idle timeout) is opened again, so `count` stay open. One epoll thread
// serves them all. Their client addresses run from 127.0.0.2 up, `perAddress` on each, below the
// server's cap per address.
class IdleConnections {
public:
    // The whole index range is queued before the thread starts, and the thread starts last, when
    // the members it uses are ready. From then on m_conns' entries, m_waiting and m_opening belong
    // to that thread; other threads read only the atomic counters and the fixed number of
    // connections.
    IdleConnections(int port, int count, int perAddress)
        : m_port(port), m_perAddress(perAddress), m_conns(static_cast<std::size_t>(count)) {
        m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
        if (m_epoll < 0) throw std::runtime_error("epoll_create1 failed");
        for (std::size_t i = 0; i < m_conns.size(); ++i) m_waiting.push_back(i);
        m_thread = std::thread([this] { Run(); });
    }
    // The thread must have ended before the descriptors are closed, since it still reads and
    // reopens them. It looks at m_stop once a round, and a round waits at most 10 ms for events.
    ~IdleConnections() {
        m_stop = true;
        m_thread.join();
        for (auto& c : m_conns)
            if (c.fd >= 0) ::close(c.fd);
        ::close(m_epoll);
    }
    IdleConnections(const IdleConnections&) = delete;
    IdleConnections& operator=(const IdleConnections&) = delete;

    // Connections that got their reply and wait now.
    int Open() const { return m_open.load(); }
    long Reopened() const { return m_reopened.load(); }
    long Failed() const { return m_failed.load(); }
    // Polls every 20 ms until all connections are idle or the limit has passed. False means that
    // some were still missing at the last look; those already open stay open.
    bool WaitAllOpen(std::chrono::seconds limit) {
        auto end = Clock::now() + limit;
        while (Open() < static_cast<int>(m_conns.size()) && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return Open() == static_cast<int>(m_conns.size());
    }

private:
    // A connection goes from Closed through Connecting and Asking to Idle, and Drop takes it back
    // to Closed from anywhere. m_opening counts those in Connecting or Asking and m_open those in
    // Idle, so each change of state has to move the counters with it.
    enum class State { Closed, Connecting, Asking, Idle };
    struct Conn {
        int fd = -1;
        State state = State::Closed;
        std::string in;
    };
    // Connections being opened at once: enough to reopen the thousands an idle timeout closes
    // together within a moment, few enough for the server's listen queue (4096 here).
    static constexpr int kOpening = 2048;

    void Start(std::size_t i) {
        Conn& c = m_conns[i];
        c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (c.fd < 0) throw std::runtime_error("socket failed: raise the open-file limit");
        // Serves both options. The second, where the system has it, puts off the choice of a local
        // port from bind to connect, so the same port number can be used again towards another
        // destination instead of being reserved at bind.
        int one = 1;
        ::setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
#ifdef IP_BIND_ADDRESS_NO_PORT
        ::setsockopt(c.fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &one, sizeof one);
#endif
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr =
            htonl(0x7f000002u + static_cast<std::uint32_t>(i / static_cast<std::size_t>(m_perAddress)));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(m_port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(c.fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)
            throw std::runtime_error("cannot bind a client socket to a loopback address");
        // EINPROGRESS is the normal answer of a non-blocking connect. On another error the state
        // is still Closed and m_opening has not been raised, which is the case Drop tells apart.
        if (::connect(c.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
            Drop(i);
            return;
        }
        c.state = State::Connecting;
        ++m_opening;
        // The event carries the index and not the descriptor, because the descriptor changes each
        // time the connection is reopened. Writability is asked for as the sign that the connect
        // has ended.
        epoll_event ev{};
        ev.events = EPOLLOUT | EPOLLIN | EPOLLRDHUP;
        ev.data.u64 = i;
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, c.fd, &ev);
    }
    // Closes connection i and queues it to be opened again.
    void Drop(std::size_t i) {
        // The old state decides the counters, so they are settled before it is overwritten. An
        // idle connection lowers m_open and counts as reopened, at the moment it is queued and not
        // when it is open again. One that was connecting or asking counts as failed and frees its
        // place in m_opening; one that never got that far frees none.
        Conn& c = m_conns[i];
        if (c.state == State::Idle) {
            --m_open;
            ++m_reopened;
        } else {
            ++m_failed;
            if (c.state != State::Closed) --m_opening;
        }
        ::close(c.fd);
        c.fd = -1;
        c.state = State::Closed;
        c.in.clear();
        m_waiting.push_back(i);
    }
    // Moves one connection on by as much as the socket allows. After Drop the descriptor is gone,
    // so each of those paths returns at once.
    void Event(std::size_t i, std::uint32_t events) {
        Conn& c = m_conns[i];
        if (c.state == State::Connecting) {
            // How a non-blocking connect ended is learned from SO_ERROR; being writable alone does
            // not prove success.
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &size);
            if (error != 0 || (events & (EPOLLERR | EPOLLHUP))) return Drop(i);
            if (!(events & EPOLLOUT)) return;
            static const std::string ask = "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
            // The request is a few dozen bytes and the send buffer is still empty, so it is
            // expected to fit in one write. Anything less is treated as a failed opening rather
            // than kept for later.
            if (::write(c.fd, ask.data(), ask.size()) != static_cast<ssize_t>(ask.size())) return Drop(i);
            c.state = State::Asking;
            // Writability is dropped from the wanted events. A waiting socket is nearly always
            // writable, so epoll_wait would otherwise return at once for every idle connection and
            // keep the thread busy.
            epoll_event ev{};
            ev.events = EPOLLIN | EPOLLRDHUP;
            ev.data.u64 = i;
            ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, c.fd, &ev);
            return;
        }
        char buf[4096];
        // Reads until the socket is empty. A result of 0 means the server closed the connection,
        // which is how its idle timeout shows up here. Bytes are kept only while a reply is
        // awaited.
        for (;;) {
            ssize_t n = ::read(c.fd, buf, sizeof buf);
            if (n == 0) return Drop(i);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK) break;
                return Drop(i);
            }
            if (c.state == State::Asking) c.in.append(buf, static_cast<std::size_t>(n));
        }
        if (c.state != State::Asking) return;
        // The reply may come in pieces, so an incomplete head or body just returns and the next
        // event carries on with what c.in holds. A length header found beyond the end of the head
        // belongs to the body and is ignored.
        std::size_t end = c.in.find("\r\n\r\n");
        if (end == std::string::npos) return;
        std::size_t at = c.in.find("Content-Length: ");
        if (at == std::string::npos) at = c.in.find("content-length: ");
        std::size_t length = at == std::string::npos || at > end ? 0 : std::stoul(c.in.substr(at + 16));
        if (c.in.size() < end + 4 + length) return;
        c.in.clear();
        c.state = State::Idle;
        --m_opening;
        ++m_open;
    }
    void Run() {
        // Each round opens waiting connections first and then handles one batch of events. Event
        // never opens a socket itself, so an event left in the batch cannot reach a new connection
        // under an old index.
        std::vector<epoll_event> events(1024);
        while (!m_stop) {
            // At most 2048 are between connect and reply at once. With 10,000 to open, the rest
            // wait in the queue and follow as earlier ones turn idle or fail.
            while (m_opening < kOpening && !m_waiting.empty()) {
                std::size_t i = m_waiting.front();
                m_waiting.pop_front();
                Start(i);
            }
            int n = ::epoll_wait(m_epoll, events.data(), static_cast<int>(events.size()), 10);
            for (int k = 0; k < n; ++k)
                Event(static_cast<std::size_t>(events[static_cast<std::size_t>(k)].data.u64),
                      events[static_cast<std::size_t>(k)].events);
        }
    }

    int m_port;
    int m_perAddress;
    int m_epoll = -1;
    std::vector<Conn> m_conns;
    // Indexes of closed connections, taken from the front and returned at the back, so one that
    // keeps failing does not hold up the others.
    std::deque<std::size_t> m_waiting;
    int m_opening = 0;
    // Atomic because the epoll thread changes these while the measuring thread reads them.
    // m_opening needs no such care, as only the epoll thread uses it.
    std::atomic<int> m_open{0};
    std::atomic<long> m_reopened{0}, m_failed{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// /healthz latency from `probes` connections of their own, each asking every `pauseMs`, while
// `count` idle kept-alive connections stay open. Prints "ready" once they are all open (run.sh then
// starts its load), and the figures after `seconds`.
void IdleHealth(int port, int count, int perAddress, int probes, int pauseMs, double seconds) {
    IdleConnections idle(port, count, perAddress);
    if (!idle.WaitAllOpen(std::chrono::seconds(120)))
        std::fprintf(stderr, "server_bench_tool: only %d of %d idle connections opened\n", idle.Open(),
                     count);
    // The starting figures are taken before "ready" is printed, so they show the server before the
    // load that waits for that word.
    const int openStart = idle.Open();
    const double serverStart = Metric(port, "anvil_open_connections");
    std::printf("ready open=%d\n", openStart);
    // Standard output into a pipe is buffered in blocks, so without the flush the word would
    // arrive only at the end of the run.
    std::fflush(stdout);
    std::vector<Latencies> each(static_cast<std::size_t>(probes));
    std::atomic<long> failed{0};
    std::vector<std::thread> workers;
    auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (int t = 0; t < probes; ++t) {
        workers.emplace_back([&, t] {
            // Held by pointer so that it can be replaced: after a failed exchange the connection
            // may be closed or hold half a reply, and a new one starts clean.
            auto http = std::make_unique<Http>(port);
            while (Clock::now() < end) {
                auto start = Clock::now();
                try {
                    // A reply with another status counts as failed and still gives a latency
                    // sample, while an exception counts as failed and gives none. `asked` in the
                    // output is the number of samples, so it leaves the exceptions out.
                    if (http->Send("GET", "/healthz").status != 200) ++failed;
                } catch (const std::exception&) {
                    ++failed;
                    http = std::make_unique<Http>(port);
                    continue;
                }
                each[static_cast<std::size_t>(t)].ms.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            }
        });
    }
    // The fewest idle connections open at one moment: they all reach the idle timeout together.
    int openMin = openStart;
    // The main thread looks every 5 ms while the probes work, so a dip shorter than that can be
    // missed.
    while (Clock::now() < end) {
        openMin = std::min(openMin, idle.Open());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The probes' samples are read only after the join, since each thread writes its own list
    // until then.
    for (auto& w : workers) w.join();
    const int openEnd = idle.Open();
    const double serverEnd = Metric(port, "anvil_open_connections");
    std::vector<double> ms;
    for (auto& e : each) ms.insert(ms.end(), e.ms.begin(), e.ms.end());
    std::sort(ms.begin(), ms.end());
    // The same rule as in Latencies::Print, rounding the position down. It is repeated here
    // because this line also prints the maximum and the counts.
    auto at = [&](double q) {
        return ms.empty() ? 0.0 : ms[static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1))];
    };
    std::printf(
        "healthz beside %d idle connections: p50_ms=%.3f p99_ms=%.3f max_ms=%.3f asked=%zu failed=%ld "
        "idle_start=%d idle_min=%d idle_end=%d server_open_start=%.0f server_open_end=%.0f reopened=%ld "
        "open_failures=%ld\n",
        count, at(0.5), at(0.99), ms.empty() ? 0.0 : ms.back(), ms.size(), failed.load(), openStart, openMin,
        openEnd, serverStart, serverEnd, idle.Reopened(), idle.Failed());
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"server_bench_tool: side figures for the server benchmarks"};
    // Exactly one subcommand must be given, so just one of the branches below runs.
    cli.require_subcommand(1);
    std::string database;
    cli.add_option("--database", database, "sqlite:PATH or postgresql://...");
    int connections = 32;
    cli.add_option("--db-connections", connections, "PostgreSQL connections");
    // These variables are shared by several subcommands, each binding the options it needs, so a
    // default set here holds for all of them. `upserts` is the exception: its --players goes to
    // `count`, with 10,000 as the default.
    std::int64_t players = 1000000;
    std::string shape = "even";
    int threads = 32;
    double seconds = 10;
    // The usual Redis port, meant for the two Redis subcommands. `claims` and `idle-health` talk
    // to the game server and so require the option.
    int port = 6379;

    auto* seed = cli.add_subcommand("seed", "a fresh database of players with known user keys");
    seed->add_option("--players", players);
    seed->add_option("--shape", shape)->check(CLI::IsMember({"even", "tied"}));

    auto* upserts = cli.add_subcommand("upserts", "score raises per second straight into the store");
    std::int64_t first = 0, count = 10000;
    upserts->add_option("--first", first, "first player index");
    upserts->add_option("--players", count);
    upserts->add_option("--threads", threads);
    upserts->add_option("--seconds", seconds);

    auto* places = cli.add_subcommand("places", "latency of top ten plus one own place");
    int samples = 2000;
    places->add_option("--players", players);
    places->add_option("--samples", samples);

    auto* rawSqlite = cli.add_subcommand("raw-sqlite", "a plain SQLite upsert loop on a file of its own");
    std::string rawFile;
    rawSqlite->add_option("--file", rawFile)->required();
    rawSqlite->add_option("--players", players);
    rawSqlite->add_option("--seconds", seconds);

    auto* rawPg = cli.add_subcommand("raw-pg-seed", "the table of pgbench's upserts");
    rawPg->add_option("--players", players);

    auto* redisSeed = cli.add_subcommand("redis-seed", "the players in a Redis sorted set");
    redisSeed->add_option("--port", port);
    redisSeed->add_option("--players", players);
    redisSeed->add_option("--shape", shape);

    auto* redisLoad =
        cli.add_subcommand("redis-load", "score reports or the top ten with own place, on Redis");
    std::string kind = "score";
    redisLoad->add_option("--port", port);
    redisLoad->add_option("--kind", kind)->check(CLI::IsMember({"score", "board"}));
    redisLoad->add_option("--players", players);
    redisLoad->add_option("--shape", shape);
    redisLoad->add_option("--threads", threads);
    redisLoad->add_option("--seconds", seconds);
    auto* claims =
        cli.add_subcommand("claims", "transfer claims, one after another, against a running server");
    claims->add_option("--port", port)->required();
    int claimCount = 200;
    claims->add_option("--claims", claimCount);
    auto* hashAlone =
        cli.add_subcommand("hash-alone", "password hashes per second at the server's default cost");
    hashAlone->add_option("--threads", threads);
    hashAlone->add_option("--seconds", seconds);
    auto* idleHealth = cli.add_subcommand(
        "idle-health", "/healthz latency while many idle kept-alive connections stay open");
    int idleCount = 10000, perAddress = 200, probes = 4, pauseMs = 10;
    idleHealth->add_option("--port", port)->required();
    idleHealth->add_option("--connections", idleCount, "idle connections kept open");
    idleHealth->add_option("--per-address", perAddress, "idle connections from each client address")
        ->check(CLI::Range(1, 60000));
    idleHealth->add_option("--probes", probes, "connections asking /healthz in a loop");
    idleHealth->add_option("--pause-ms", pauseMs, "pause between one probe's requests");
    idleHealth->add_option("--seconds", seconds);
    CLI11_PARSE(cli, argc, argv);

    // Done once before any branch runs, ahead of the first token or password hash.
    CryptoInit();
    try {
        if (*seed) Seed(database, players, shape);

        if (*upserts || *places) {
            auto store = OpenStore(database, ".", StoreOptions{connections});
            if (*upserts) {
                // The range's user key hashes and grades now, looked up once.
                std::vector<std::string> ids;
                // ids and grades run in step, one entry for each player found. Players that do not
                // exist are skipped, so both may be shorter than `count`, and a player without a
                // place starts from 0.
                std::vector<int> grades;
                for (std::int64_t i = first; i < first + count; ++i) {
                    auto account = store->FindAccount("p" + std::to_string(i));
                    if (!account) continue;
                    ids.push_back(TokenHash(BenchToken(i)));
                    auto place = store->PlaceOf(account->id);
                    grades.push_back(place ? static_cast<int>(place->value) : 0);
                }
                // The lists are held by reference, so the raised grades last from one call to the
                // next. They outlive the load, which has joined its threads when Load returns.
                struct Step {
                    Store& store;
                    std::vector<std::string>& ids;
                    std::vector<int>& grades;
                    int threads;
                    auto Start(int t) {
                        // Each thread raises its own players by one grade a round: every report a raise.
                        return [this, i = static_cast<std::size_t>(t), t]() mutable {
                            // Thread t visits entries t, t + threads, t + 2 * threads and so on,
                            // then starts again at t. With 32 threads, thread 3 takes 3, 35, 67.
                            // No two threads share an entry, so the grades need no lock. A player
                            // at 3900 is passed over for the next one.
                            for (;;) {
                                if (i >= ids.size()) i = static_cast<std::size_t>(t);
                                std::size_t me = i;
                                i += static_cast<std::size_t>(threads);
                                if (grades[me] >= 3900) continue;
                                store.ReportScoreByToken(ids[me], ++grades[me], NowMs());
                                return;
                            }
                        };
                    }
                };
                auto l = Load(threads, seconds, Step{*store, ids, grades, threads});
                std::string what = "store " + std::string(store->Kind()) + " raises";
                l.Print(what.c_str(), seconds);
            }
            if (*places) {
                // A fixed seed draws the same players on each run with the same options. The keys
                // are hashed before the clock starts, so only the store's call is timed. A player
                // may be drawn more than once.
                std::mt19937 rng(42);
                std::uniform_int_distribution<std::int64_t> pick(0, players - 1);
                std::vector<std::string> keys;
                while (static_cast<int>(keys.size()) < samples)
                    keys.push_back(TokenHash(BenchToken(pick(rng))));
                Latencies l;
                auto start = Clock::now();
                for (const std::string& key : keys) {
                    auto t0 = Clock::now();
                    Board board = store->Leaderboard(10, key);
                    l.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                    // Ten rows and an own place are demanded of every answer, so the database
                    // needs at least ten players and --players must not exceed the number seeded.
                    if (board.top.size() != 10 || !board.own) throw std::runtime_error("too few players");
                }
                std::string what = "store " + std::string(store->Kind()) + " top ten + own place";
                l.Print(what.c_str(), std::chrono::duration<double>(Clock::now() - start).count());
            }
        }

        if (*rawSqlite) {
            for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(rawFile + suffix);
            sqlite3* db = nullptr;
            sqlite3_open(rawFile.c_str(), &db);
            // In WAL mode with synchronous at NORMAL, SQLite syncs at checkpoints and not at every
            // commit, so the rate does not wait for the disk on each upsert.
            Sqlite(db, "PRAGMA journal_mode = WAL");
            Sqlite(db, "PRAGMA synchronous = NORMAL");
            // The LIMIT is what ends the recursion, which would otherwise count on for ever. It
            // yields ids 0 to players - 1, the range the loop below draws from, so with a filled
            // table each upsert meets an existing row.
            std::string fill =
                "CREATE TABLE raw_scores(id INTEGER PRIMARY KEY, grade INTEGER NOT NULL); "
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n LIMIT " +
                std::to_string(players) + ") INSERT INTO raw_scores SELECT i, i % 3001 FROM n";
            Sqlite(db, fill.c_str());
            sqlite3_stmt* up = nullptr;
            sqlite3_prepare_v2(db,
                               "INSERT INTO raw_scores(id, grade) VALUES(?1, ?2) "
                               "ON CONFLICT(id) DO UPDATE SET grade = MAX(grade, excluded.grade)",
                               -1, &up, nullptr);
            std::mt19937_64 rng(7);
            int grade = 3000;
            // Each call is one upsert with no transaction around it, so SQLite commits it by
            // itself. The grade counts on across calls and goes back to 1 after 3900; MAX keeps
            // the stored grade when the new one is lower, so not every call raises it.
            struct Step {
                sqlite3_stmt* up;
                std::mt19937_64& rng;
                int& grade;
                std::int64_t players;
                auto Start(int) {
                    return [this] {
                        sqlite3_bind_int64(
                            up, 1, static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(players)));
                        sqlite3_bind_int(up, 2, grade = grade % 3900 + 1);
                        if (sqlite3_step(up) != SQLITE_DONE) throw std::runtime_error("raw upsert failed");
                        sqlite3_reset(up);
                    };
                }
            };
            // Must stay at one thread: the prepared statement, the random generator and the grade
            // are shared by every function Start returns.
            auto l = Load(1, seconds, Step{up, rng, grade, players});
            l.Print("raw sqlite upserts", seconds);
            sqlite3_finalize(up);
            sqlite3_close(db);
        }

        if (*rawPg) {
            PGconn* pg = PgConnect(database);
            // Builds ids 0 to players - 1 with grades i % 3001, the same content as the SQLite
            // anchor's table, and replaces a table left by an earlier run.
            Pg(pg,
               "DROP TABLE IF EXISTS raw_scores; CREATE TABLE raw_scores(id BIGINT PRIMARY KEY, grade "
               "INTEGER NOT "
               "NULL); INSERT INTO raw_scores SELECT i, i % 3001 FROM generate_series(0, " +
                   std::to_string(players - 1) + ") i");
            Pg(pg, "VACUUM ANALYZE raw_scores");
            PQfinish(pg);
        }

        if (*claims) Claims(port, claimCount);

        if (*hashAlone) {
            struct Step {
                auto Start(int) {
                    return [] { HashPassword("bench-secret-0123456789abcdef", PasswordCost::Interactive()); };
                }
            };
            // The rate is taken over the measured time and not over `seconds`. A hash is slow, so
            // those begun just before the deadline run noticeably past it, and dividing by the
            // shorter time would overstate the rate.
            auto start = Clock::now();
            auto l = Load(threads, seconds, Step{});
            std::string what = "hash alone " + std::to_string(threads) + " threads";
            l.Print(what.c_str(), std::chrono::duration<double>(Clock::now() - start).count());
        }

        if (*idleHealth) IdleHealth(port, idleCount, perAddress, probes, pauseMs, seconds);

        if (*redisSeed) {
            Redis r(port);
            // Empties every database of that Redis server, not just the key "lb", so the port must
            // belong to an instance with nothing to keep.
            r.Command({"FLUSHALL"});
            r.Sync();
            // Up to 1000 players go into one ZADD, and its reply is awaited before the next: 2500
            // players make batches of 1000, 1000 and 500. The index serves as the order, so lower
            // indexes win ties.
            for (std::int64_t from = 0; from < players; from += 1000) {
                std::vector<std::string> args{"ZADD", "lb"};
                for (std::int64_t i = from; i < std::min(players, from + 1000); ++i) {
                    args.push_back(RedisScore(StartGrade(i, shape), i));
                    args.push_back("Bench" + std::to_string(i));
                }
                r.Command(args);
                r.Sync();
            }
            std::printf("redis: seeded %lld players (%s)\n", static_cast<long long>(players), shape.c_str());
        }

        if (*redisLoad) {
            std::int64_t order = players;  // later than every seeded order
            // Shared by all threads, so every report gets an order of its own. Seeded orders end
            // at players - 1, which makes any raise later than all of them.
            std::atomic<std::int64_t> next{order};
            struct Step {
                int port;
                std::string kind, shape;
                std::int64_t players;
                int threads;
                std::atomic<std::int64_t>& next;
                // Runs once on each thread and gives it a connection, a memory of grades and a
                // random generator of its own, so requests share nothing but `next`. The shared
                // pointers keep these alive as long as the returned function.
                auto Start(int t) {
                    auto redis = std::make_shared<Redis>(port);
                    auto grades = std::make_shared<std::unordered_map<std::int64_t, int>>();
                    auto rng = std::make_shared<std::mt19937_64>(1000 + t);
                    // Only the first 100,000 players at most are raised, and each thread goes
                    // round its own part of them again and again.
                    std::int64_t raised = std::min<std::int64_t>(players, 100000);
                    return [this, redis, grades, rng, raised, cursor = std::int64_t{t}, t]() mutable {
                        if (kind == "score") {
                            // As score.lua: each thread raises its own players one grade a report.
                            std::int64_t i = cursor;
                            cursor += threads;
                            if (cursor >= raised) cursor = t;
                            // The grade is taken from StartGrade only at the first visit; later
                            // visits go on from the remembered one. This matches the sorted set
                            // only when --shape is the one used for seeding.
                            auto [it, fresh] = grades->try_emplace(i, StartGrade(i, shape));
                            // GT lets Redis change a member only to a higher score. A player held
                            // at 3900 gets a later order and thus a lower score, so that report
                            // leaves the set as it is.
                            it->second = std::min(3900, it->second + 1);
                            redis->Command({"ZADD", "lb", "GT", RedisScore(it->second, next++),
                                            "Bench" + std::to_string(i)});
                        } else {
                            // The three commands are queued and sent by the one Sync below, so a
                            // board request is a single round trip and a single sample: the top
                            // ten, the player's own rank and the number of players.
                            std::string member =
                                "Bench" + std::to_string((*rng)() % static_cast<std::uint64_t>(players));
                            redis->Command({"ZREVRANGE", "lb", "0", "9", "WITHSCORES"});
                            redis->Command({"ZREVRANK", "lb", member});
                            redis->Command({"ZCARD", "lb"});
                        }
                        redis->Sync();
                    };
                }
            };
            auto l = Load(threads, seconds, Step{port, kind, shape, players, threads, next});
            std::string what = "redis " + kind + " " + std::to_string(threads) + " connections";
            l.Print(what.c_str(), seconds);
        }
    } catch (const std::exception& e) {
        // Failures thrown on the main thread, such as a refused connection or a bad statement, end
        // here as one line and exit code 1, which lets the calling script notice them.
        std::fprintf(stderr, "server_bench_tool: %s\n", e.what());
        return 1;
    }
    return 0;
}
