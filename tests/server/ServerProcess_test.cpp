// anvil-server as a program and its stop: the real executable started and stopped by a signal,
// a request in flight answered before the server stops, TLS with a certificate.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <regex>
#include <sstream>

#include "server/ServerHarness.h"
#include "support/Process.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"

namespace server_test {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

// The server program running in the background, its output going to a file in a folder of its own.
class ServerProcess {
public:
    explicit ServerProcess(const std::vector<std::string>& args)
        : m_dir(testing_support::MakeTempDir("server")), m_process(Argv(args), m_dir / "out") {}
    ~ServerProcess() {
        m_process.StopWith(SIGKILL);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    const fs::path& Dir() const { return m_dir; }
    std::string Output() const { return m_process.Output(); }
    int WaitForPort() const { return m_process.WaitForPort(); }
    int StopWith(int sig) { return m_process.StopWith(sig); }
    pid_t Pid() const { return m_process.Pid(); }

private:
    static std::vector<std::string> Argv(const std::vector<std::string>& args) {
        std::vector<std::string> argv{ANVIL_SERVER_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
    fs::path m_dir;
    testing_support::BackgroundProcess m_process;
};

TEST(ServerProcess, ServesOnTheEmbeddedStoreAndStopsCleanlyOnATerminateSignal) {
    for (int sig : {SIGTERM, SIGINT}) {
        auto dataDir = testing_support::MakeTempDir("server-data");
        ServerProcess server(
            {"--listen", "127.0.0.1:0", "--data-dir", dataDir.string(), "--cheap-password-hashes"});
        int port = server.WaitForPort();
        ASSERT_GT(port, 0) << server.Output();
        httplib::Client client("127.0.0.1", port);
        const std::string pass = "secret-pass-0123456789";
        auto login = client.Post("/Login_step.php", "UserID=proc&Pass=" + pass + "&NickName=Proc",
                                 "application/x-www-form-urlencoded");
        ASSERT_TRUE(login);
        ASSERT_EQ(login->status, 200);
        std::string token = Body(login)["TbID"];
        EXPECT_EQ(client.Post("/score", Bearer(token), R"({"grade":77})", "application/json")->status, 200);

        EXPECT_EQ(server.StopWith(sig), 0) << server.Output();
        std::string out = server.Output();
        EXPECT_NE(out.find("\"POST /Login_step.php\" 200"), std::string::npos) << out;
        EXPECT_NE(out.find("stopped"), std::string::npos) << out;
        // The log never holds a secret.
        EXPECT_EQ(out.find(pass), std::string::npos) << out;
        EXPECT_EQ(out.find(token), std::string::npos) << out;
        // The embedded default is one file in the data folder, and the score is in it.
        ASSERT_TRUE(fs::exists(dataDir / "leaderboard.db"));
        auto store = OpenStore("", dataDir);
        EXPECT_EQ(store->Top(10).at(0).value, 77);
        store.reset();
        fs::remove_all(dataDir);
    }
}

TEST(ServerProcess, RefusesABadCommandLine) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--listen", "nowhere"},
                                          {"--cert", "/nonexistent.pem"},
                                          {"--database", "mysql://x"}}) {
        args.insert(args.end(), {"--data-dir", testing_support::MakeTempDir("server-bad").string()});
        std::vector<std::string> argv{ANVIL_SERVER_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        auto r = testing_support::RunProcess(argv);
        EXPECT_NE(r.status, 0) << args[0];
    }
}

// The resident memory of a process in bytes, from /proc.
std::size_t ResidentBytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) return std::stoul(line.substr(6)) * 1024;
    }
    return 0;
}

// A request that never ends, sent until the server answers or stops reading.
int Flood(int port, const std::string& head, const std::string& piece, std::size_t total) {
    RawConnection c(port);
    if (!c.Send(head)) return 0;
    for (std::size_t sent = 0; sent < total && !c.Readable(0ms); sent += piece.size()) {
        if (!c.Send(piece)) break;
    }
    return c.Read().status;
}

TEST(ServerProcess, OversizedRequestsAreRefusedWithTheServersMemoryBounded) {
    auto dataDir = testing_support::MakeTempDir("server-flood");
    ServerProcess server({"--listen", "127.0.0.1:0", "--data-dir", dataDir.string(), "--max-body", "65536"});
    int port = server.WaitForPort();
    ASSERT_GT(port, 0) << server.Output();
    httplib::Client warm("127.0.0.1", port);
    ASSERT_EQ(warm.Get("/healthz")->status, 200);
    std::size_t before = ResidentBytes(server.Pid());
    const std::string score = "POST /score HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n";
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    // 200 MiB chunked, 400 MiB declared, 160 MB of header lines, each on four connections at once.
    std::vector<std::thread> floods;
    std::atomic<int> refused{0};
    for (int i = 0; i < 4; ++i) {
        floods.emplace_back([&] {
            refused += Flood(port, score + "Transfer-Encoding: chunked\r\n\r\n", chunk, 200u << 20) == 413;
            refused += Flood(port, score + "Content-Length: 419430400\r\n\r\n", std::string(0x10000, 'x'),
                             400u << 20) == 413;
            refused += Flood(port, "GET /healthz HTTP/1.1\r\n", "X-Pad: " + std::string(1000, 'a') + "\r\n",
                             160u * 1000 * 1000) == 431;
        });
    }
    for (auto& t : floods) t.join();
    EXPECT_EQ(refused, 12);
    std::size_t after = ResidentBytes(server.Pid());
    EXPECT_LT(after, before + (48u << 20)) << before << " -> " << after;
    EXPECT_EQ(warm.Get("/healthz")->status, 200);
    EXPECT_EQ(server.StopWith(SIGTERM), 0) << server.Output();
    fs::remove_all(dataDir);
}

TEST(ServerProcess, ATerminateSignalAnswersEverySignInAlreadyReceived) {
    auto dataDir = testing_support::MakeTempDir("server-term");
    // Real password costs and two hash slots: most sign-ins find them busy, two are hashing.
    ServerProcess server({"--listen", "127.0.0.1:0", "--data-dir", dataDir.string(), "--hash-slots", "2",
                          "--sign-in-rate", "0", "--rate-limit", "0"});
    int port = server.WaitForPort();
    ASSERT_GT(port, 0) << server.Output();
    constexpr int kClients = 40;
    std::vector<std::unique_ptr<RawConnection>> clients;
    for (int i = 0; i < kClients; ++i) {
        std::string body = "UserID=term" + std::to_string(i) + "&Pass=0123456789abcdef&NickName=T";
        clients.push_back(std::make_unique<RawConnection>(port));
        clients.back()->Send(
            "POST /Login_step.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            "Content-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body);
    }
    // Every sign-in read before the stop (a loaded machine reads them later than at once): each
    // is hashing, answered, or refused at once for want of a slot.
    httplib::Client admin("127.0.0.1", port);
    auto metric = [](const std::string& text, const std::string& name) {
        const auto at = text.find("\n" + name + " ");
        return at == std::string::npos ? 0 : std::stoi(text.substr(at + name.size() + 2));
    };
    for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(20ms)) {
        auto m = admin.Get("/metrics");
        if (!m) continue;
        const int read = metric(m->body, "anvil_hash_slot_refusals_total") +
                         metric(m->body, "anvil_hash_slots_busy") +
                         metric(m->body, "anvil_requests_total{route=\"/Login_step.php\",status=\"200\"}");
        if (read >= kClients) break;
    }
    kill(server.Pid(), SIGTERM);
    int ok = 0, busy = 0;
    for (auto& c : clients) {
        auto r = c->Read();
        ok += r.status == 200;
        busy += r.status == 503 && r.headers["retry-after"] == "1";
    }
    EXPECT_EQ(ok + busy, kClients);
    EXPECT_GE(ok, 1);
    EXPECT_EQ(server.StopWith(SIGTERM), 0) << server.Output();
    fs::remove_all(dataDir);
}

TEST(ServerProcess, ASecondServerOnABusyAddressSaysSoAndExitsWithStatusTwo) {
    auto dataDir = testing_support::MakeTempDir("server-busy");
    ServerProcess first({"--listen", "127.0.0.1:0", "--data-dir", dataDir.string()});
    int port = first.WaitForPort();
    ASSERT_GT(port, 0) << first.Output();
    auto second =
        testing_support::RunProcess({ANVIL_SERVER_EXE, "--listen", "127.0.0.1:" + std::to_string(port),
                                     "--data-dir", testing_support::MakeTempDir("server-busy2").string()});
    EXPECT_EQ(second.status, 2) << second.out << second.err;
    EXPECT_NE(second.out.find("the address is in use"), std::string::npos) << second.out;
    // The first keeps every player.
    httplib::Client client("127.0.0.1", port);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(client.Get("/healthz")->status, 200);
    EXPECT_EQ(first.StopWith(SIGTERM), 0);
    fs::remove_all(dataDir);
}

TEST(ServerProcess, OptionsComeFromTheEnvironmentTooAndAFlagWins) {
    auto version = testing_support::RunProcess({ANVIL_SERVER_EXE, "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("anvil-server ")) << version.out;
    auto dataDir = testing_support::MakeTempDir("server-env");
    setenv("ANVIL_SERVER_LISTEN", "127.0.0.1:1", 1);
    setenv("ANVIL_SERVER_DATA_DIR", dataDir.c_str(), 1);
    setenv("ANVIL_SERVER_LOG_FORMAT", "json", 1);
    setenv("ANVIL_SERVER_CHEAP_PASSWORD_HASHES", "true", 1);
    {
        ServerProcess server({"--listen", "127.0.0.1:0"});
        unsetenv("ANVIL_SERVER_LISTEN");
        unsetenv("ANVIL_SERVER_DATA_DIR");
        unsetenv("ANVIL_SERVER_LOG_FORMAT");
        unsetenv("ANVIL_SERVER_CHEAP_PASSWORD_HASHES");
        int port = server.WaitForPort();
        ASSERT_GT(port, 0) << server.Output();
        EXPECT_TRUE(fs::exists(dataDir / "leaderboard.db"));
        // Every line is one JSON object with a UTC time.
        std::istringstream lines(server.Output());
        std::string line;
        while (std::getline(lines, line)) {
            json entry = json::parse(line, nullptr, false);
            ASSERT_TRUE(entry.is_object()) << line;
            EXPECT_TRUE(entry["time"].get<std::string>().ends_with("+00:00")) << line;
        }
        EXPECT_EQ(server.StopWith(SIGTERM), 0);
    }
    fs::remove_all(dataDir);
}

TEST(ServerProcess, HangupReadsTheCertificateAgainAndReopensTheLog) {
    auto dir = testing_support::MakeTempDir("server-hup");
    auto makeCert = [&](const std::string& name) {
        return testing_support::RunProcess({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048",
                                            "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-keyout",
                                            (dir / (name + "-key.pem")).string(), "-out",
                                            (dir / (name + "-cert.pem")).string()})
                   .status == 0;
    };
    if (!makeCert("a") || !makeCert("b")) GTEST_SKIP() << "openssl cannot make a test certificate";
    fs::copy_file(dir / "a-cert.pem", dir / "cert.pem");
    fs::copy_file(dir / "a-key.pem", dir / "key.pem");
    ServerProcess server({"--listen", "127.0.0.1:0", "--data-dir", (dir / "data").string(), "--cert",
                          (dir / "cert.pem").string(), "--key", (dir / "key.pem").string(), "--log-file",
                          (dir / "log").string()});
    int port = 0;
    for (int i = 0; i < 200 && port == 0; ++i) {
        std::smatch m;
        std::string log = testing_support::ReadBytes(dir / "log");
        static const std::regex line(R"(listening on https://127\.0\.0\.1:(\d+))");
        if (std::regex_search(log, m, line)) port = std::stoi(m[1]);
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_GT(port, 0) << server.Output();
    auto trusts = [&](const std::string& name) {
        httplib::SSLClient client("127.0.0.1", port);
        client.set_ca_cert_path((dir / (name + "-cert.pem")).c_str());
        client.enable_server_certificate_verification(true);
        auto r = client.Get("/healthz");
        return r && r->status == 200;
    };
    EXPECT_TRUE(trusts("a"));
    EXPECT_FALSE(trusts("b"));
    // A renewed certificate, and the log moved aside as a rotation does.
    fs::copy_file(dir / "b-cert.pem", dir / "cert.pem", fs::copy_options::overwrite_existing);
    fs::copy_file(dir / "b-key.pem", dir / "key.pem", fs::copy_options::overwrite_existing);
    fs::rename(dir / "log", dir / "log.1");
    kill(server.Pid(), SIGHUP);
    for (int i = 0; i < 100 && !fs::exists(dir / "log"); ++i) std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(trusts("b"));
    EXPECT_FALSE(trusts("a"));
    // Access lines are written within a second.
    bool logged = false;
    for (int i = 0; i < 150 && !logged; ++i) {
        logged = testing_support::ReadBytes(dir / "log").find("\"GET /healthz\" 200") != std::string::npos;
        if (!logged) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(logged);
    EXPECT_EQ(server.StopWith(SIGTERM), 0) << testing_support::ReadBytes(dir / "log");
    fs::remove_all(dir);
}

TEST(ServerStop, ARequestInFlightIsAnsweredBeforeTheServerStops) {
    StorePlace place("sqlite");
    auto inner = place.Open();
    GatedStore gated(*inner);
    RunningServer server(gated, TestConfig());
    ASSERT_TRUE(server.Bound());

    int status = 0;
    std::thread client([&] {
        httplib::Client c("127.0.0.1", server.Port());
        auto reply = c.Post("/Login_step.php", "UserID=late&Pass=0123456789abcdef&NickName=Late",
                            "application/x-www-form-urlencoded");
        status = reply ? reply->status : -1;
    });
    gated.WaitUntilEntered();
    std::thread stopper([&] { server.Server().Stop(); });
    std::this_thread::sleep_for(50ms);
    gated.Open();
    stopper.join();
    client.join();
    server.Join();
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(inner->FindAccount("late"));
}

TEST(ServerTls, ServesHttpsWithTheGivenCertificate) {
    auto dir = testing_support::MakeTempDir("server-tls");
    auto made = testing_support::RunProcess(
        {"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
         "/CN=127.0.0.1", "-keyout", (dir / "key.pem").string(), "-out", (dir / "cert.pem").string()});
    if (made.status != 0) GTEST_SKIP() << "openssl cannot make a test certificate: " << made.err;
    StorePlace place("sqlite");
    auto store = place.Open();
    ServerConfig config = TestConfig();
    config.certFile = (dir / "cert.pem").string();
    config.keyFile = (dir / "key.pem").string();
    RunningServer server(*store, config);
    ASSERT_TRUE(server.Bound());
    httplib::SSLClient client("127.0.0.1", server.Port());
    client.set_ca_cert_path((dir / "cert.pem").c_str());
    client.enable_server_certificate_verification(true);
    auto r = client.Get("/healthz");
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 200);
    // Plain HTTP on the TLS port gets no reply.
    httplib::Client plain("127.0.0.1", server.Port());
    plain.set_read_timeout(2, 0);
    auto p = plain.Get("/healthz");
    EXPECT_TRUE(!p || p->status != 200);

    // A key that does not read is refused when binding.
    std::ofstream(dir / "bad.pem") << "not a key";
    ServerConfig bad = TestConfig();
    bad.certFile = (dir / "cert.pem").string();
    bad.keyFile = (dir / "bad.pem").string();
    LeaderboardServer refused(*store, bad, QuietLog());
    EXPECT_FALSE(refused.Bind());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace server_test
