// The HTTP client against servers that misbehave on real loopback sockets: each deadline and cap
// ends the request with a transport error (the failure its callers already handle), a reply past
// the cap never fills memory, and dropping the client never waits for a server.
#include "platform/HttpClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>

#include "support/BadServer.h"
#include "support/Process.h"
#include "support/TestRun.h"

namespace {

using testing_support::BadServer;
using Clock = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the system time during a test cannot bend a
// deadline check.
double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// One request to `url`, its reply as the caller gets it (none when it did not come in `wait` s).
std::optional<platform::HttpReply> Fetch(platform::HttpClient& http, const std::string& url,
                                         double wait = 10) {
    http.SetServer(url);
    // The callback writes into this local by reference, so it must run before Fetch returns. A
    // caller that gets an empty result must drop the client rather than wait on it again; the
    // tests do so by stopping at their ASSERT.
    std::optional<platform::HttpReply> got;
    http.Send({"GET", "/cloud", "", "application/json", "key"},
              [&](const platform::HttpReply& r) { got = r; });
    // WaitIdle's own result is not needed: if the wait runs out first, `got` is still empty and
    // the caller sees that.
    http.WaitIdle(wait);
    return got;
}

// One server behaviour and the reply expected from it. `bodyBytes` stays 0 for the transport
// errors, which must carry no body.
struct Case {
    const char* what;
    BadServer::Behaviour behaviour;  // none: a port nobody listens on
    int status;                      // 0: a transport error containing `error`
    const char* error;
    size_t bodyBytes = 0;
};

TEST(HttpClient, EveryDeadlineAndCapEndsTheRequestAsATransportError) {
    const std::string big(3 * 1024 * 1024, 'c');
    // The limits set below decide which error wins. With a byte every 1.5 s the gap exceeds the 1
    // s read limit, so silence ends the request. With a byte every 0.1 s no gap comes near 1 s,
    // and only the 3 s limit on the whole request can stop it. The 404 body {"error":"x"} is 13
    // bytes long.
    const std::vector<Case> cases = {
        {"a reply", BadServer::Answer(200, "{}"), 200, "", 2},
        {"an error status is a reply", BadServer::Answer(404, "{\"error\":\"x\"}"), 404, "", 13},
        {"a reply of a whole cloud copy's size", BadServer::Answer(200, big), 200, "", big.size()},
        {"nobody listens", nullptr, 0, "Couldn't connect"},
        {"no answer", BadServer::Silent(), 0, "nothing from the server for 1 s"},
        {"a byte every 1.5 s", BadServer::Trickle(1.5), 0, "nothing from the server for 1 s"},
        {"ten bytes a second: the whole request's deadline", BadServer::Trickle(0.1), 0, "timed out"},
        {"headers without end", BadServer::Endless("headers"), 0, "reply headers larger than 65536 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stays empty for the case without a behaviour. Declared before the client, so the client
        // is destroyed first and the server outlives its requests.
        std::optional<BadServer> server;
        if (c.behaviour) server.emplace(c.behaviour);
        platform::HttpClient http;
        // All three limits lie well below the 10 s that Fetch waits, so a missing reply means that
        // a deadline did not fire.
        http.connectTimeout = 1;
        http.readTimeout = 1;
        http.requestTimeout = 3;
        const auto start = Clock::now();
        auto reply =
            Fetch(http, server ? server->Url()
                               : "http://127.0.0.1:" + std::to_string(testing_support::RefusedPort()));
        ASSERT_TRUE(reply.has_value()) << "no reply after " << SecondsSince(start) << " s";
        EXPECT_EQ(reply->status, c.status);
        EXPECT_EQ(reply->body.size(), c.bodyBytes);
        if (c.status) {
            EXPECT_FALSE(reply->transportFailed()) << reply->error;
        } else {
            EXPECT_TRUE(reply->transportFailed());
            EXPECT_NE(reply->error.find(c.error), std::string::npos) << reply->error;
        }
        // A finished request must also leave the client's count, whether it ended in a reply or an
        // error.
        EXPECT_EQ(http.InFlight(), 0u);
    }
}

TEST(HttpClient, AReplyPastTheCapIsRefusedWhateverItsFramingAndMemoryStaysBounded) {
    // Taken before the first request, so that memory already used by the process is not charged to
    // these replies.
    const size_t before = testing_support::PeakResidentBytes();
    // HTTP can mark a body's end by a declared length, by chunks or by closing the connection.
    // Only the first announces the size, so for the others the cap has to work on the bytes as
    // they arrive.
    for (const char* framing : {"length", "chunked", "close"}) {
        SCOPED_TRACE(framing);
        BadServer server(BadServer::Endless(framing));
        platform::HttpClient http;
        auto reply = Fetch(http, server.Url());
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->status, 0);
        // What came in before the cap is thrown away, not handed over as a cut-off body.
        EXPECT_TRUE(reply->body.empty());
        EXPECT_EQ(reply->error, platform::ReplyTooLargeError(platform::HttpClient::kMaxReplyBytes));
    }
    // Three 300 MB replies offered; what stays is the cap and the buffers around it.
    EXPECT_LT(testing_support::PeakResidentBytes() - before, 64u << 20);
}

TEST(HttpClient, RepliesComeInTheOrderSentAndBadAddressesFailInThePoll) {
    BadServer server(BadServer::Answer(200, "{}"));
    platform::HttpClient http;
    std::vector<std::string> order;
    // The name is captured by value because the returned callback outlives this call's parameter;
    // `order` is shared by reference.
    auto note = [&](std::string name) {
        return [&order, name](const platform::HttpReply&) { order.push_back(name); };
    };
    http.SetServer(server.Url() + "/");
    for (const char* name : {"a", "b", "c"})
        http.Send({"POST", "/score", "{}", "application/json", ""}, note(name));
    // The address changes while earlier requests are still waiting. Each request keeps the address
    // that was set when it was sent, which is why both errors below are expected once each.
    http.SetServer("ftp://127.0.0.1:1");
    http.Send({}, [&](const platform::HttpReply& r) { order.push_back(r.error); });
    http.SetServer("");
    http.Send({}, [&](const platform::HttpReply& r) { order.push_back(r.error); });
    // Never inside Send.
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(http.WaitIdle(10));
    std::vector<std::string> sent;
    // One-character entries are the three names, since the error texts are longer. Only the order
    // among a, b and c is fixed; the two failures may land anywhere between them.
    std::copy_if(order.begin(), order.end(), std::back_inserter(sent), [](auto& o) { return o.size() == 1; });
    EXPECT_EQ(sent, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(std::count(order.begin(), order.end(), "not a server address: ftp://127.0.0.1:1"), 1);
    EXPECT_EQ(std::count(order.begin(), order.end(), "no server address"), 1);
}

// A refusal for a while says how long; the header is read in any case, and a date or a number
// that is not whole seconds counts as none.
TEST(HttpClient, RetryAfterComesWithTheReplyInWholeSeconds) {
    // Written by hand to give the header odd capitals and spaces around its value: header names
    // ignore case, and 120 must still come out.
    BadServer server([](int fd, const std::atomic<bool>&) {
        BadServer::Write(fd,
                         "HTTP/1.1 429 Too Many Requests\r\nContent-Type: application/json\r\n"
                         "retry-AFTER:  120 \r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
    });
    platform::HttpClient http;
    auto got = Fetch(http, server.Url());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 429);
    EXPECT_EQ(got->retryAfter, 120);

    struct Header {
        const char* lines;
        int seconds;
    };
    // Large values part ways: 999999999 fits an int and is cut to 86400, one day, while 9999999999
    // is beyond a 32-bit int and counts as none. X-Retry-After shows that the whole header name
    // must match.
    for (const Header& h : std::initializer_list<Header>{
             {"Retry-After: 3600\r\n", 3600},
             {"Content-Type: x\r\nRetry-After: 7\r\nX: y\r\n", 7},
             {"Retry-After: 999999999\r\n", 86400},
             {"Retry-After: Wed, 21 Oct 2026 07:28:00 GMT\r\n", 0},
             {"Retry-After: -5\r\n", 0},
             {"Retry-After: 1.5\r\n", 0},
             {"Retry-After: 9999999999\r\n", 0},
             {"X-Retry-After: 5\r\n", 0},
             {"", 0},
         })
        EXPECT_EQ(platform::RetryAfterFromHeaders(h.lines), h.seconds) << h.lines;
}

TEST(HttpClient, DroppingTheClientDropsRequestsInFlightAtOnce) {
    for (auto behaviour : {BadServer::Silent(), BadServer::Trickle(5)}) {
        BadServer server(behaviour);
        bool called = false;
        // Held by pointer so that the destruction can be set off and timed on its own.
        auto http = std::make_unique<platform::HttpClient>();
        http->SetServer(server.Url());
        for (int i = 0; i < 3; ++i) http->Send({}, [&](const platform::HttpReply&) { called = true; });
        // Gives the requests 0.3 s to get under way and proves that they are still open; otherwise
        // the drop could be measured on an idle client.
        EXPECT_FALSE(http->WaitIdle(0.3));
        const auto start = Clock::now();
        http.reset();
        EXPECT_LT(SecondsSince(start), 1.0);
        // Dropped requests get no callback, not even with an error, so what a callback captured
        // need not outlive the client.
        EXPECT_FALSE(called);
    }
}

// HTTPS is spoken and its certificate checked: a server whose certificate nobody vouches for is
// refused, and plain HTTP to its port gets no reply.
TEST(HttpClient, HttpsChecksTheServersCertificate) {
    const auto dir = testing_support::MakeTempDir("client-tls");
    auto made = testing_support::RunProcess(
        {"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
         "/CN=127.0.0.1", "-keyout", (dir / "key.pem").string(), "-out", (dir / "cert.pem").string()});
    if (made.status != 0) GTEST_SKIP() << "openssl cannot make a test certificate: " << made.err;
    // Port 0 lets the system pick a free port, which WaitForPort then reports.
    testing_support::BackgroundProcess server(
        {ANVIL_SERVER_EXE, "--listen", "127.0.0.1:0", "--database", "sqlite:" + (dir / "lb.db").string(),
         "--cert", (dir / "cert.pem").string(), "--key", (dir / "key.pem").string()},
        dir / "out");
    const int port = server.WaitForPort();
    ASSERT_GT(port, 0) << server.Output();
    platform::HttpClient http;
    auto tls = Fetch(http, "https://127.0.0.1:" + std::to_string(port));
    ASSERT_TRUE(tls.has_value());
    EXPECT_EQ(tls->status, 0);
    EXPECT_NE(tls->error.find("SSL certificate problem: self-signed certificate"), std::string::npos)
        << tls->error;
    // Shortens the wait in case the TLS port stays quiet on a plain request. Whether it closes or
    // says nothing, the next check asks only for a transport failure.
    http.readTimeout = 1;
    auto plain = Fetch(http, "http://127.0.0.1:" + std::to_string(port));
    ASSERT_TRUE(plain.has_value());
    EXPECT_TRUE(plain->transportFailed());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
