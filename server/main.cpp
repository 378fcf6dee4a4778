// anvil-server: the leaderboard, sign-in, achievements and cloud copy server of Anvil.
// Command line, store, signals; the HTTP side is LeaderboardServer.
#include <pthread.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "Crypto.h"
#include "LeaderboardServer.h"
#include "SqliteStore.h"
#include "Store.h"

namespace {

namespace fs = std::filesystem;
using namespace anvil::server;

fs::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "anvil-server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local/share/anvil-server";
    return fs::path("anvil-server-data");
}

// "HOST:PORT", "[IPv6]:PORT"; false when it does not read.
bool ParseListen(const std::string& text, std::string& host, int& port) {
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 >= text.size()) return false;
    host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) return false;
    std::string digits = text.substr(colon + 1);
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::stoi(digits);
    return port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"anvil-server: Anvil's leaderboard, sign-in, achievements and cloud copy server"};
    std::string listen = "127.0.0.1:8088";
    std::string database;
    std::string dataDir;
    ServerConfig config;
    StoreOptions storeOptions;
    bool cheapHashes = false;
    cli.add_option("--listen", listen, "Address and port to serve on (port 0: any free port)")
        ->capture_default_str();
    cli.add_option(
        "--database", database,
        "sqlite:PATH or postgresql://... (default: sqlite file leaderboard.db in the data folder)");
    cli.add_option("--data-dir", dataDir,
                   "Folder of the embedded database (default $XDG_DATA_HOME/anvil-server or "
                   "~/.local/share/anvil-server)");
    auto* cert = cli.add_option("--cert", config.certFile, "PEM certificate chain: serve HTTPS")
                     ->check(CLI::ExistingFile);
    auto* key =
        cli.add_option("--key", config.keyFile, "PEM private key of --cert")->check(CLI::ExistingFile);
    cert->needs(key);
    key->needs(cert);
    cli.add_option("--rate-limit", config.ratePerSecond,
                   "Requests per second per client address (0: no limit)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--rate-burst", config.rateBurst, "Requests a client address may make at once")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    cli.add_option("--threads", config.threads, "Worker threads (one connection each at a time)")
        ->capture_default_str()
        ->check(CLI::Range(1, 1024));
    cli.add_option("--db-connections", storeOptions.connections, "PostgreSQL connections kept open")
        ->capture_default_str()
        ->check(CLI::Range(1, 256));
    cli.add_option("--max-body", config.maxBody, "Largest request body in bytes")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t{1024}, std::size_t{64} * 1024 * 1024));
    cli.add_flag("--cheap-password-hashes", cheapHashes,
                 "Argon2id at its lowest cost: for tests and benchmarks that register many players, never "
                 "for real players");
    std::string backupFile;
    auto* backup =
        cli.add_subcommand("backup", "Copy the SQLite database to FILE, also while a server serves it");
    backup->add_option("FILE", backupFile, "Where the copy goes (replaced whole)")->required();
    backup->fallthrough();
    cli.require_subcommand(0, 1);
    CLI11_PARSE(cli, argc, argv);

    auto log = spdlog::stdout_color_mt("anvil-server");
    log->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    log->flush_on(spdlog::level::info);

    if (!ParseListen(listen, config.host, config.port)) {
        log->error("--listen {}: expected HOST:PORT", listen);
        return 2;
    }
    if (!CryptoInit()) {
        log->error("libsodium cannot start");
        return 1;
    }
    if (cheapHashes) config.passwordCost = PasswordCost::Minimum();

    // Signals go to one thread that stops the server; every other thread is made with them blocked.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    if (*backup && database.starts_with("postgres")) {
        log->error("backup: the database is PostgreSQL; back it up with pg_dump (server/README.md)");
        return 2;
    }
    std::unique_ptr<Store> store;
    try {
        store = OpenStore(database, dataDir.empty() ? DefaultDataDir() : fs::path(dataDir), storeOptions);
    } catch (const StoreError& e) {
        log->error("{}", e.what());
        return 1;
    }
    fs::path folder = dataDir.empty() ? DefaultDataDir() : fs::path(dataDir);
    log->info("store: {} ({})", store->Kind(),
              database.empty() ? (folder / "leaderboard.db").string() : DescribeDatabase(database));
    for (const std::string& warning : store->Warnings()) log->warn("{}", warning);
    if (*backup) {
        try {
            // Any database but PostgreSQL's is SQLite's.
            static_cast<SqliteStore&>(*store).Backup(backupFile);
        } catch (const StoreError& e) {
            log->error("{}", e.what());
            return 1;
        }
        log->info("backup: {} written", backupFile);
        return 0;
    }

    int status = 0;
    {
        LeaderboardServer server(*store, config, log);
        if (!server.Bind()) return 1;
        log->info("listening on {}://{}:{}", config.certFile.empty() ? "http" : "https",
                  config.host.find(':') != std::string::npos ? "[" + config.host + "]" : config.host,
                  server.Port());
        std::atomic<bool> signalled{false};
        std::thread waiter([&] {
            int sig = 0;
            sigwait(&signals, &sig);
            signalled = true;
            log->info("stopping ({}): finishing requests in flight", sig == SIGINT ? "SIGINT" : "SIGTERM");
            server.Stop();
        });
        server.Run();
        // Run() ends through Stop(); should it end otherwise, the waiter still needs waking.
        if (!signalled) {
            status = 1;
            pthread_kill(waiter.native_handle(), SIGTERM);
        }
        waiter.join();
    }
    store.reset();
    log->info("stopped");
    return status;
}
