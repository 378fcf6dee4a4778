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

#include "server/ServerHarness.h"
#include "support/Process.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"

namespace server_test {
namespace {

using namespace std::chrono_literals;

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

// A store whose sign-in lookup waits until the test lets it go, to hold a request in flight.
class GatedStore : public Store {
public:
    explicit GatedStore(Store& inner) : m_inner(inner) {}
    void WaitUntilEntered() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_entered; });
    }
    void Open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

    std::string_view Kind() const override { return m_inner.Kind(); }
    void Ping() override { m_inner.Ping(); }
    std::optional<Account> FindAccount(std::string_view userId) override {
        std::unique_lock lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
        lock.unlock();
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

private:
    Store& m_inner;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
};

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
