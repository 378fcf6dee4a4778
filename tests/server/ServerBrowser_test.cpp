// The leaderboard page as a browser shows it: headless Chromium's DOM of GET / holds the places in
// order and a hostile nickname as plain text. Skipped where Chromium is not installed.
#include <unistd.h>

#include "server/ServerHarness.h"
#include "support/Process.h"
#include "support/TestRun.h"

namespace server_test {
namespace {

std::string FindChromium() {
    for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (access(path, X_OK) == 0) return path;
    }
    return "";
}

TEST(ServerBrowser, ThePageShowsTheRanksAndAHostileNicknameAsText) {
    std::string chromium = FindChromium();
    if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (CI installs it)";
    StorePlace place("sqlite");
    auto store = place.Open();
    const std::vector<std::pair<std::string, int>> players = {
        {"<script>alert(1)", 3900}, {"Smith0001", 1200}, {"대장장이", 1200}, {"<b>bold</b>", 5}};
    for (std::size_t i = 0; i < players.size(); ++i) {
        auto id =
            store->Register("u" + std::to_string(i), "x", players[i].first, TokenHash(std::to_string(i)), 0);
        ASSERT_TRUE(id);
        store->ReportScore(*id, players[i].second, 0);
    }
    RunningServer server(*store, TestConfig());
    ASSERT_TRUE(server.Bound());

    auto profile = testing_support::MakeTempDir("chromium-profile");
    std::vector<std::string> argv = {chromium,
                                     "--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + profile.string()};
    if (geteuid() == 0) argv.push_back("--no-sandbox");  // Chromium's sandbox will not start as root
    argv.push_back("--dump-dom");
    argv.push_back("http://127.0.0.1:" + std::to_string(server.Port()) + "/");
    auto r = testing_support::RunProcess(argv);
    fs::remove_all(profile);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string& dom = r.out;

    // The script never became an element: it is text in its cell, and so is the bold tag.
    EXPECT_NE(dom.find("<td class=\"name\">&lt;script&gt;alert(1)</td>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("<td class=\"name\">&lt;b&gt;bold&lt;/b&gt;</td>"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("<script"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("<b>"), std::string::npos) << dom;
    // Places in order: the tie at 1200 goes to the one who reached it first.
    auto at = [&](const std::string& text) { return dom.find(text); };
    ASSERT_NE(at("&lt;script&gt;"), std::string::npos);
    EXPECT_LT(at("&lt;script&gt;"), at("Smith0001"));
    EXPECT_LT(at("Smith0001"), at("대장장이"));
    EXPECT_LT(at("대장장이"), at("&lt;b&gt;"));
    EXPECT_NE(dom.find("<td class=\"rank\">4</td>"), std::string::npos);
    EXPECT_NE(dom.find("4 players ranked"), std::string::npos);
}

}  // namespace
}  // namespace server_test
