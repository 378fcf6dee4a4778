// A leaderboard server for tests: the real LeaderboardServer on a free loopback port, on a fresh
// SQLite file or a fresh PostgreSQL schema, spoken to over HTTP.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "Crypto.h"
#include "Input.h"
#include "LeaderboardServer.h"
#include "Store.h"

namespace server_test {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace anvil::server;

inline const char* PgUrl() {
    const char* url = std::getenv("ANVIL_TEST_PG_URL");
    return url && *url ? url : nullptr;
}

inline std::string RandomName(const std::string& prefix) {
    static std::mt19937_64 rng{std::random_device{}()};
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    return prefix + std::to_string(rng() % 1000000000000ULL);
}

// A place to keep a store: a temporary folder for SQLite, a schema of its own for PostgreSQL
// (dropped again at the end), so tests may run side by side.
class StorePlace {
public:
    explicit StorePlace(const std::string& kind) : m_kind(kind) {
        if (kind == "sqlite") {
            m_dir = fs::temp_directory_path() / RandomName("anvil-server-test-");
            fs::create_directories(m_dir);
            m_database = "sqlite:" + (m_dir / "leaderboard.db").string();
        } else {
            m_schema = RandomName("t");
            Admin("CREATE SCHEMA " + m_schema);
            std::string url = PgUrl();
            m_database = url + (url.find('?') == std::string::npos ? "?" : "&") +
                         "options=-c%20search_path%3D" + m_schema;
        }
    }
    ~StorePlace() {
        if (!m_dir.empty()) {
            std::error_code ec;
            fs::remove_all(m_dir, ec);
        }
        if (!m_schema.empty()) Admin("DROP SCHEMA " + m_schema + " CASCADE");
    }
    const std::string& Database() const { return m_database; }
    std::unique_ptr<Store> Open() const { return OpenStore(m_database, m_dir); }
    const fs::path& Dir() const { return m_dir; }

private:
    static void Admin(const std::string& sql) {
        PGconn* pg = PQconnectdb(PgUrl());
        ASSERT_EQ(PQstatus(pg), CONNECTION_OK) << PQerrorMessage(pg);
        PQsetNoticeProcessor(
            pg, [](void*, const char*) {}, nullptr);
        PGresult* r = PQexec(pg, sql.c_str());
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
        PQfinish(pg);
    }

    std::string m_kind;
    fs::path m_dir;
    std::string m_schema;
    std::string m_database;
};

inline ServerConfig TestConfig() {
    ServerConfig config;
    config.port = 0;
    config.ratePerSecond = 0;
    config.signInRate = 0;
    config.threads = 8;
    config.hashSlots = 16;
    config.passwordCost = PasswordCost::Minimum();
    return config;
}

inline std::shared_ptr<spdlog::logger> QuietLog() {
    return std::make_shared<spdlog::logger>("server-test", std::make_shared<spdlog::sinks::null_sink_mt>());
}

// The server running on its own thread until destroyed.
class RunningServer {
public:
    RunningServer(Store& store, ServerConfig config, std::shared_ptr<spdlog::logger> log = QuietLog())
        : m_server(store, std::move(config), std::move(log)) {
        CryptoInit();
        m_bound = m_server.Bind();
        if (m_bound) m_thread = std::thread([this] { m_server.Run(); });
    }
    ~RunningServer() {
        m_server.Stop();
        if (m_thread.joinable()) m_thread.join();
    }
    bool Bound() const { return m_bound; }
    int Port() const { return m_server.Port(); }
    LeaderboardServer& Server() { return m_server; }
    void Join() { m_thread.join(); }

private:
    LeaderboardServer m_server;
    bool m_bound = false;
    std::thread m_thread;
};

// A store whose sign-in lookup (and, when asked, its health query) waits until the test lets it
// go, to hold requests in flight.
class GatedStore : public Store {
public:
    explicit GatedStore(Store& inner, bool gatePing = false) : m_inner(inner), m_gatePing(gatePing) {}
    // Until `n` calls are waiting at the gate.
    void WaitUntilEntered(int n = 1) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_entered >= n; });
    }
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

    std::string_view Kind() const override { return m_inner.Kind(); }
    void Ping() override {
        if (m_gatePing) Gate();
        m_inner.Ping();
    }
    std::optional<Account> FindAccount(std::string_view userId) override {
        Gate();
        return m_inner.FindAccount(userId);
    }
    std::optional<std::int64_t> Register(std::string_view a, std::string_view b, std::string_view c,
                                         std::string_view d, std::int64_t e) override {
        return m_inner.Register(a, b, c, d, e);
    }
    void SignIn(std::int64_t a, std::string_view b, std::string_view c, std::string_view d) override {
        m_inner.SignIn(a, b, c, d);
    }
    std::optional<std::int64_t> PlayerByToken(std::string_view t) override {
        return m_inner.PlayerByToken(t);
    }
    ScoreUpdate ReportScore(std::int64_t p, int g, std::int64_t n) override {
        return m_inner.ReportScore(p, g, n);
    }
    std::vector<RankEntry> Top(int n) override { return m_inner.Top(n); }
    std::optional<RankEntry> PlaceOf(std::int64_t p) override { return m_inner.PlaceOf(p); }
    std::int64_t RankedCount() override { return m_inner.RankedCount(); }
    std::vector<AchievementProgress> Achievements(std::int64_t p) override { return m_inner.Achievements(p); }
    double RaiseAchievement(std::int64_t p, std::string_view id, double v) override {
        return m_inner.RaiseAchievement(p, id, v);
    }
    CloudCopy LoadCloud(std::int64_t p) override { return m_inner.LoadCloud(p); }
    CloudResult SaveCloud(std::int64_t p, std::int64_t b, const std::map<std::string, std::string>& f,
                          std::int64_t n) override {
        return m_inner.SaveCloud(p, b, f, n);
    }
    void IssueTransfer(std::int64_t p, std::string_view h, std::int64_t e) override {
        m_inner.IssueTransfer(p, h, e);
    }
    bool TransferLive(std::string_view h, std::int64_t n) override { return m_inner.TransferLive(h, n); }
    TransferTry CountTransferTry(const std::vector<std::string>& k, std::int64_t n, int l,
                                 std::int64_t w) override {
        return m_inner.CountTransferTry(k, n, l, w);
    }
    void ForgetTransferTry(const std::vector<std::int64_t>& ids) override { m_inner.ForgetTransferTry(ids); }
    ClaimResult ClaimTransfer(const TransferClaim& c) override { return m_inner.ClaimTransfer(c); }

private:
    void Gate() {
        std::unique_lock lock(m_mutex);
        ++m_entered;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
    }
    Store& m_inner;
    bool m_gatePing;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_entered = 0;
    bool m_open = false;
};

// One HTTP/1.1 connection spoken byte by byte, for what an ordinary client never sends.
class RawConnection {
public:
    struct Reply {
        int status = 0;                              // 0: the connection closed, or nothing came in time
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
    };

    explicit RawConnection(int port) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~RawConnection() {
        if (m_fd >= 0) close(m_fd);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return m_fd >= 0; }
    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // True when bytes wait to be read (or the peer closed) within `timeout`.
    bool Readable(std::chrono::milliseconds timeout) {
        if (!m_buffer.empty()) return true;
        pollfd p{m_fd, POLLIN, 0};
        return poll(&p, 1, static_cast<int>(timeout.count())) > 0;
    }
    // The next reply (its body by Content-Length).
    Reply Read(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        Reply r;
        auto until = std::chrono::steady_clock::now() + timeout;
        std::size_t end;
        while ((end = m_buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!Fill(until)) return r;
        }
        std::string head = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 4);
        std::istringstream lines(head);
        std::string line;
        std::getline(lines, line);
        if (line.size() < 12) return r;
        r.status = std::stoi(line.substr(9, 3));
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            auto colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon);
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            r.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
        }
        std::size_t length =
            r.headers.contains("content-length") ? std::stoul(r.headers["content-length"]) : 0;
        while (m_buffer.size() < length) {
            if (!Fill(until)) {
                r.status = 0;
                return r;
            }
        }
        r.body = m_buffer.substr(0, length);
        m_buffer.erase(0, length);
        return r;
    }
    // True when the server closes the connection within `timeout` (whatever it sends first).
    bool ClosedWithin(std::chrono::milliseconds timeout) {
        auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            char buf[4096];
            ssize_t n = recv(m_fd, buf, sizeof buf, 0);
            if (n <= 0) return true;
        }
    }

private:
    bool Fill(std::chrono::steady_clock::time_point until) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buf[16384];
        ssize_t n = recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        m_buffer.append(buf, static_cast<std::size_t>(n));
        return true;
    }
    int m_fd = -1;
    std::string m_buffer;
};

inline httplib::Headers Bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

inline json Body(const httplib::Result& r) {
    if (!r) return json();
    return json::parse(r->body, nullptr, false);
}

}  // namespace server_test
