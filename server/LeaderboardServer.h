// LeaderboardServer: the HTTP side of anvil-server. Routes, their input checks and JSON replies,
// the per-address limits, access lines, metrics, the web folder and an orderly stop. A few io
// threads serve every connection (Boost.Beast on Asio, one coroutine per connection); store calls
// and password hashes run on pools of their own, so a slow one never holds up another connection.
// The API is described in server/README.md; keep the two in step.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Crypto.h"
#include "Network.h"
#include "Store.h"

namespace spdlog {
class logger;
}

namespace anvil::server {

struct ServerConfig {
    std::string host = "127.0.0.1";
    int port = 8088;  // 0 takes any free port (see Port())
    // TLS when both are set: PEM certificate chain and private key (read again by Reload()).
    std::string certFile;
    std::string keyFile;
    std::size_t maxBody = 1024 * 1024;
    // Requests per second per client address, and the burst allowed; perSecond <= 0 is no limit.
    double ratePerSecond = 10;
    double rateBurst = 40;
    // Sign-ins per second per client address, on top of the general rate.
    double signInRate = 0.5;
    double signInBurst = 10;
    // Threads that serve connections; 0: one for every two cores, and at least 4.
    int ioThreads = 0;
    // Store calls at once (each blocks a thread of the store pool while it runs).
    int threads = 16;
    // Store calls that may wait for a thread before requests are refused as busy.
    int storeQueue = 1024;
    PasswordCost passwordCost = PasswordCost::Interactive();
    // Password hashes computed at once, each on a thread of its own taking passwordCost.memory;
    // a sign-in that finds none free is refused at once. 0: one per core.
    int hashSlots = 0;
    // The leaderboard's top list is at most this long (the page shows as many).
    int topMax = 100;
    // Open connections in all, and from one address (a trusted proxy has no such cap).
    int maxConnections = 20000;
    int maxConnectionsPerAddress = 256;
    // The whole request header, the whole body, a kept-alive connection's wait for its next request.
    std::chrono::milliseconds headerTimeout{10000};
    std::chrono::milliseconds bodyTimeout{20000};
    std::chrono::milliseconds idleTimeout{5000};
    // A stop answers the requests already received for at most this long, then closes the rest.
    std::chrono::milliseconds stopTimeout{10000};
    // /healthz waits this long for the store.
    std::chrono::milliseconds healthTimeout{1000};
    // Besides loopback, the addresses that may read /metrics.
    std::vector<Cidr> metricsFrom;
    // Proxies whose X-Forwarded-For names the client.
    std::vector<Cidr> trustProxy;
    // A built web game served at /play/ (none when empty).
    std::string webRoot;
    // Cross-Origin-Opener-Policy and -Embedder-Policy on /play/, for a threaded web build.
    bool crossOriginIsolation = false;
    // The wall clock for what is stored with a time (raises, cloud copies, transfer codes' expiry);
    // the system's when empty. Tests move it on.
    std::function<std::chrono::system_clock::time_point()> clock;
};

class LeaderboardServer {
public:
    LeaderboardServer(Store& store, ServerConfig config, std::shared_ptr<spdlog::logger> log);
    ~LeaderboardServer();
    LeaderboardServer(const LeaderboardServer&) = delete;
    LeaderboardServer& operator=(const LeaderboardServer&) = delete;

    // Opens the listening socket; false, with the reason logged in one line, when it cannot (or
    // when the certificate or key cannot be read). AddressInUse() then tells the commonest cause.
    bool Bind();
    bool AddressInUse() const { return m_addressInUse; }
    // The bound port (after Bind()).
    int Port() const { return m_port; }
    // Serves until Stop(); the requests already received are answered before it returns.
    void Run();
    // From any thread, also before Run() (which then returns at once).
    void Stop();
    // Reads the certificate and key again for new connections; false (logged, the old pair kept)
    // when they do not read.
    bool Reload();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_host;
    int m_port = 0;
    bool m_addressInUse = false;
};

}  // namespace anvil::server
