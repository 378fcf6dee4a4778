// A leaderboard server for tests: the real LeaderboardServer on a free loopback port, on a fresh
// SQLite file or a fresh PostgreSQL schema, spoken to over HTTP.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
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
    config.threads = 8;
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

inline httplib::Headers Bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

inline json Body(const httplib::Result& r) {
    if (!r) return json();
    return json::parse(r->body, nullptr, false);
}

}  // namespace server_test
