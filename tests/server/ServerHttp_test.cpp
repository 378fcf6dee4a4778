// The server's HTTP as an attacker and an operator meet it: strict framing, bounded sizes and
// times, pipelining, many slow connections, a stop that answers what it has read, the limits of
// hashing and health checks, the client's address behind a proxy, and the web folder.
#include <atomic>
#include <fstream>

#include "server/ServerHarness.h"

namespace server_test {
namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

const std::string kKey = "Authorization: Bearer 0123456789abcdef0123456789abcdef\r\n";
const std::string kScore =
    "POST /score HTTP/1.1\r\nHost: x\r\n" + kKey + "Content-Type: application/json\r\n";

double Since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

class ServerHttp : public ::testing::Test {
protected:
    void Start(ServerConfig config) {
        m_server.reset();
        m_server = std::make_unique<RunningServer>(*m_store, std::move(config));
        ASSERT_TRUE(m_server->Bound());
    }
    int Port() const { return m_server->Port(); }
    RawConnection::Reply Ask(const std::string& request) {
        RawConnection c(Port());
        c.Send(request);
        return c.Read();
    }

    StorePlace m_place{"sqlite"};
    std::unique_ptr<Store> m_store = m_place.Open();
    std::unique_ptr<RunningServer> m_server;
};

struct RawCase {
    const char* what;
    std::string request;
    int status;
};

TEST_F(ServerHttp, EachFramingAndEncodingHasItsStatus) {
    ServerConfig config = TestConfig();
    config.maxBody = 4096;
    Start(config);
    std::string chunks;
    for (int i = 0; i < 8; ++i) chunks += "400\r\n" + std::string(1024, ' ') + "\r\n";
    const std::vector<RawCase> cases = {
        {"chunked within the limit",
         kScore + "Transfer-Encoding: chunked\r\n\r\nb\r\n{\"grade\":1}\r\n0\r\n\r\n", 401},
        {"two Content-Length", kScore + "Content-Length: 11\r\nContent-Length: 11\r\n\r\n{\"grade\":1}", 400},
        {"a Content-Length list", kScore + "Content-Length: 11, 11\r\n\r\n{\"grade\":1}", 400},
        {"Content-Length then chunked",
         kScore + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"chunked then Content-Length",
         kScore + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n", 400},
        {"another transfer coding", kScore + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", 400},
        {"a header line without a colon", kScore + "NoColonHere\r\nContent-Length: 0\r\n\r\n", 400},
        {"a bad chunk size", kScore + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
        {"a request line that does not read", "HELLO THERE\r\n\r\n", 400},
        {"an absolute target", "GET http://x/healthz HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"a gzip body", kScore + "Content-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc", 415},
        {"a deflate body",
         kScore + "Content-Encoding: deflate\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 415},
        {"Content-Length above the limit", kScore + "Content-Length: 4097\r\n\r\n", 413},
        {"chunks adding up above the limit", kScore + "Transfer-Encoding: chunked\r\n\r\n" + chunks, 413},
        {"a header section above 16 KiB",
         "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(17000, 'a') + "\r\n\r\n", 431},
        {"many header lines above 16 KiB",
         [] {
             std::string r = "GET /healthz HTTP/1.1\r\nHost: x\r\n";
             for (int i = 0; i < 2000; ++i) r += "X-" + std::to_string(i) + ": a\r\n";
             return r + "\r\n";
         }(),
         431},
    };
    for (const RawCase& c : cases) {
        auto reply = Ask(c.request);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.body;
        if (reply.status >= 400) {
            EXPECT_TRUE(json::parse(reply.body, nullptr, false).contains("error")) << c.what;
        }
    }
    // Range is not served: the whole page comes.
    auto whole = Ask("GET / HTTP/1.1\r\nHost: x\r\nRange: bytes=0-10\r\n\r\n");
    EXPECT_EQ(whole.status, 200);
    EXPECT_FALSE(whole.headers.contains("content-range"));
    EXPECT_GT(whole.body.size(), 11u);
}

TEST_F(ServerHttp, PipelinedRequestsAreAnsweredInOrder) {
    Start(TestConfig());
    RawConnection c(Port());
    c.Send(
        "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\nGET /leaderboard?top=1 HTTP/1.1\r\nHost: x\r\n\r\n"
        "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n" +
        kScore + "Content-Length: 11\r\n\r\n{\"grade\":1}");
    EXPECT_EQ(json::parse(c.Read().body)["status"], "ok");
    EXPECT_TRUE(json::parse(c.Read().body).contains("ranked"));
    EXPECT_EQ(c.Read().status, 404);
    EXPECT_EQ(c.Read().status, 401);
    // A client that asks before sending its body is told to go on.
    c.Send(kScore + "Expect: 100-continue\r\nContent-Length: 11\r\n\r\n");
    EXPECT_EQ(c.Read().status, 100);
    c.Send("{\"grade\":1}");
    EXPECT_EQ(c.Read().status, 401);
}

TEST_F(ServerHttp, SlowAndIdleConnectionsNeitherStopOthersNorOutstayTheirDeadlines) {
    ServerConfig config = TestConfig();
    config.headerTimeout = 1s;
    config.idleTimeout = 1s;
    config.maxConnectionsPerAddress = 1000;
    Start(config);
    std::vector<std::unique_ptr<RawConnection>> idle, kept, slow;
    for (int i = 0; i < 200; ++i) idle.push_back(std::make_unique<RawConnection>(Port()));
    for (int i = 0; i < 50; ++i) {
        kept.push_back(std::make_unique<RawConnection>(Port()));
        kept.back()->Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
        ASSERT_EQ(kept.back()->Read().status, 200);
    }
    for (int i = 0; i < 50; ++i) {
        slow.push_back(std::make_unique<RawConnection>(Port()));
        slow.back()->Send("GET /healthz HTTP/1.1\r\n");
    }
    auto start = std::chrono::steady_clock::now();
    std::atomic<bool> trickling{true};
    // One header line every 100 ms on each slow connection, for as long as the server takes it.
    std::thread trickle([&] {
        for (int line = 0; trickling; ++line) {
            for (auto& c : slow) c->Send("X-" + std::to_string(line) + ": a\r\n");
            std::this_thread::sleep_for(100ms);
        }
    });
    // Someone else is answered at once.
    httplib::Client other("127.0.0.1", Port());
    auto asked = std::chrono::steady_clock::now();
    auto r = other.Get("/healthz");
    double waited = Since(asked);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_LT(waited, 2.0);
    // The whole header has a deadline, however steadily it trickles; idle ones close too.
    EXPECT_TRUE(slow.front()->ClosedWithin(3s));
    EXPECT_TRUE(kept.front()->ClosedWithin(3s));
    EXPECT_TRUE(idle.front()->ClosedWithin(3s));
    EXPECT_LT(Since(start), 3.0);
    trickling = false;
    trickle.join();
}

TEST_F(ServerHttp, OneAddressHasACapOfOpenConnections) {
    ServerConfig config = TestConfig();
    config.maxConnectionsPerAddress = 3;
    Start(config);
    std::vector<std::unique_ptr<RawConnection>> open;
    for (int i = 0; i < 3; ++i) open.push_back(std::make_unique<RawConnection>(Port()));
    std::this_thread::sleep_for(100ms);
    RawConnection extra(Port());
    EXPECT_TRUE(extra.ClosedWithin(2s));
    open[0]->Send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(open[0]->Read().status, 200);
    open.pop_back();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Ask("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n").status, 200);
}

TEST_F(ServerHttp, AStopAnswersEveryRequestAlreadyReceivedWithinItsDeadline) {
    GatedStore gated(*m_store);
    ServerConfig config = TestConfig();
    config.threads = 4;
    config.hashSlots = 32;
    config.stopTimeout = 1500ms;
    config.headerTimeout = 10s;
    m_server = std::make_unique<RunningServer>(gated, config);
    ASSERT_TRUE(m_server->Bound());
    // Twenty sign-ins: four held at the store, the rest waiting behind them.
    constexpr int kClients = 20;
    std::vector<std::unique_ptr<RawConnection>> clients;
    for (int i = 0; i < kClients; ++i) {
        std::string body = "UserID=stop" + std::to_string(i) + "&Pass=0123456789abcdef&NickName=S";
        clients.push_back(std::make_unique<RawConnection>(Port()));
        clients.back()->Send(
            "POST /Login_step.php HTTP/1.1\r\nHost: x\r\nContent-Type: "
            "application/x-www-form-urlencoded\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body);
    }
    RawConnection idle(Port());
    RawConnection trickler(Port());
    trickler.Send("GET /healthz HTTP/1.1\r\n");
    gated.WaitUntilEntered(4);
    std::this_thread::sleep_for(200ms);
    auto stopped = std::chrono::steady_clock::now();
    m_server->Server().Stop();
    EXPECT_TRUE(idle.ClosedWithin(1s));
    std::this_thread::sleep_for(100ms);
    gated.Open();
    int answered = 0;
    for (auto& c : clients) {
        auto r = c->Read();
        answered += r.status == 200;
        EXPECT_EQ(r.headers["connection"], "close");
    }
    EXPECT_EQ(answered, kClients);
    // A client trickling its header in does not hold the stop past its deadline.
    for (int i = 0; i < 30 && !trickler.Readable(100ms); ++i) trickler.Send("X: a\r\n");
    m_server->Join();
    EXPECT_LT(Since(stopped), 4.0);
    for (int i = 0; i < kClients; ++i) EXPECT_TRUE(m_store->FindAccount("stop" + std::to_string(i))) << i;
}

TEST_F(ServerHttp, HealthHasItsOwnDeadlineAndHashSlotsRefuseAtOnceWhenFull) {
    {
        GatedStore hanging(*m_store, /*gatePing=*/true);
        ServerConfig config = TestConfig();
        config.healthTimeout = 300ms;
        RunningServer server(hanging, config);
        ASSERT_TRUE(server.Bound());
        httplib::Client c("127.0.0.1", server.Port());
        auto asked = std::chrono::steady_clock::now();
        auto r = c.Get("/healthz");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 503);
        EXPECT_LT(Since(asked), 1.5);
        // Other requests go on meanwhile.
        EXPECT_EQ(c.Get("/leaderboard")->status, 200);
        hanging.Open();
        EXPECT_EQ(c.Get("/healthz")->status, 200);
        server.Server().Stop();
    }
    GatedStore gated(*m_store);
    ServerConfig config = TestConfig();
    config.hashSlots = 1;
    RunningServer server(gated, config);
    const std::string form = "UserID=a&Pass=0123456789abcdef&NickName=A";
    std::thread first([&] {
        httplib::Client c("127.0.0.1", server.Port());
        c.Post("/Login_step.php", form, "application/x-www-form-urlencoded");
    });
    gated.WaitUntilEntered();
    httplib::Client c("127.0.0.1", server.Port());
    auto asked = std::chrono::steady_clock::now();
    auto busy = c.Post("/Login_step.php", "UserID=b&Pass=0123456789abcdef&NickName=B",
                       "application/x-www-form-urlencoded");
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->status, 503);
    EXPECT_EQ(busy->get_header_value("Retry-After"), "1");
    EXPECT_LT(Since(asked), 1.0);
    EXPECT_EQ(c.Get("/metrics")->body.find("anvil_hash_slot_refusals_total 1") != std::string::npos, true);
    gated.Open();
    first.join();
    EXPECT_EQ(c.Post("/Login_step.php", "UserID=b&Pass=0123456789abcdef&NickName=B",
                     "application/x-www-form-urlencoded")
                  ->status,
              200);
}

TEST_F(ServerHttp, SignInHasItsOwnRateAndTheOperatorsEndpointsAreOutsideTheLimit) {
    ServerConfig config = TestConfig();
    config.ratePerSecond = 0.1;
    config.rateBurst = 3;
    config.signInRate = 0.1;
    config.signInBurst = 1;
    Start(config);
    httplib::Client c("127.0.0.1", Port());
    auto login = [&](const char* id) {
        return c
            .Post("/Login_step.php", std::string("UserID=") + id + "&Pass=0123456789abcdef&NickName=R",
                  "application/x-www-form-urlencoded")
            ->status;
    };
    EXPECT_EQ(login("r1"), 200);
    EXPECT_EQ(login("r2"), 429);
    EXPECT_FALSE(m_store->FindAccount("r2"));
    // A 404 takes from the general rate like any request; /healthz and /metrics do not.
    EXPECT_EQ(c.Get("/nothing")->status, 404);
    EXPECT_EQ(c.Get("/nothing")->status, 429);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(c.Get("/healthz")->status, 200);
        EXPECT_EQ(c.Get("/metrics")->status, 200);
    }
    std::string metrics = c.Get("/metrics")->body;
    for (const char* line :
         {"anvil_requests_total{route=\"/Login_step.php\",status=\"200\"} 1",
          "anvil_refusals_total{cause=\"sign_in_rate\"} 1", "anvil_refusals_total{cause=\"rate\"} 1",
          "anvil_open_connections ", "anvil_request_duration_seconds_bucket{le=\"+Inf\"}",
          "anvil_store_errors_total 0", "anvil_hash_slots 16"})
        EXPECT_NE(metrics.find(line), std::string::npos) << line << "\n" << metrics;
}

TEST_F(ServerHttp, TheClientAddressComesFromXForwardedForOnlyFromTrustedProxies) {
    ServerConfig config = TestConfig();
    config.ratePerSecond = 0.01;
    config.rateBurst = 1;
    auto limited = [&](const std::string& forwardedFor) {
        return Ask("GET /leaderboard HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: " + forwardedFor + "\r\n\r\n")
            .status;
    };
    Start(config);
    EXPECT_EQ(limited("203.0.113.1"), 200);
    EXPECT_EQ(limited("203.0.113.2"), 429);  // not a trusted proxy: the header is ignored

    config.trustProxy = {*ParseCidr("127.0.0.0/8")};
    Start(config);
    EXPECT_EQ(limited("203.0.113.1"), 200);
    EXPECT_EQ(limited("203.0.113.2"), 200);
    EXPECT_EQ(limited("203.0.113.1"), 429);
    // The rightmost address that is not a proxy counts; what the client put before it does not.
    EXPECT_EQ(limited("198.51.100.9, 203.0.113.2, 127.0.0.5"), 429);
}

TEST(ServerNetwork, RangesAndForwardedAddressesRead) {
    auto range = ParseCidr("10.1.2.3/8");
    ASSERT_TRUE(range);
    EXPECT_TRUE(range->Contains(*ParseAddress("10.200.0.1")));
    EXPECT_FALSE(range->Contains(*ParseAddress("11.0.0.1")));
    EXPECT_TRUE(ParseCidr("2001:db8::/32")->Contains(*ParseAddress("2001:db8:1::5")));
    EXPECT_FALSE(ParseCidr("2001:db8::/32")->Contains(*ParseAddress("10.0.0.1")));
    EXPECT_TRUE(ParseCidr("::ffff:0:0/96")->Contains(*ParseAddress("10.0.0.1")));
    for (const char* bad : {"", "10.0.0.0/33", "10.0.0.0/", "x/8", "::/129", "10.0.0.0/8/8"})
        EXPECT_FALSE(ParseCidr(bad)) << bad;
    std::vector<Cidr> proxies = {*ParseCidr("10.0.0.0/8")};
    EXPECT_EQ(AddressText(*ForwardedClient("1.2.3.4, 5.6.7.8, 10.0.0.2", proxies)), "5.6.7.8");
    EXPECT_EQ(AddressText(*ForwardedClient(" 2001:db8::1 ", proxies)), "2001:db8::1");
    EXPECT_FALSE(ForwardedClient("", proxies));
    EXPECT_FALSE(ForwardedClient("1.2.3.4, junk", proxies));
    EXPECT_TRUE(IsLoopback(*ParseAddress("127.8.0.1")));
    EXPECT_TRUE(IsLoopback(*ParseAddress("::1")));
    EXPECT_FALSE(IsLoopback(*ParseAddress("::2")));
}

class ServerWebRoot : public ServerHttp {
protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() / RandomName("anvil-web-");
        fs::create_directories(m_root / "assets");
        Write("index.html", "<!doctype html><title>Anvil</title>");
        Write("anvil.3f9a2c1b.wasm", std::string("\0asm", 4));
        Write("anvil.3f9a2c1b.wasm.br", "brotli bytes");
        Write("anvil.3f9a2c1b.wasm.gz", "gzip bytes");
        Write("anvil.3f9a2c1b.js", "console.log(1)");
        Write("sw.js", "self.x=1");
        Write("manifest.webmanifest", "{}");
        Write("assets/icon.png", "png");
        Write("assets/icon.svg", "<svg/>");
        Write("assets/style.css", "b{}");
        Write("assets/data.json", "{}");
        std::ofstream(m_root.parent_path() / (m_root.filename().string() + "-secret")) << "secret";
        fs::create_symlink(m_root.parent_path() / (m_root.filename().string() + "-secret"),
                           m_root / "out.txt");
        fs::create_symlink(m_root / "index.html", m_root / "in.html");
        ServerConfig config = TestConfig();
        config.webRoot = m_root.string();
        config.crossOriginIsolation = true;
        Start(config);
    }
    void TearDown() override {
        m_server.reset();
        std::error_code ec;
        fs::remove(m_root.parent_path() / (m_root.filename().string() + "-secret"), ec);
        fs::remove_all(m_root, ec);
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(m_root / name, std::ios::binary) << bytes;
    }
    RawConnection::Reply Get(const std::string& path, const std::string& extra = "") {
        return Ask("GET " + path + " HTTP/1.1\r\nHost: x\r\n" + extra + "\r\n");
    }
    fs::path m_root;
};

TEST_F(ServerWebRoot, ServesTheBuiltGameWithItsTypesEncodingsAndCaching) {
    struct Case {
        std::string path, accept;
        std::string type, encoding, body, cache;
    };
    const std::string immutable = "public, max-age=31536000, immutable";
    const std::vector<Case> cases = {
        {"/play/", "", "text/html; charset=utf-8", "", "<!doctype html><title>Anvil</title>", "no-cache"},
        {"/play/index.html", "", "text/html; charset=utf-8", "", "<!doctype html><title>Anvil</title>",
         "no-cache"},
        {"/play/anvil.3f9a2c1b.wasm", "", "application/wasm", "", std::string("\0asm", 4), immutable},
        {"/play/anvil.3f9a2c1b.wasm", "gzip, deflate, br", "application/wasm", "br", "brotli bytes",
         immutable},
        {"/play/anvil.3f9a2c1b.wasm", "gzip", "application/wasm", "gzip", "gzip bytes", immutable},
        {"/play/anvil.3f9a2c1b.wasm", "br;q=0, gzip", "application/wasm", "gzip", "gzip bytes", immutable},
        {"/play/anvil.3f9a2c1b.wasm", "*", "application/wasm", "br", "brotli bytes", immutable},
        {"/play/anvil.3f9a2c1b.js", "br", "text/javascript; charset=utf-8", "", "console.log(1)", immutable},
        {"/play/sw.js", "", "text/javascript; charset=utf-8", "", "self.x=1", "no-cache"},
        {"/play/manifest.webmanifest", "", "application/manifest+json; charset=utf-8", "", "{}", "no-cache"},
        {"/play/assets/icon.png", "", "image/png", "", "png", "no-cache"},
        {"/play/assets/icon.svg", "", "image/svg+xml", "", "<svg/>", "no-cache"},
        {"/play/assets/style.css", "", "text/css; charset=utf-8", "", "b{}", "no-cache"},
        {"/play/assets/data.json", "", "application/json; charset=utf-8", "", "{}", "no-cache"},
        {"/play/in.html", "", "text/html; charset=utf-8", "", "<!doctype html><title>Anvil</title>",
         "no-cache"},
    };
    for (const Case& c : cases) {
        auto r = Get(c.path, c.accept.empty() ? "" : "Accept-Encoding: " + c.accept + "\r\n");
        SCOPED_TRACE(c.path + " " + c.accept);
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(r.headers["content-type"], c.type);
        EXPECT_EQ(r.headers.contains("content-encoding") ? r.headers["content-encoding"] : "", c.encoding);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.headers["cache-control"], c.cache);
        EXPECT_EQ(r.headers["cross-origin-embedder-policy"], "require-corp");
        if (c.path.find("wasm") != std::string::npos) {
            EXPECT_EQ(r.headers["vary"], "Accept-Encoding");
        }
    }
    auto first = Get("/play/index.html");
    EXPECT_EQ(Get("/play/index.html", "If-None-Match: " + first.headers["etag"] + "\r\n").status, 304);
    auto folder = Get("/play");
    EXPECT_EQ(folder.status, 301);
    EXPECT_EQ(folder.headers["location"], "/play/");
    EXPECT_EQ(Get("/play/assets").headers["location"], "/play/assets/");
}

TEST_F(ServerWebRoot, NoPathLeavesTheFolder) {
    for (const char* path :
         {"/play/../leaderboard.db", "/play/%2e%2e/x", "/play/assets/../../x", "/play/out.txt", "/play/a%00b",
          "/play/%2fetc%2fpasswd", "/play/..%2f..%2fetc%2fpasswd", "/play/assets%5c..%5c..%5cx",
          "/play/missing.js", "/play/%zz"}) {
        auto r = Get(path);
        EXPECT_EQ(r.status, 404) << path;
        EXPECT_EQ(r.body.find("secret"), std::string::npos) << path;
    }
    // Without a web root nothing is served there.
    Start(TestConfig());
    EXPECT_EQ(Get("/play/index.html").status, 404);
    EXPECT_EQ(Get("/play").status, 404);
}

}  // namespace
}  // namespace server_test
