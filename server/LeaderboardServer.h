// LeaderboardServer: the HTTP side of anvil-server. Routes, their input checks and JSON replies,
// the per-address rate limit, access lines, and an orderly stop. The API is described in
// server/README.md; keep the two in step.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <semaphore>
#include <string>

#include "Crypto.h"
#include "RateLimiter.h"
#include "Store.h"

namespace spdlog {
class logger;
}
namespace httplib {
class Server;
}

namespace anvil::server {

struct ServerConfig {
    std::string host = "127.0.0.1";
    int port = 8088;  // 0 takes any free port (see Port())
    // TLS when both are set: PEM certificate chain and private key.
    std::string certFile;
    std::string keyFile;
    std::size_t maxBody = 1024 * 1024;
    // Requests per second per client address, and the burst allowed; perSecond <= 0 is no limit.
    double ratePerSecond = 10;
    double rateBurst = 40;
    // Worker threads; each serves one connection at a time.
    int threads = 32;
    PasswordCost passwordCost = PasswordCost::Interactive();
    // Password hashes computed at once; each takes passwordCost.memory while it runs.
    int hashSlots = 4;
    // The leaderboard's top list is at most this long (the page shows as many).
    int topMax = 100;
};

class LeaderboardServer {
public:
    LeaderboardServer(Store& store, ServerConfig config, std::shared_ptr<spdlog::logger> log);
    ~LeaderboardServer();
    LeaderboardServer(const LeaderboardServer&) = delete;
    LeaderboardServer& operator=(const LeaderboardServer&) = delete;

    // Opens the listening socket; false, with the reason logged, when it cannot (or when the
    // certificate or key cannot be read).
    bool Bind();
    // The bound port (after Bind()).
    int Port() const { return m_port; }
    // Serves until Stop(); requests in flight are answered before it returns.
    void Run();
    // From any thread, also before Run() (which then returns at once).
    void Stop();

private:
    void Routes();

    Store& m_store;
    ServerConfig m_config;
    std::shared_ptr<spdlog::logger> m_log;
    std::unique_ptr<httplib::Server> m_http;
    RateLimiter m_limiter;
    std::counting_semaphore<256> m_hashSlots;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_running{false};
    int m_port = 0;
};

}  // namespace anvil::server
