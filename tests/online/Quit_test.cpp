// The game program against servers that misbehave: quitting gives a request in flight its 2 s and
// no more, and a server that never answers ends in the sign-in's failure, not in a hang.
#include <gtest/gtest.h>

#include <chrono>

#include "support/BadServer.h"
#include "support/Process.h"
#include "support/TestRun.h"

namespace {

using testing_support::BadServer;
namespace fs = std::filesystem;

struct Timed {
    testing_support::ProcessResult result;
    double seconds;
};

Timed Anvil(const std::string& server, const std::string& script) {
    const fs::path dir = testing_support::MakeTempDir("quit");
    const auto start = std::chrono::steady_clock::now();
    auto r = testing_support::RunProcess(
        {testing_support::BuiltProgram("anvil").string(), "--headless", "--data-dir", dir.string(), "--scene",
         "MainScene", "--server", server, "--script", "-"},
        script);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return {r, seconds};
}

TEST(QuitAgainstABadServer, QuitReturnsWithinThreeSecondsWhateverTheServerDoes) {
    // The same run against a port that refuses at once: what starting and stopping the program
    // take on this machine now, so that only the wait for the request is held to its bound.
    const Timed plain =
        Anvil("http://127.0.0.1:" + std::to_string(testing_support::RefusedPort()), "frames 2\nquit\n");
    ASSERT_EQ(plain.result.status, 0) << plain.result.err;
    struct Case {
        const char* what;
        BadServer::Behaviour behaviour;
    };
    for (const Case& c :
         {Case{"a byte every 5 s", BadServer::Trickle(5)}, Case{"no answer", BadServer::Silent()},
          Case{"a reply without end", BadServer::Endless("close")}}) {
        SCOPED_TRACE(c.what);
        BadServer server(c.behaviour);
        // The sign-in goes at start and is still in flight when the script quits.
        const Timed t = Anvil(server.Url(), "frames 2\nquit\n");
        EXPECT_EQ(t.result.status, 0) << t.result.err;
        EXPECT_LT(t.seconds - plain.seconds, 2.5)
            << "the run took " << t.seconds << " s, a plain one " << plain.seconds << " s";
    }
}

TEST(QuitAgainstABadServer, ASilentServerEndsInTheSignInsFailureWithinNetWait) {
    BadServer server(BadServer::Silent());
    const Timed t = Anvil(server.Url(), "frames 2\nnet-wait\nquit\n");
    EXPECT_EQ(t.result.status, 0) << t.result.err;
    EXPECT_NE(t.result.err.find("WWW Login Error: nothing from the server for 6 s"), std::string::npos)
        << t.result.err;
}

}  // namespace
