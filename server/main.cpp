// anvil-server: the leaderboard, sign-in, achievements and cloud copy server of Anvil.
// Command line and environment, store, log, signals; the HTTP side is LeaderboardServer.
#include <pthread.h>
#include <spdlog/spdlog.h>
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "Crypto.h"
#include "LeaderboardServer.h"
#include "Logging.h"
#include "Network.h"
#include "SqliteStore.h"
#include "Store.h"

namespace {

namespace fs = std::filesystem;
using namespace anvil::server;

// An empty variable counts as unset, so XDG_DATA_HOME="" moves on to HOME. With neither set, the
// folder is relative to the directory the server was started in.
fs::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "anvil-server";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local/share/anvil-server";
    return fs::path("anvil-server-data");
}

// "HOST:PORT", "[IPv6]:PORT"; false when it does not read.
bool ParseListen(const std::string& text, std::string& host, int& port) {
    // The last colon splits the text, since an IPv6 host holds colons of its own: "[::1]:8088"
    // gives "[::1]" and "8088", and the brackets then come off to leave "::1".
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 >= text.size()) return false;
    host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) return false;
    std::string digits = text.substr(colon + 1);
    // At most five digits reach stoi, so it can neither throw nor overflow; "99999" still gets
    // through and is refused by the 65535 bound below. By then host and port have been written, so
    // a caller must not use them after false.
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::stoi(digits);
    return port <= 65535;
}

// The cast cuts off what is below a millisecond: 0.01 becomes 10 ms, 0.0015 becomes 1 ms. The
// option ranges end at 3600 s, far from any overflow.
std::chrono::milliseconds Seconds(double s) {
    return std::chrono::milliseconds(static_cast<std::int64_t>(s * 1000));
}

// Each connection takes a descriptor: allow as many as the system lets this process have.
void RaiseOpenFileLimit() {
    rlimit limit{};
    // A process may raise its soft limit up to the hard one without privileges. A failure is not
    // reported: the server then runs with the limit it had.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// The backup subcommand. PostgreSQL has its own tools for a consistent copy; SQLite's online
// backup is the store's to make (it knows its connections and its lock).
int Backup(const std::string& database, const fs::path& dataDir, const fs::path& dest, spdlog::logger& log) {
    if (database.starts_with("postgres")) {
        log.error("backup: the database is PostgreSQL; back it up with pg_dump (server/README.md)");
        return 2;
    }
    try {
        StoreOptions options;
        // Tells OpenStore that a running server may be serving the same file.
        options.forBackup = true;
        const std::unique_ptr<Store> store = OpenStore(database, dataDir, options);
        // Any database but PostgreSQL's is SQLite's.
        static_cast<SqliteStore&>(*store).Backup(dest);
    } catch (const StoreError& e) {
        log.error("backup: {}", e.what());
        return 1;
    }
    log.info("backup: {} written", dest.string());
    return 0;
}

// A CLI11 validator answers with an empty text to accept and with the message to refuse. main
// dereferences ParseCidr's result for these options without a second look, so both must go on
// using the same parser.
const CLI::Validator kCidr(
    [](std::string& text) { return ParseCidr(text) ? std::string() : "not an address range: " + text; },
    "CIDR");

}  // namespace

// The order matters: options, log, the backup shortcut, settings, signal mask, store, server, and
// then the teardown in reverse. After parsing, status 2 mostly means a setting to correct (log,
// listen address, server configuration, address in use) and 1 a failure while starting or running.
int main(int argc, char** argv) {
    CLI::App cli{"anvil-server: Anvil's leaderboard, sign-in, achievements and cloud copy server"};
    cli.set_version_flag("--version", std::string("anvil-server ") + ANVIL_VERSION);
    std::string listen = "127.0.0.1:8088";
    std::string database;
    std::string dataDir;
    ServerConfig config;
    StoreOptions storeOptions;
    LogOptions logOptions;
    bool cheapHashes = false;
    // Seconds as doubles, so that fractions can be given; they become the config's milliseconds
    // after parsing.
    double headerTimeout = 10, bodyTimeout = 20, idleTimeout = 5, stopTimeout = 10, healthTimeout = 1;
    std::vector<std::string> metricsFrom, trustProxy;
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
    // Each option needs the other, so a certificate without its key, or a key alone, is refused
    // while parsing.
    cert->needs(key);
    key->needs(cert);
    cli.add_option("--rate-limit", config.ratePerSecond,
                   "Requests per second per client address (0: no limit)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--rate-burst", config.rateBurst, "Requests a client address may make at once")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    cli.add_option("--sign-in-rate", config.signInRate,
                   "Sign-ins per second per client address, within the rate limit (0: no own limit)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--sign-in-burst", config.signInBurst, "Sign-ins a client address may make at once")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    cli.add_option("--threads", config.threads, "Store calls at once (threads of the store pool)")
        ->capture_default_str()
        ->check(CLI::Range(1, 1024));
    cli.add_option("--io-threads", config.ioThreads,
                   "Threads serving the connections (default: one for every two cores, at least 4)")
        ->check(CLI::Range(1, 256));
    cli.add_option("--hash-slots", config.hashSlots, "Password hashes at once (default: one per core)")
        ->check(CLI::Range(1, 1024));
    cli.add_option("--db-connections", storeOptions.connections, "PostgreSQL connections kept open")
        ->capture_default_str()
        ->check(CLI::Range(1, 256));
    // The bounds are written as size_t so that the range is checked in that type: 1 KiB up to 64
    // MiB (67108864 bytes).
    cli.add_option("--max-body", config.maxBody, "Largest request body in bytes")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t{1024}, std::size_t{64} * 1024 * 1024));
    cli.add_option("--max-connections", config.maxConnections, "Open connections in all")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    cli.add_option("--max-connections-per-address", config.maxConnectionsPerAddress,
                   "Open connections from one client address")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    cli.add_option("--header-timeout", headerTimeout, "Seconds for a whole request header")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 3600.0));
    cli.add_option("--body-timeout", bodyTimeout, "Seconds for a whole request body, and for a reply")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 3600.0));
    cli.add_option("--idle-timeout", idleTimeout,
                   "Seconds a kept-alive connection may wait for its next request")
        ->capture_default_str()
        ->check(CLI::Range(0.1, 3600.0));
    // Unlike the other timeouts this one may be 0, for a stop that does not wait.
    cli.add_option("--stop-timeout", stopTimeout, "Seconds a stop waits for the requests already received")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 3600.0));
    cli.add_option("--health-timeout", healthTimeout, "Seconds /healthz waits for the store")
        ->capture_default_str()
        ->check(CLI::Range(0.01, 60.0));
    cli.add_option("--metrics-from", metricsFrom, "Address ranges besides loopback that may read /metrics")
        ->delimiter(',')
        ->check(kCidr);
    cli.add_option("--trust-proxy", trustProxy,
                   "Address ranges of proxies whose X-Forwarded-For names the client")
        ->delimiter(',')
        ->check(kCidr);
    cli.add_option("--web-root", config.webRoot, "A built web game to serve at /play/")
        ->check(CLI::ExistingDirectory);
    cli.add_flag("--cross-origin-isolation", config.crossOriginIsolation,
                 "Send Cross-Origin-Opener-Policy and -Embedder-Policy with /play/ (a threaded web build)");
    cli.add_option("--log-format", logOptions.format, "text or json")
        ->capture_default_str()
        ->check(CLI::IsMember({"text", "json"}));
    cli.add_option("--log-level", logOptions.level, "debug, info, warn or error")
        ->capture_default_str()
        ->check(CLI::IsMember({"debug", "info", "warn", "error"}));
    cli.add_option("--log-file", logOptions.file, "Append the log to this file (SIGHUP reopens it)");
    cli.add_flag("--cheap-password-hashes", cheapHashes,
                 "Argon2id at its lowest cost: for tests and benchmarks that register many players, never "
                 "for real players");
    // `anvil-server backup FILE`: the same --database and --data-dir name the store to copy.
    auto* backup = cli.add_subcommand("backup",
                                      "Copy the SQLite store to FILE while servers use it, then exit "
                                      "(PostgreSQL: use pg_dump)");
    std::string backupFile;
    backup->add_option("FILE", backupFile, "Where the copy goes (replaced when it exists)")->required();
    // Lets the main options follow the subcommand as well: in `backup copy.db --data-dir DIR` the
    // subcommand does not know --data-dir and passes it up to the main command.
    backup->fallthrough();
    // Every option also from the environment (a password in --database then never shows in ps);
    // the command line wins.
    for (CLI::Option* option : cli.get_options()) {
        // The name comes without its dashes, so --max-body is read from ANVIL_SERVER_MAX_BODY. The
        // loop has to stay after the last add_option and before the parse, or an option would miss
        // its variable.
        std::string name = option->get_single_name();
        if (name.empty() || name == "help" || name == "version") continue;
        std::string env = "ANVIL_SERVER_";
        for (char c : name)
            env += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        option->envname(env);
    }
    // Returns from main with the parser's own exit code on --help, --version or a bad option.
    CLI11_PARSE(cli, argc, argv);

    std::shared_ptr<spdlog::logger> log;
    try {
        log = MakeLog(logOptions);
    } catch (const std::exception& e) {
        // There is no log yet, so stderr is the one place left to tell.
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }

    // Taken before the listen address, libsodium and the signal mask: a backup needs none of them,
    // and Ctrl+C still ends it in the usual way.
    if (*backup)
        return Backup(database, dataDir.empty() ? DefaultDataDir() : fs::path(dataDir), backupFile, *log);

    if (!ParseListen(listen, config.host, config.port)) {
        log->error("--listen {}: expected HOST:PORT", listen);
        return 2;
    }
    // libsodium has to be initialised before its functions are used, so this precedes the server.
    if (!CryptoInit()) {
        log->error("libsodium cannot start");
        return 1;
    }
    if (cheapHashes) config.passwordCost = PasswordCost::Minimum();
    config.headerTimeout = Seconds(headerTimeout);
    config.bodyTimeout = Seconds(bodyTimeout);
    config.idleTimeout = Seconds(idleTimeout);
    config.stopTimeout = Seconds(stopTimeout);
    config.healthTimeout = Seconds(healthTimeout);
    for (const auto& text : metricsFrom) config.metricsFrom.push_back(*ParseCidr(text));
    for (const auto& text : trustProxy) config.trustProxy.push_back(*ParseCidr(text));
    RaiseOpenFileLimit();

    // Signals go to one thread that stops the server; every other thread is made with them blocked.
    sigset_t signals;
    // The same set serves the mask here and sigwait below, which needs its signals blocked.
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // A new thread inherits its creator's mask, so this comes before the store and the server are
    // made; an unblocked thread could take SIGTERM with its default action and end the process
    // without a proper stop. A signal that arrives during the start stays pending until the waiter
    // asks for it.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    // Declared outside the server's block because the server works on a reference to it and must
    // be gone first.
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

    int status = 0;
    {
        std::unique_ptr<LeaderboardServer> server;
        try {
            server = std::make_unique<LeaderboardServer>(*store, config, log);
        } catch (const std::exception& e) {
            log->error("{}", e.what());
            return 2;
        }
        // Binding comes before the waiter thread exists, so this return leaves no running thread
        // behind.
        if (!server->Bind()) return server->AddressInUse() ? 2 : 1;
        // The port is asked of the server, since --listen may have given 0. An IPv6 host gets its
        // brackets back: "::1" is shown as [::1].
        log->info("listening on {}://{}:{}", config.certFile.empty() ? "http" : "https",
                  config.host.find(':') != std::string::npos ? "[" + config.host + "]" : config.host,
                  server->Port());
        std::atomic<bool> signalled{false};
        std::thread waiter([&] {
            for (;;) {
                int sig = 0;
                // sigwait hands the signal over as an ordinary return value, so the code after it
                // may log and take locks, which a signal handler may not.
                sigwait(&signals, &sig);
                if (sig == SIGHUP) {
                    if (!ReopenLog(log)) std::fprintf(stderr, "SIGHUP: cannot reopen the log file\n");
                    log->info("SIGHUP: log reopened");
                    server->Reload();
                    continue;
                }
                // Set before Stop(), so that once Run() returns because of it the main thread
                // already reads true and keeps status 0.
                signalled = true;
                log->info("stopping ({}): answering the requests already received",
                          sig == SIGINT ? "SIGINT" : "SIGTERM");
                server->Stop();
                // The signals stay blocked after the waiter has ended, so a second Ctrl+C does not
                // cut the stop short.
                return;
            }
        });
        // Holds the main thread for as long as the server serves.
        server->Run();
        // Run() ends through Stop(); should it end otherwise, the waiter still needs waking.
        if (!signalled) {
            // Nobody asked for this end, so the process reports a failure.
            status = 1;
            // The waiter sits in sigwait for exactly this signal: it is woken, not killed.
            pthread_kill(waiter.native_handle(), SIGTERM);  // NOLINT(bugprone-bad-signal-to-kill-thread)
        }
        // The waiter uses the server, the log and the signal set by reference, so it must end
        // before the block does; destroying a std::thread that was not joined would also terminate
        // the process.
        waiter.join();
    }
    // Closed by hand, so that "stopped" is logged after the store is gone.
    store.reset();
    log->info("stopped");
    return status;
}
