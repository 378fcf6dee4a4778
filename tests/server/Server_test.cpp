// The leaderboard server over HTTP, the same cases on both stores: sign-in, bad input refused with
// nothing written, ranking with ties, the cloud copy's revisions, achievements, the rate limit.
#include <atomic>
#include <barrier>
#include <set>

#include "server/ServerHarness.h"

namespace server_test {
namespace {

// 32 bytes, inside the accepted range of 16 to 128, so a refused login in these tests has another
// cause unless the case changes the Pass.
const std::string kPass = "0123456789abcdef0123456789abcdef";
const std::string kForm = "application/x-www-form-urlencoded";

// A complete set of forms, each a string of JSON text carrying the marker. Tests for bad uploads
// start from this set and change one thing.
json Forms(const std::string& marker) {
    json forms = json::object();
    for (std::string_view key : kFormKeys)
        forms[std::string(key)] = "{\"version\":\"1\",\"at\":\"" + marker + "\"}";
    return forms;
}

// One store and one server per test and per store name. Most checks go over HTTP; m_store is read
// directly to prove that a refused request wrote nothing.
class ServerTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // The skip ends SetUp and keeps the test body from running, so the null members are not
        // touched.
        if (GetParam() == "postgresql" && !PgUrl())
            GTEST_SKIP() << "ANVIL_TEST_PG_URL is not set: start a cluster with server/scripts/pg-cluster "
                            "and export its URL to run the PostgreSQL store";
        m_place = std::make_unique<StorePlace>(GetParam());
        m_store = m_place->Open();
        Start(TestConfig());
    }

    // Also called by tests that need other limits. The old server goes first, so two never work on
    // the store at once, while the store and its data stay. The client is made anew because the
    // new server may listen on another port.
    void Start(ServerConfig config) {
        m_server.reset();
        m_server = std::make_unique<RunningServer>(*m_store, std::move(config));
        ASSERT_TRUE(m_server->Bound());
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_server->Port());
    }

    // Sends the text untouched, so broken escapes and doubled fields reach the server; the
    // overload below encodes its values properly.
    httplib::Result Login(const std::string& body) {
        return m_client->Post("/Login_step.php", body, kForm.c_str());
    }
    httplib::Result Login(const std::string& id, const std::string& pass, const std::string& nick) {
        httplib::Params params{{"UserID", id}, {"Pass", pass}, {"NickName", nick}};
        return Login(httplib::detail::params_to_query_str(params));
    }
    // Each call for the same id retires the key that an earlier call returned, so a test must go
    // on with the newest one.
    std::string Token(const std::string& id, const std::string& nick = "Smith0001") {
        auto r = Login(id, kPass, nick);
        EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "no reply");
        return r ? Body(r).value("TbID", "") : "";
    }
    // Takes raw text for malformed reports; the overload with an int builds the valid body.
    httplib::Result Report(const std::string& token, const std::string& body) {
        return m_client->Post("/score", Bearer(token), body, "application/json");
    }
    httplib::Result Report(const std::string& token, int grade) {
        return Report(token, json{{"grade", grade}}.dump());
    }
    // With an empty token the Authorization header is left out altogether, which is the public
    // view. An empty or unknown key would be something else: the server answers 401 to a key it
    // does not know.
    json Board(const std::string& token, const std::string& query = "") {
        auto r = m_client->Get(("/leaderboard" + query).c_str(),
                               token.empty() ? httplib::Headers{} : Bearer(token));
        EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "no reply");
        return Body(r);
    }
    // Asks the store by the key's hash, as keys are looked up there, and gives nothing for a key
    // that is not in use.
    std::optional<std::int64_t> Player(const std::string& token) {
        return m_store->PlayerByToken(TokenHash(token));
    }

    // Destroyed in reverse order, so the server stops before the store it refers to closes, and
    // the store closes before its place goes.
    std::unique_ptr<StorePlace> m_place;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<RunningServer> m_server;
    std::unique_ptr<httplib::Client> m_client;
};

// One player goes through registration, a second sign-in, a refused one and a rename. The grade of
// 120 reported under the first key must still be there at the end, under the fourth sign-in's key.
TEST_P(ServerTest, SignInRegistersThenChecksThePassAndRenames) {
    auto first = Login("player-1", kPass, "Smith0001");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200) << first->body;
    json reply = Body(first);
    std::string token = reply["TbID"];
    EXPECT_TRUE(reply["registered"].get<bool>());
    EXPECT_EQ(token.size(), 32u);
    // The key is 32 lower-case hexadecimal digits, so it needs no escaping in a header.
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    ASSERT_EQ(Report(token, 120)->status, 200);

    // Signing in again hands out a new key and retires the old one.
    auto again = Login("player-1", kPass, "Smith0001");
    ASSERT_EQ(again->status, 200);
    std::string second = Body(again)["TbID"];
    EXPECT_FALSE(Body(again)["registered"].get<bool>());
    // The old key has to fail and the new one to work; checking only the second would miss two
    // keys being valid at once.
    EXPECT_NE(second, token);
    auto old = m_client->Get("/achievements", Bearer(token));
    EXPECT_EQ(old->status, 401);
    EXPECT_TRUE(Body(old).contains("error"));
    EXPECT_EQ(m_client->Get("/achievements", Bearer(second))->status, 200);

    // A wrong Pass is refused and changes nothing: neither the name nor the key.
    auto wrong = Login("player-1", "another-secret-of-the-right-size", "Mallory");
    // The Pass sent is 32 bytes long and well formed, so the 401 comes from comparing it, not from
    // the length check, which would answer 400.
    EXPECT_EQ(wrong->status, 401);
    EXPECT_EQ(Body(wrong)["error"], "wrong Pass for this UserID");
    EXPECT_FALSE(Body(wrong).contains("TbID"));
    // Reading the board with `second` checks two things at once: the key still works and the name
    // is not the one sent with the wrong Pass.
    EXPECT_EQ(Board(second)["player"]["displayName"], "Smith0001");

    // The right Pass with another NickName renames the player.
    std::string renamed = Token("player-1", "대장장이");
    EXPECT_EQ(Board(renamed)["player"]["displayName"], "대장장이");
    EXPECT_EQ(Board(renamed)["player"]["value"], 120);
    // The stored Pass is an argon2id hash, never the Pass itself.
    auto account = m_store->FindAccount("player-1");
    ASSERT_TRUE(account);
    // The prefix names the algorithm in the encoded form of the hash, which also carries its
    // parameters and salt.
    EXPECT_TRUE(account->passHash.starts_with("$argon2id$")) << account->passHash;
    EXPECT_EQ(account->passHash.find(kPass), std::string::npos);
}

// All six may find no account and try to register. One insert wins; the others have to fall back
// to checking the Pass against the new account, so each still gets 200 and a single reply says it
// registered.
TEST_P(ServerTest, OneUserIdSignedInFromManyPlacesAtOnceIsRegisteredOnce) {
    constexpr int kClients = 6;
    std::atomic<int> registered{0}, ok{0};
    std::barrier start(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&] {
            httplib::Client c("127.0.0.1", m_server->Port());
            httplib::Params params{{"UserID", "same-player"}, {"Pass", kPass}, {"NickName", "Twin"}};
            // Each thread has its own client and waits here, so the sign-ins overlap instead of
            // queuing on one connection.
            start.arrive_and_wait();
            auto r = c.Post("/Login_step.php", httplib::detail::params_to_query_str(params), kForm.c_str());
            if (r && r->status == 200) {
                ++ok;
                if (Body(r)["registered"].get<bool>()) ++registered;
            }
        });
    }
    for (auto& t : clients) t.join();
    // Six successes with one registration. A missing reply lowers `ok`, so it cannot go unnoticed.
    EXPECT_EQ(ok, kClients);
    EXPECT_EQ(registered, 1);
}

// The body is already form-encoded, so that a bad escape can be written down; `what` names the
// case when it fails.
struct BadLogin {
    const char* what;
    std::string body;
    int status;
};

TEST_P(ServerTest, EachBadLoginFieldIsRefusedAndNothingIsWritten) {
    // The grade gives this player a place on the board, without which its name could not be read
    // back at the end.
    std::string token = Token("existing", "Original");
    ASSERT_EQ(Report(token, 10)->status, 200);
    const std::string pass = "Pass=" + kPass;
    // Each case has one fault. Among the escapes, %C0%AF is "/" in two bytes where one is due,
    // %ED%A0%80 encodes the surrogate U+D800, and %E3%81 is a three-byte character without its
    // last byte. The invisible and blank names are valid UTF-8, so a check of the encoding alone
    // would let them in.
    const std::vector<BadLogin> cases = {
        {"no UserID", pass + "&NickName=A", 400},
        {"no Pass", "UserID=new1&NickName=A", 400},
        {"no NickName", "UserID=new1&" + pass, 400},
        {"unknown field", "UserID=new1&" + pass + "&NickName=A&Admin=1", 400},
        {"field given twice", "UserID=new1&UserID=new2&" + pass + "&NickName=A", 400},
        {"bad escape", "UserID=new%G1&" + pass + "&NickName=A", 400},
        {"cut escape", "UserID=new1&" + pass + "&NickName=A%4", 400},
        {"empty UserID", "UserID=&" + pass + "&NickName=A", 400},
        {"UserID of 65 bytes", "UserID=" + std::string(65, 'u') + "&" + pass + "&NickName=A", 400},
        {"UserID not UTF-8", "UserID=new%FF&" + pass + "&NickName=A", 400},
        {"UserID with a newline", "UserID=new%0A1&" + pass + "&NickName=A", 400},
        {"Pass of 15 bytes", "UserID=new1&Pass=" + std::string(15, 'p') + "&NickName=A", 400},
        {"Pass of 129 bytes", "UserID=new1&Pass=" + std::string(129, 'p') + "&NickName=A", 400},
        {"empty NickName", "UserID=new1&" + pass + "&NickName=", 400},
        {"NickName of 17 characters", "UserID=new1&" + pass + "&NickName=" + std::string(17, 'n'), 400},
        {"NickName with a tab", "UserID=new1&" + pass + "&NickName=A%09B", 400},
        {"NickName with DEL", "UserID=new1&" + pass + "&NickName=A%7F", 400},
        {"NickName with U+0085", "UserID=new1&" + pass + "&NickName=A%C2%85", 400},
        {"NickName with NUL", "UserID=new1&" + pass + "&NickName=A%00", 400},
        {"NickName overlong", "UserID=new1&" + pass + "&NickName=%C0%AF", 400},
        {"NickName surrogate", "UserID=new1&" + pass + "&NickName=%ED%A0%80", 400},
        {"NickName cut short", "UserID=new1&" + pass + "&NickName=%E3%81", 400},
        {"NickName with a zero-width space", "UserID=new1&" + pass + "&NickName=Smith0001%E2%80%8B", 400},
        {"NickName with a right-to-left override", "UserID=new1&" + pass + "&NickName=%E2%80%AEabc", 400},
        {"NickName of spaces", "UserID=new1&" + pass + "&NickName=+++", 400},
        {"NickName of ideographic spaces", "UserID=new1&" + pass + "&NickName=%E3%80%80%E3%80%80", 400},
        {"NickName of combining marks", "UserID=new1&" + pass + "&NickName=%CC%81%CC%81", 400},
        {"NickName with a line separator", "UserID=new1&" + pass + "&NickName=a%E2%80%A8b", 400},
        {"rename to a bad NickName", "UserID=existing&" + pass + "&NickName=" + std::string(17, 'n'), 400},
        {"rename with a control character", "UserID=existing&" + pass + "&NickName=Bad%0D", 400},
    };
    for (const BadLogin& c : cases) {
        auto r = Login(c.body);
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->status, c.status) << c.what << ": " << r->body;
        EXPECT_TRUE(Body(r).contains("error")) << c.what;
        // A refusal must not hand out a key beside its error.
        EXPECT_FALSE(Body(r).contains("TbID")) << c.what;
    }
    // The endpoint reads form data, so another content type is refused as such before any field is
    // judged.
    auto asJson = m_client->Post("/Login_step.php", R"({"UserID":"new1"})", "application/json");
    EXPECT_EQ(asJson->status, 415);
    // "new" is on the list because a parser that stopped at the bad byte of "new%FF" would have
    // registered just that.
    for (const char* id : {"new1", "new2", "new"}) EXPECT_FALSE(m_store->FindAccount(id)) << id;
    // The existing player keeps its name and its key.
    EXPECT_EQ(Board(token)["player"]["displayName"], "Original");
    // One ranked player, the one from the start of the test.
    EXPECT_EQ(Board(token)["ranked"], 1);

    // The limits themselves are accepted: 16 characters of three bytes each, a 64-byte UserID.
    std::string nick;
    // 16 * 3 = 48 bytes: the limit of 16 counts characters, not bytes.
    for (int i = 0; i < 16; ++i) nick += "鍛";
    // The Pass is at its upper limit too: 128 bytes are accepted where 129 were refused.
    auto edge = Login(std::string(64, 'u'), std::string(128, 'p'), nick);
    EXPECT_EQ(edge->status, 200) << edge->body;
}

// Names are put into Unicode's composed form (NFC) before they are measured and stored: "e"
// followed by U+0301 becomes U+00E9, the bytes C3 A9.
TEST_P(ServerTest, NicknamesAreStoredComposedSoThatNamesThatLookAlikeAreAlike) {
    // "Café" written with a combining accent is stored as the one precomposed letter.
    std::string decomposed = Token("nfc", "Cafe\xCC\x81");
    // A player without a score has no place, so the name can be read from the board only after the
    // report below.
    EXPECT_EQ(Board(decomposed)["player"], nullptr);
    Report(decomposed, 5);
    EXPECT_EQ(Board(decomposed)["player"]["displayName"], "Caf\xC3\xA9");
    // Sixteen letters with an accent each fit once composed.
    std::string accented;
    // 32 code points as sent, 16 once composed. Measuring before composing would refuse this name.
    for (int i = 0; i < 16; ++i) accented += "e\xCC\x81";
    auto r = Login("nfc2", kPass, accented);
    EXPECT_EQ(r->status, 200) << r->body;
}

// Scores, achievements and the cloud copy each get a table of bad bodies, followed by a look into
// the store. The last lines send values at the limits, so the checks cannot pass by refusing too
// much.
TEST_P(ServerTest, EachBadReportIsRefusedAndNothingIsWritten) {
    std::string token = Token("reporter");
    // 18446744073709551615 is 2^64 - 1, which would turn into -1 if squeezed into a signed 64-bit
    // number. The 10000 nested brackets are there for a parser that recurses once per level and
    // would run out of stack.
    const std::vector<std::pair<const char*, std::string>> scores = {
        {"below 0", R"({"grade":-1})"},
        {"above the highest grade", R"({"grade":3901})"},
        {"far above", R"({"grade":18446744073709551615})"},
        {"a text", R"({"grade":"12"})"},
        {"a fraction", R"({"grade":12.5})"},
        {"a boolean", R"({"grade":true})"},
        {"null", R"({"grade":null})"},
        {"missing", R"({})"},
        {"an unknown field", R"({"grade":5,"rank":1})"},
        {"not an object", R"([5])"},
        {"not JSON", R"(grade=5)"},
        {"invalid UTF-8", "{\"grade\":5,\"\xff\":1}"},
        {"deeply nested", std::string(10000, '[') + std::string(10000, ']')},
    };
    for (const auto& [what, body] : scores) {
        auto r = Report(token, body);
        ASSERT_TRUE(r) << what;
        EXPECT_EQ(r->status, 400) << what << ": " << r->body;
        EXPECT_TRUE(Body(r).contains("error")) << what;
    }
    // An empty key and one of the right length that nobody holds are answered alike.
    EXPECT_EQ(Report("", 5)->status, 401);
    EXPECT_EQ(Report(std::string(32, 'a'), 5)->status, 401);
    // The key is judged before the report.
    EXPECT_EQ(Report(std::string(32, 'a'), R"({"grade":-1})")->status, 401);
    // A scheme other than Bearer counts as no key, though the report itself is valid.
    EXPECT_EQ(m_client->Post("/score", {{"Authorization", "Basic abc"}}, R"({"grade":5})", "application/json")
                  ->status,
              401);
    // No place at all, rather than a place with grade 0: none of the refused reports left a row.
    EXPECT_FALSE(m_store->PlaceOf(*Player(token)));

    // 1e400 is valid JSON but beyond a double, whose largest value is about 1.8e308. It therefore
    // fails while the body is read, before the range of 0 to 100 is checked, and has a message of
    // its own.
    auto huge =
        m_client->Post("/achievements", Bearer(token), R"({"id":"1","percent":1e400})", "application/json");
    EXPECT_EQ(huge->status, 400);
    EXPECT_EQ(Body(huge)["error"], "the body holds a number too large to read");
    // Ids are the strings "1" to "5"; the number 1 is not taken for "1", nor the text "50" for a
    // percentage.
    const std::vector<std::pair<const char*, std::string>> achievements = {
        {"unknown id", R"({"id":"6","percent":10})"},        {"id as a number", R"({"id":1,"percent":10})"},
        {"below 0", R"({"id":"1","percent":-1})"},           {"above 100", R"({"id":"1","percent":100.5})"},
        {"percent as text", R"({"id":"1","percent":"50"})"}, {"no percent", R"({"id":"1"})"},
    };
    for (const auto& [what, body] : achievements) {
        auto r = m_client->Post("/achievements", Bearer(token), body, "application/json");
        EXPECT_EQ(r->status, 400) << what << ": " << r->body;
    }
    EXPECT_TRUE(m_store->Achievements(*Player(token)).empty());

    auto upload = [&](json body) {
        return m_client->Put("/cloud", Bearer(token), body.dump(), "application/json");
    };
    json missing = Forms("a");
    // Each of the four sets below is complete but for one change, so the refusal can be put down
    // to that change.
    missing.erase("workData");
    json extra = Forms("a");
    extra["diceData"] = "{}";
    json number = Forms("a");
    number["gameData"] = 5;
    json large = Forms("a");
    // One byte over the limit; the same form at exactly kFormMaxBytes is accepted at the end of
    // the test.
    large["invenData"] = std::string(kFormMaxBytes + 1, 'x');
    // Nested braces become an object here because each inner pair starts with a string. An empty
    // array has to be spelled json::array() to be one.
    const std::vector<std::pair<const char*, json>> clouds = {
        {"a form missing", {{"base", 0}, {"forms", missing}}},
        {"an unknown form", {{"base", 0}, {"forms", extra}}},
        {"a form not text", {{"base", 0}, {"forms", number}}},
        {"a form too long", {{"base", 0}, {"forms", large}}},
        {"a negative base", {{"base", -1}, {"forms", Forms("a")}}},
        {"base as text", {{"base", "0"}, {"forms", Forms("a")}}},
        {"no base", {{"forms", Forms("a")}}},
        {"forms not an object", {{"base", 0}, {"forms", json::array()}}},
    };
    for (const auto& [what, body] : clouds) {
        auto r = upload(body);
        EXPECT_EQ(r->status, 400) << what << ": " << r->body;
        EXPECT_TRUE(Body(r).contains("error")) << what;
    }
    // Revision 0 stands for no copy saved, so none of the uploads above got through.
    EXPECT_EQ(m_store->LoadCloud(*Player(token)).revision, 0);

    // The edges are accepted: grade 0 and the highest grade, a form of the largest size.
    EXPECT_EQ(Report(token, 0)->status, 200);
    EXPECT_EQ(Body(Report(token, kMaxGrade))["best"], kMaxGrade);
    json full = Forms("a");
    full["invenData"] = std::string(kFormMaxBytes, 'x');
    // Base 0 is still the right base, as the refused uploads did not move the revision.
    EXPECT_EQ(upload({{"base", 0}, {"forms", full}})->status, 200);
}

// Grade decides first, then who reached it earlier. Bravo has 200; Alpha, Charlie and Delta reach
// 100 in that order, and Delta's earlier 50 earns it no better place in the tie.
TEST_P(ServerTest, RankingPutsTheHigherGradeFirstAndTheEarlierOnATie) {
    std::string a = Token("a", "Alpha"), b = Token("b", "Bravo"), c = Token("c", "Charlie"),
                d = Token("d", "Delta");
    EXPECT_EQ(Body(Report(a, 100))["raised"], true);
    Report(b, 200);
    Report(c, 100);
    Report(d, 50);
    Report(d, 100);  // Delta reaches 100 last
    // Reporting the same grade again neither raises it nor moves its time.
    json same = Body(Report(a, 100));
    // If the repeated 100 had renewed Alpha's time, Alpha would drop behind Charlie and Delta in
    // the list checked below.
    EXPECT_EQ(same["raised"], false);
    EXPECT_EQ(same["best"], 100);
    json lower = Body(Report(b, 20));
    // A lower grade is answered with 200 and the best one kept, not treated as an error.
    EXPECT_EQ(lower["raised"], false);
    EXPECT_EQ(lower["best"], 200);

    auto names = [](const json& board) {
        std::vector<std::string> out;
        for (const auto& e : board["top"]) out.push_back(e["displayName"]);
        return out;
    };
    json board = Board(d);
    EXPECT_EQ(names(board), (std::vector<std::string>{"Bravo", "Alpha", "Charlie", "Delta"}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(board["top"][i]["rank"], i + 1);
    EXPECT_EQ(board["top"][1]["value"], 100);
    // Compares the whole object, so an extra or missing field fails as well.
    EXPECT_EQ(board["player"], (json{{"rank", 4}, {"value", 100}, {"displayName", "Delta"}}));
    EXPECT_EQ(board["ranked"], 4);

    // Charlie reaches 200 after Bravo.
    Report(c, 200);
    // The list is cut to two, while `player` gives the caller's own place whether or not it is in
    // the list.
    board = Board(c, "?top=2");
    EXPECT_EQ(names(board), (std::vector<std::string>{"Bravo", "Charlie"}));
    EXPECT_EQ(board["player"]["rank"], 2);
    // Charlie moved from third to second, so Alpha slips from 2 to 3; Delta had both above it
    // already and stays at 4.
    EXPECT_EQ(Board(a)["player"]["rank"], 3);
    EXPECT_EQ(Board(d)["player"]["rank"], 4);
    // Without a key there is no own place; a player without a score has none either.
    EXPECT_TRUE(Board("")["player"].is_null());
    EXPECT_TRUE(Board(Token("e"))["player"].is_null());
    // A key that is sent but unknown is refused; it does not fall back to the public view.
    EXPECT_EQ(m_client->Get("/leaderboard", Bearer(std::string(32, '0')))->status, 401);
}

// Grades 0 to 104 belong to 105 players, enough to tell the default of 10 and the cap of 100 from
// the full list.
TEST_P(ServerTest, TheTopListIsCappedAndItsLengthChecked) {
    for (int i = 0; i < 105; ++i) {
        // Written straight to the store, which spares 105 slow password hashes. "x" is no real
        // hash, which does not matter because nobody signs in as these players; the token hashes
        // differ so that each player has its own.
        auto id = m_store->Register("p" + std::to_string(i), "x", "P" + std::to_string(i),
                                    TokenHash(std::to_string(i)), 0);
        ASSERT_TRUE(id);
        m_store->ReportScore(*id, i, 0);
    }
    EXPECT_EQ(Board("")["top"].size(), 10u);
    EXPECT_EQ(Board("", "?top=1000")["top"].size(), 100u);
    // The highest grades are 104, 103 and 102, so index 2 holds 102.
    EXPECT_EQ(Board("", "?top=3")["top"][2]["value"], 102);
    // Twenty digits do not fit in 64 bits. The length is still a number above the cap and gets 100
    // entries, not an error.
    EXPECT_EQ(Board("", "?top=99999999999999999999")["top"].size(), 100u);
    // "000" is zero in another spelling, and "1e9" is not made of digits alone.
    for (const char* bad : {"?top=0", "?top=-1", "?top=abc", "?top=", "?top=000", "?top=1e9"})
        EXPECT_EQ(m_client->Get((std::string("/leaderboard") + bad).c_str())->status, 400) << bad;
}

// An upload names the revision it was based on and is stored only if that is the current one; each
// save adds one. The test saves from 0 and from 1 and tries a stale or invented base in between,
// reading the copy back each time.
TEST_P(ServerTest, AStaleCloudCopyIsRefusedSoItNeverOverwritesANewerOne) {
    std::string token = Token("saver");
    auto download = [&] { return Body(m_client->Get("/cloud", Bearer(token))); };
    auto upload = [&](std::int64_t base, const json& forms) {
        return m_client->Put("/cloud", Bearer(token), json{{"base", base}, {"forms", forms}}.dump(),
                             "application/json");
    };
    json empty = download();
    // Before the first save the answer is an ordinary one with revision 0, the base that a first
    // upload has to send.
    EXPECT_EQ(empty["revision"], 0);
    EXPECT_TRUE(empty["forms"].empty());

    // The marker goes into the form's text unescaped, so its quotes and line break leave text that
    // is not valid JSON itself. It still has to come back unchanged, because a form is carried as
    // plain text.
    json first = Forms("first \"quoted\" 한국어 日本語 \\ \n");
    auto saved = upload(0, first);
    ASSERT_EQ(saved->status, 200) << saved->body;
    EXPECT_EQ(Body(saved)["revision"], 1);

    // Another device still at revision 0 tries to save its older copy.
    auto stale = upload(0, Forms("older"));
    EXPECT_EQ(stale->status, 409);
    // The refusal names the current revision, so a device learns what it is behind.
    EXPECT_EQ(Body(stale)["revision"], 1);
    EXPECT_TRUE(Body(stale).contains("error"));
    EXPECT_EQ(download()["forms"], first);
    // A base ahead of the server is refused too: the test is for equality, not for "at least".
    EXPECT_EQ(upload(7, Forms("ahead"))->status, 409);

    json second = Forms("second");
    EXPECT_EQ(Body(upload(1, second))["revision"], 2);
    json now = download();
    EXPECT_EQ(now["revision"], 2);
    EXPECT_EQ(now["forms"], second);
    EXPECT_GT(now["savedAt"].get<std::int64_t>(), 0);
    // Base 1 was right one save ago; a base can be used for one successful save.
    EXPECT_EQ(upload(1, first)->status, 409);
    EXPECT_EQ(download()["forms"], second);
    // Each player has a copy of its own.
    EXPECT_EQ(Body(m_client->Get("/cloud", Bearer(Token("other"))))["revision"], 0);
}

// Eight clients share one key and each raises the grade and saves from base 0. "steady", with
// grade 5, sits below them all and shows whether the ranking still counts properly afterwards.
TEST_P(ServerTest, OneGoesThroughWhenAPlayersWritesRace) {
    std::string token = Token("racer");
    std::string other = Token("steady");
    Report(other, 5);
    constexpr int kClients = 8;
    std::barrier start(kClients);
    std::atomic<int> saved{0}, stale{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            httplib::Client c("127.0.0.1", m_server->Port());
            start.arrive_and_wait();
            // Every client raises the grade, then saves a copy based on revision 0.
            c.Post("/score", Bearer(token), json{{"grade", 10 + i}}.dump(), "application/json");
            auto r = c.Put("/cloud", Bearer(token),
                           json{{"base", 0}, {"forms", Forms(std::to_string(i))}}.dump(), "application/json");
            if (r && r->status == 200) ++saved;
            if (r && r->status == 409) ++stale;
        });
    }
    for (auto& t : clients) t.join();
    // The first save makes the revision 1, so base 0 is stale for the other seven.
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(stale, kClients - 1);
    EXPECT_EQ(Body(m_client->Get("/cloud", Bearer(token)))["revision"], 1);
    // The best grade is the highest reported, and the places still add up.
    json board = Board(other);
    // 10 + 8 - 1 = 17, the highest grade sent.
    EXPECT_EQ(board["top"][0]["value"], 10 + kClients - 1);
    EXPECT_EQ(board["player"]["rank"], 2);
    EXPECT_EQ(board["ranked"], 2);
    Report(Token("third"), 7);
    // 17, 7, 5: the new player slips in between. If the race had counted one player more than
    // once, the place would be off.
    EXPECT_EQ(Board(other)["player"]["rank"], 3);
}

// Progress keeps the highest percentage reported: 40, then 30, which changes nothing, then 62.5.
TEST_P(ServerTest, AchievementProgressOnlyRises) {
    std::string token = Token("achiever");
    auto raise = [&](const char* id, double percent) {
        return Body(m_client->Post("/achievements", Bearer(token),
                                   json{{"id", id}, {"percent", percent}}.dump(), "application/json"));
    };
    EXPECT_EQ(raise("2", 40)["percent"], 40.0);
    EXPECT_EQ(raise("2", 30)["percent"], 40.0);
    EXPECT_EQ(raise("2", 62.5)["percent"], 62.5);
    json done = raise("5", 100);
    EXPECT_EQ(done["unlocked"], true);
    json list = Body(m_client->Get("/achievements", Bearer(token)))["achievements"];
    // All five are listed in order of id, those not reported yet with 0, so a client need not fill
    // gaps.
    ASSERT_EQ(list.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(list[i]["id"], std::to_string(i + 1));
    EXPECT_EQ(list[0]["percent"], 0.0);
    EXPECT_EQ(list[1]["percent"], 62.5);
    // 62.5 is progress only; id "5", at index 4, was reported at 100 and is unlocked.
    EXPECT_EQ(list[1]["unlocked"], false);
    EXPECT_EQ(list[4]["unlocked"], true);
}

// The bucket holds three requests and regains half a one per second. The fourth call finds it
// empty and has to wait 1 / 0.5 = 2 seconds. The calls must follow each other within that time, or
// a refilled request would let the fourth through.
TEST_P(ServerTest, AnAddressAboveItsRateIsRefusedUntilItsBucketRefills) {
    ServerConfig config = TestConfig();
    config.ratePerSecond = 0.5;
    config.rateBurst = 3;
    Start(config);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m_client->Get("/leaderboard")->status, 200) << i;
    auto refused = m_client->Get("/leaderboard");
    EXPECT_EQ(refused->status, 429);
    EXPECT_TRUE(Body(refused).contains("error"));
    EXPECT_EQ(refused->get_header_value("Retry-After"), "2");
    // A refused login writes nothing either.
    auto login = Login("limited", kPass, "Limited");
    // The login draws on the same bucket as the leaderboard and is stopped before an account is
    // made.
    EXPECT_EQ(login->status, 429);
    EXPECT_FALSE(m_store->FindAccount("limited"));
}

// A body that is too large and a path that does not exist do not reach an endpoint's own checks,
// yet clients must be able to read the error the same way.
TEST_P(ServerTest, OtherRefusalsAreJsonToo) {
    ServerConfig config = TestConfig();
    config.maxBody = 4096;
    Start(config);
    std::string token = Token("big");
    // 5000 bytes against a limit of 4096. The sign-in before it is small enough to pass under the
    // same limit.
    auto large = m_client->Put("/cloud", Bearer(token), std::string(5000, ' '), "application/json");
    EXPECT_EQ(large->status, 413);
    EXPECT_TRUE(Body(large).contains("error"));
    auto unknown = m_client->Get("/nothing-here");
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(Body(unknown)["error"], "no such endpoint");
    json health = Body(m_client->Get("/healthz"));
    EXPECT_EQ(health["status"], "ok");
    // The health reply names the store in use, which also proves that the parameter picked the
    // store it names.
    EXPECT_EQ(health["store"], GetParam());
}

// Nicknames may hold markup, so the page has to escape them. The grades of 300 and 200 set the
// order in which the two names must appear.
TEST_P(ServerTest, ThePageListsTheTopWithEveryPlayerTextEscaped) {
    Report(Token("h", "<script>alert(1)"), 300);
    Report(Token("q", "\"&'<>"), 200);
    auto page = m_client->Get("/");
    ASSERT_EQ(page->status, 200);
    EXPECT_TRUE(page->get_header_value("Content-Type").starts_with("text/html"));
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"),
              std::string::npos);
    EXPECT_NE(page->body.find("&lt;script&gt;alert(1)"), std::string::npos);
    // The five special characters in one run, in the order of the nickname. Text escaped twice,
    // such as &amp;lt;, would not match.
    EXPECT_NE(page->body.find("&quot;&amp;&#39;&lt;&gt;"), std::string::npos);
    // Holds for the whole page, so the page cannot have a script element of its own either.
    EXPECT_EQ(page->body.find("<script"), std::string::npos);
    EXPECT_LT(page->body.find("+300"), page->body.find("+200"));
    // The leaderboard's JSON, written without a JSON object, is the text json::dump makes of it.
    const std::string own = Token("b", "\\ back\"slash 대장");
    // The name has a backslash, a quote and letters beyond ASCII, the places where hand-written
    // JSON is most likely to differ. At 15 characters it stays inside the limit of 16.
    Report(own, 250);
    auto board = m_client->Get("/leaderboard?top=5", Bearer(own));
    ASSERT_EQ(board->status, 200);
    // Parsing and dumping again must give the same bytes, so key order, spacing and escapes all
    // have to be those of dump.
    EXPECT_EQ(board->body, json::parse(board->body).dump());
    EXPECT_EQ(json::parse(board->body)["player"]["displayName"], "\\ back\"slash 대장");
}

// Each test runs once per store; the name becomes the test's suffix, which GoogleTest limits to
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, ServerTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace server_test
