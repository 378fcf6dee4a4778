// Transfer codes over HTTP, on both stores: a code moves the player with its grade, achievements
// and cloud copy to the claiming install, retires its old key and replaces the install's own
// player; expired, spent and unknown codes answer alike; wrong codes are limited by address and
// by claiming user id; two claims of one code have one winner; nothing of a code or a secret is
// logged.
#include <spdlog/sinks/base_sink.h>

#include <atomic>
#include <barrier>
#include <regex>

#include "server/ServerHarness.h"

namespace server_test {
namespace {

using namespace std::chrono_literals;

// Both secrets must pass the server's length check, which refuses 15 bytes. They differ from each
// other so a test can tell whose Pass an account holds after a claim, and they are distinctive
// enough to search a log for.
const std::string kPass = "0123456789abcdef0123456789abcdef";
const std::string kPhonePass = "phone-secret-of-sixteen-bytes-or-more";
const std::string kForm = "application/x-www-form-urlencoded";

// Every line the server logs, kept for the test to read.
class MemorySink : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Takes the same mutex_ that base_sink holds while it calls sink_it_, and hands out a copy, so
    // a test may read while server threads still log.
    std::string Text() {
        std::lock_guard lock(mutex_);
        return m_text;
    }

protected:
    // base_sink::log already holds mutex_ here; locking it again would deadlock, since std::mutex
    // is not recursive.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        m_text.append(line.data(), line.size());
    }
    // Pure virtual in base_sink, so it has to exist; the text is complete as soon as sink_it_
    // returns.
    void flush_() override {}

private:
    std::string m_text;
};

// Runs each test once per store named by the parameter, with a new store place, server and client
// every time. The server's clock and log are in the test's hands: Later moves the first, m_sink
// keeps the second.
class ServerTransferTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no body meets the members that
        // are still null here.
        if (GetParam() == "postgresql" && !PgUrl())
            GTEST_SKIP() << "ANVIL_TEST_PG_URL is not set: start a cluster with server/scripts/pg-cluster "
                            "and export its URL to run the PostgreSQL store";
        m_place = std::make_unique<StorePlace>(GetParam());
        m_store = m_place->Open();
        m_sink = std::make_shared<MemorySink>();
        ServerConfig config = TestConfig();
        // Real time plus an offset, so a test can let a day pass without waiting. The lambda reads
        // the fixture from server threads, which is why m_later is atomic and has to outlive the
        // server.
        config.clock = [this] {
            return std::chrono::system_clock::now() + std::chrono::milliseconds(m_later.load());
        };
        // The tests speak for several addresses through X-Forwarded-For.
        config.trustProxy = {*ParseCidr("127.0.0.1")};
        // The server works on the same store object the tests look into, so they can check rows
        // that no endpoint shows. The sink is shared, so its text remains readable after the
        // server is gone.
        m_server = std::make_unique<RunningServer>(*m_store, std::move(config),
                                                   std::make_shared<spdlog::logger>("transfer-test", m_sink));
        ASSERT_TRUE(m_server->Bound());
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_server->Port());
    }

    // Steps add up: Later(30min) followed by Later(30min + 1s) puts the clock one hour and one
    // second ahead.
    void Later(std::chrono::milliseconds by) { m_later += by.count(); }

    // Signs in and returns the key, or an empty string when there is no reply. An unseen id is
    // registered, which `registered` reports; a known id gets a new key, and the key it had before
    // stops working.
    std::string Token(const std::string& id, const std::string& pass = kPass,
                      const std::string& nick = "Smith0001", bool* registered = nullptr) {
        httplib::Params params{{"UserID", id}, {"Pass", pass}, {"NickName", nick}};
        auto r =
            m_client->Post("/Login_step.php", httplib::detail::params_to_query_str(params), kForm.c_str());
        EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "no reply");
        if (registered) *registered = Body(r).value("registered", false);
        return r ? Body(r).value("TbID", "") : "";
    }
    httplib::Result Issue(const std::string& token, const std::string& body = "") {
        return m_client->Post("/transfer", Bearer(token), body, "application/json");
    }
    std::string Code(const std::string& token) {
        auto r = Issue(token);
        EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "no reply");
        return Body(r).value("code", "");
    }
    // Sends the body as it stands, for malformed requests. With `from` empty no X-Forwarded-For
    // header goes out, so such calls all count under the one address the client connects from.
    httplib::Result Claim(const std::string& body, const std::string& from = "") {
        httplib::Headers headers;
        if (!from.empty()) headers.emplace("X-Forwarded-For", from);
        return m_client->Post("/transfer/claim", headers, body, "application/json");
    }
    // Chosen from three arguments up. A call with two strings takes the overload above and sends
    // the first as the raw body, so Pass must not be left out.
    httplib::Result Claim(const std::string& code, const std::string& userId, const std::string& pass,
                          const std::string& from = "") {
        return Claim(json{{"code", code}, {"UserID", userId}, {"Pass", pass}}.dump(), from);
    }
    // Gives the parsed body whatever the status was; use Status where the refusal itself is the
    // point.
    json Get(const std::string& token, const char* path) { return Body(m_client->Get(path, Bearer(token))); }
    int Status(const std::string& token, const char* path) {
        return m_client->Get(path, Bearer(token))->status;
    }

    // Members are destroyed from the last to the first: client, server, sink, store, place, and
    // then this offset. The server thus stops before the store it refers to closes and while its
    // clock can still read the offset.
    std::atomic<std::int64_t> m_later{0};
    std::unique_ptr<StorePlace> m_place;
    std::unique_ptr<Store> m_store;
    std::shared_ptr<MemorySink> m_sink;
    std::unique_ptr<RunningServer> m_server;
    std::unique_ptr<httplib::Client> m_client;
};

// Fills in every key of kFormKeys, since an upload with one missing is refused. Each value is a
// string that holds JSON text, not a nested object, and the marker shows whose copy came back.
json Forms(const std::string& marker) {
    json forms = json::object();
    for (std::string_view key : kFormKeys) forms[std::string(key)] = "{\"at\":\"" + marker + "\"}";
    return forms;
}

// Compared as exact text, so a spent, a replaced, an expired and an invented code cannot be told
// apart by as much as a byte.
std::string Unknown() { return json{{"error", "unknown code"}}.dump(); }

// Two players take part: the desktop's, with progress worth keeping, and the phone's, with grade
// 5. The code carries the first to the phone, later to a tablet and at last back to the user id
// "desk"; the row id in `moved` proves it is the same player.
TEST_P(ServerTransferTest, AClaimMovesThePlayerWithItsProgressAndReplacesTheInstallsOwn) {
    std::string desk = Token("desk", kPass, "Smith0001");
    ASSERT_EQ(m_client->Post("/score", Bearer(desk), R"({"grade":120})", "application/json")->status, 200);
    ASSERT_EQ(m_client->Post("/achievements", Bearer(desk), R"({"id":"3","percent":55})", "application/json")
                  ->status,
              200);
    json forms = Forms("desk");
    ASSERT_EQ(
        m_client->Put("/cloud", Bearer(desk), json{{"base", 0}, {"forms", forms}}.dump(), "application/json")
            ->status,
        200);
    // The phone has played a little as a player of its own.
    std::string phone = Token("phone", kPhonePass, "Phone");
    ASSERT_EQ(m_client->Post("/score", Bearer(phone), R"({"grade":5})", "application/json")->status, 200);
    // Both ids are read now because the claim retires the two keys they are looked up by.
    const std::int64_t moved = *m_store->PlayerByToken(TokenHash(desk));
    const std::int64_t replaced = *m_store->PlayerByToken(TokenHash(phone));

    auto issued = Issue(desk);
    ASSERT_EQ(issued->status, 200) << issued->body;
    json reply = Body(issued);
    // Exactly `code` and `expiresIn`; a further field in the reply fails here.
    EXPECT_EQ(reply.size(), 2u);
    // One day in seconds: 24 * 60 * 60.
    EXPECT_EQ(reply["expiresIn"], 86400);
    std::string code = reply["code"];
    // The alphabet leaves out 0, 1, I, L and O, which are easily misread. regex_match has to cover
    // the whole text, so three groups of four and two dashes are all there is.
    EXPECT_TRUE(
        std::regex_match(code, std::regex("[2-9A-HJKMNP-Z]{4}-[2-9A-HJKMNP-Z]{4}-[2-9A-HJKMNP-Z]{4}")))
        << code;

    // Typed in lower case, with spaces for the dashes.
    std::string typed;
    // "AB2C-DEF3" would become "ab2c def3". The cast to unsigned char is needed because tolower is
    // undefined for negative values other than EOF.
    for (char c : code)
        typed += c == '-' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto claimed = Claim(typed, "phone", kPhonePass);
    ASSERT_EQ(claimed->status, 200) << claimed->body;
    json signedIn = Body(claimed);
    ASSERT_EQ(signedIn.size(), 1u) << claimed->body;
    std::string moves = signedIn["TbID"];
    EXPECT_EQ(moves.size(), 32u);

    // The old device's key is retired, and so is the phone's own player's.
    EXPECT_EQ(Status(desk, "/achievements"), 401);
    EXPECT_EQ(Status(phone, "/achievements"), 401);
    // The new key leads to the old row id: the player itself changed hands and was not copied into
    // the phone's row.
    EXPECT_EQ(*m_store->PlayerByToken(TokenHash(moves)), moved);
    // Grade, achievements and cloud copy came along.
    json board = Get(moves, "/leaderboard");
    // 120, not the phone's 5: the claiming install's own progress is replaced, not merged.
    EXPECT_EQ(board["player"]["value"], 120);
    EXPECT_EQ(board["player"]["displayName"], "Smith0001");
    // The list runs from id "1" to "5", so id "3" stands at index 2.
    EXPECT_EQ(Get(moves, "/achievements")["achievements"][2]["percent"], 55.0);
    json cloud = Get(moves, "/cloud");
    // Still the revision of the one upload made from base 0; a move does not count as a save.
    EXPECT_EQ(cloud["revision"], 1);
    EXPECT_EQ(cloud["forms"], forms);

    // The phone's user id and secret are the player's now; the desktop's signs in as a new player.
    bool registered = true;
    // `registered` starts out true, so the check below fails unless the reply really said false.
    // This sign-in also retires `moves`, and `again` is the player's working key from here on.
    std::string again = Token("phone", kPhonePass, "Smith0001", &registered);
    EXPECT_FALSE(registered);
    EXPECT_EQ(*m_store->PlayerByToken(TokenHash(again)), moved);
    EXPECT_EQ(Status(moves, "/achievements"), 401);
    // The user id "desk" was given up by the move, so it registers afresh. The account made here
    // is the one the wrong Pass is tried against further down.
    Token("desk", kPass, "Smith0001", &registered);
    EXPECT_TRUE(registered);
    auto account = m_store->FindAccount("phone");
    ASSERT_TRUE(account);
    EXPECT_TRUE(account->passHash.starts_with("$argon2id$"));
    EXPECT_EQ(account->passHash.find(kPhonePass), std::string::npos);
    // The replaced player is kept, out of reach of every sign-in.
    EXPECT_EQ(m_store->FindAccount(ReleasedName(replaced))->id, replaced);

    // The code is spent.
    auto spent = Claim(code, "tablet", kPass);
    // The code was claimed in its lower-case spelling and is refused here as it was printed: both
    // spellings are one code.
    EXPECT_EQ(spent->status, 404);
    EXPECT_EQ(spent->body, Unknown());

    // A fresh install (a user id never seen) takes the player with its secret hashed.
    std::string next = Code(again);
    auto fresh = Claim(next, "tablet", kPass);
    ASSERT_EQ(fresh->status, 200) << fresh->body;
    EXPECT_EQ(m_store->FindAccount("tablet")->id, moved);
    // A player has one user id at a time, so moving on to "tablet" leaves "phone" without an
    // account.
    EXPECT_FALSE(m_store->FindAccount("phone"));
    EXPECT_EQ(Status(again, "/cloud"), 401);
    // A claim with a user id whose Pass is wrong changes nothing and spends nothing.
    std::string third = Code(Body(fresh)["TbID"]);
    auto wrong = Claim(third, "desk", "not-the-desk-secret-at-all");
    EXPECT_EQ(wrong->status, 401);
    EXPECT_EQ(Body(wrong)["error"], "wrong Pass for this UserID");
    EXPECT_EQ(Status(Body(fresh)["TbID"], "/cloud"), 200);
    // The same code again, now with the right Pass: it goes through only because the refused claim
    // left the code unspent.
    EXPECT_EQ(Claim(third, "desk", kPass)->status, 200);
}

// A player has one live code at a time, and a code lives for one day. Each way a code can be dead
// is tried with a valid user id and Pass, so only the code can be the cause of the 404.
TEST_P(ServerTransferTest, ExpiredSpentAndUnknownCodesAnswerAlikeAndASecondCodeReplacesTheFirst) {
    std::string token = Token("player");
    std::string first = Code(token);
    std::string second = Code(token);
    EXPECT_NE(first, second);
    auto replaced = Claim(first, "other", kPass);
    EXPECT_EQ(replaced->status, 404);
    EXPECT_EQ(replaced->body, Unknown());
    // A code of the right form that was never made.
    std::string never = second == "2222-2222-2222" ? "3333-3333-3333" : "2222-2222-2222";
    auto unknown = Claim(never, "other", kPass);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(unknown->body, Unknown());

    // A day less a minute on, the code still works; a day and a second on, it is gone.
    Later(24h - 1min);
    auto claimed = Claim(second, "other", kPass);
    ASSERT_EQ(claimed->status, 200) << claimed->body;
    std::string moved = Body(claimed)["TbID"];
    std::string third = Code(moved);
    // The third code was made at an offset of 24h - 1min, so this step ages it by a full day and a
    // second, to an offset of 47h 59min 1s.
    Later(24h + 1s);
    auto expired = Claim(third, "someone", kPass);
    EXPECT_EQ(expired->status, 404);
    EXPECT_EQ(expired->body, Unknown());
    // The failed claim left the player with its key, and no account was made for the user id that
    // asked.
    EXPECT_EQ(Status(moved, "/cloud"), 200);
    EXPECT_FALSE(m_store->FindAccount("someone"));
}

// Five wrong tries within an hour close both the address and the claiming user id. The tries are
// arranged so that each refusal can come from one of the two counts alone.
TEST_P(ServerTransferTest, WrongCodesAreLimitedByAddressAndByUserIdEvenForARightCodeAfter) {
    std::string token = Token("player");
    std::string code = Code(token);
    const std::string wrong = code == "2222-2222-2222" ? "3333-3333-3333" : "2222-2222-2222";
    // Four wrong codes; a right code with a wrong Pass is no wrong code, and a malformed one is no try.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Claim(wrong, "claimer", kPass, "203.0.113.7")->status, 404) << i;
    // "player" exists with another Pass, so this is a 401. If it counted, the wrong code two lines
    // down would be the sixth try and get 429 instead of 404.
    EXPECT_EQ(Claim(code, "player", "a-wrong-secret-for-player", "203.0.113.7")->status, 401);
    EXPECT_EQ(Claim("O000-0000-000I", "claimer", kPass, "203.0.113.7")->status, 400);
    EXPECT_EQ(Claim(wrong, "claimer", kPass, "203.0.113.7")->status, 404);
    // Five: the address is refused, whatever user id, even with the right code.
    auto refused = Claim(code, "fresh", kPass, "203.0.113.7");
    // "fresh" has no tries of its own, so the refusal can only come from the address.
    EXPECT_EQ(refused->status, 429);
    // Until the first of them leaves its hour.
    int wait = std::atoi(refused->get_header_value("Retry-After").c_str());
    // The wait runs from the first wrong try, made moments ago: just under 3600 seconds, with 100
    // left for a slow run.
    EXPECT_GT(wait, 3500);
    EXPECT_LE(wait, 3600);
    EXPECT_TRUE(Body(refused).contains("error"));
    // And so is the user id from any address.
    auto byUser = Claim(code, "claimer", kPass, "198.51.100.1");
    // This address has not been used before, so here the five tries of "claimer" are what counts.
    EXPECT_EQ(byUser->status, 429);
    EXPECT_TRUE(m_store->PlayerByToken(TokenHash(token)));

    // An IPv6 address counts by its /64.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Claim(wrong, "v6-" + std::to_string(i), kPass, "2001:db8::1")->status, 404);
    // ::1 and ::ff share the prefix 2001:db8:0:0, and the five tries used five user ids, so only a
    // count by prefix refuses this one.
    EXPECT_EQ(Claim(code, "v6-new", kPass, "2001:db8::ff")->status, 429);

    // An hour after the first wrong try the limit has room again.
    Later(30min);
    EXPECT_EQ(Claim(code, "fresh", kPass, "203.0.113.7")->status, 429);
    // Together with the step before, the first try is now more than an hour old. The code lives a
    // day and is still good.
    Later(30min + 1s);
    // Uses the user id and the address that were both closed, so one success shows that both
    // counts have room again.
    auto later = Claim(code, "claimer", kPass, "203.0.113.7");
    ASSERT_EQ(later->status, 200) << later->body;
    EXPECT_EQ(Status(token, "/cloud"), 401);
    // Another /64 was never limited.
    EXPECT_EQ(Claim(wrong, "v6-other", kPass, "2001:db8:0:1::1")->status, 404);
}

// Checking the count and adding to it have to be one step: if they were apart, several requests
// could all read a count below five and pass together. Each client has its own user id, so only
// the shared address is limited.
TEST_P(ServerTransferTest, WrongCodesSentAtOnceAreCountedStrictly) {
    const std::string wrong = "2222-3333-4444";
    constexpr int kClients = 10;
    std::barrier start(kClients);
    std::atomic<int> unknown{0}, limited{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            httplib::Client c("127.0.0.1", m_server->Port());
            std::string body =
                json{{"code", wrong}, {"UserID", "c" + std::to_string(i)}, {"Pass", kPass}}.dump();
            // Client and body are ready before the barrier, so the posts leave as close together
            // as threads allow.
            start.arrive_and_wait();
            auto r = c.Post("/transfer/claim", {{"X-Forwarded-For", "192.0.2.9"}}, body, "application/json");
            // A missing reply or another status is counted in neither total, so it makes the sums
            // after the join fall short.
            if (r && r->status == 404) ++unknown;
            if (r && r->status == 429) ++limited;
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(unknown, 5);
    EXPECT_EQ(limited, kClients - 5);
}

// Each round hands the player to one of six new installs, and the winner's key is used to ask for
// the next round's code. Spending the code and moving the player must be one step for this to
// hold.
TEST_P(ServerTransferTest, TwoClaimsOfOneCodeAtOnceHaveOneWinner) {
    std::string token = Token("player");
    for (int round = 0; round < 3; ++round) {
        std::string code = Code(token);
        constexpr int kClients = 6;
        std::barrier start(kClients);
        std::atomic<int> won{0}, lost{0};
        // Sized before the threads start, with one slot for each, so they write without a lock and
        // nothing is reallocated.
        std::vector<std::string> keys(kClients);
        std::vector<std::thread> clients;
        for (int i = 0; i < kClients; ++i) {
            clients.emplace_back([&, i] {
                httplib::Client c("127.0.0.1", m_server->Port());
                std::string id = "r" + std::to_string(round) + "-" + std::to_string(i);
                std::string body = json{{"code", code}, {"UserID", id}, {"Pass", kPass}}.dump();
                // Each from an address of its own: the losers' tries are no concern here.
                httplib::Headers from{
                    {"X-Forwarded-For", "10.0." + std::to_string(round) + "." + std::to_string(i)}};
                start.arrive_and_wait();
                auto r = c.Post("/transfer/claim", from, body, "application/json");
                if (r && r->status == 200) {
                    ++won;
                    keys[static_cast<std::size_t>(i)] = Body(r)["TbID"];
                }
                if (r && r->status == 404 && r->body == Unknown()) ++lost;
            });
        }
        for (auto& t : clients) t.join();
        // Fatal, because the next round needs the key of a single winner.
        ASSERT_EQ(won, 1);
        EXPECT_EQ(lost, kClients - 1);
        int holders = 0;
        for (int i = 0; i < kClients; ++i) {
            const std::string id = "r" + std::to_string(round) + "-" + std::to_string(i);
            // No key means this client lost, and a lost claim must not leave an account behind.
            if (keys[static_cast<std::size_t>(i)].empty()) {
                EXPECT_FALSE(m_store->FindAccount(id)) << id;
                continue;
            }
            ++holders;
            token = keys[static_cast<std::size_t>(i)];
            // The winner's user id and its key have to lead to the same player.
            EXPECT_EQ(m_store->FindAccount(id)->id, *m_store->PlayerByToken(TokenHash(token)));
        }
        EXPECT_EQ(holders, 1);
    }
}

// Goes through a sign-in, a wrong claim and two successful ones, so refusals and moves are both in
// the log before it is searched.
TEST_P(ServerTransferTest, NothingOfACodeOrASecretIsLogged) {
    std::string token = Token("player");
    std::string code = Code(token);
    EXPECT_EQ(
        Claim("2222-2222-2222" == code ? "3333-3333-3333" : "2222-2222-2222", "phone", kPhonePass)->status,
        404);
    auto first = Claim(code, "phone", kPhonePass);
    ASSERT_EQ(first->status, 200);
    auto claimed = Claim(Code(Body(first)["TbID"]), "tablet", kPhonePass);
    ASSERT_EQ(claimed->status, 200);
    std::string moved = Body(claimed)["TbID"];
    m_server.reset();  // every access line written
    std::string log = m_sink->Text();
    // These two finds prove that the log was captured; with an empty text every search below would
    // pass.
    EXPECT_NE(log.find("moved to another install"), std::string::npos) << log;
    EXPECT_NE(log.find("\"POST /transfer/claim\" 200"), std::string::npos) << log;
    // Drops the dashes at 4 and 9: "ABCD-EFGH-JKMN" becomes "ABCDEFGHJKMN".
    std::string bare = code.substr(0, 4) + code.substr(5, 4) + code.substr(10, 4);
    std::string lower = bare;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Covers the code in each spelling, its first eight characters in case a part is logged, the
    // hashes of code and key, and both a retired and a working key.
    for (const std::string& secret :
         {code, bare, lower, code.substr(0, 4) + code.substr(5, 4), TransferCodeHash(bare), kPass, kPhonePass,
          token, moved, TokenHash(moved)})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
}

TEST_P(ServerTransferTest, MalformedRequestsAreRefusedAndCountNothing) {
    std::string token = Token("player");
    // A valid UserID and Pass without braces or a comma, so that a case can put its own fault
    // beside them.
    const std::string good = R"("UserID":"phone","Pass":")" + kPass + "\"";
    // ABCD-EFGH-JKMN has the right form, so sent whole it would get past the form check and be
    // answered 404. The 400 therefore has to come from the fault each case names.
    const std::vector<std::pair<const char*, std::string>> claims = {
        {"not JSON", "code=ABCD"},
        {"not an object", "[1]"},
        {"empty", ""},
        {"no code", "{" + good + "}"},
        {"no UserID", R"({"code":"ABCD-EFGH-JKMN","Pass":")" + kPass + "\"}"},
        {"no Pass", R"({"code":"ABCD-EFGH-JKMN","UserID":"phone"})"},
        {"an unknown field", R"({"code":"ABCD-EFGH-JKMN",)" + good + R"(,"NickName":"x"})"},
        {"code a number", R"({"code":123456789012,)" + good + "}"},
        {"code too short", R"({"code":"ABCD-EFGH-JKM",)" + good + "}"},
        {"code too long", R"({"code":"ABCD-EFGH-JKMNP",)" + good + "}"},
        {"code with an O", R"({"code":"ABCD-EFGH-JKMO",)" + good + "}"},
        {"code with a 0", R"({"code":"ABCD-EFGH-JKM0",)" + good + "}"},
        {"code with a 1", R"({"code":"ABCD-EFGH-JKM1",)" + good + "}"},
        {"code with an I", R"({"code":"ABCD-EFGH-JKMI",)" + good + "}"},
        {"code with an L", R"({"code":"ABCD-EFGH-JKML",)" + good + "}"},
        {"code of dashes", R"({"code":")" + std::string(60, '-') + "ABCDEFGHJKMN\"," + good + "}"},
        {"code not UTF-8", "{\"code\":\"ABCD-EFGH-JKM\xff\"," + good + "}"},
        {"UserID empty", R"({"code":"ABCD-EFGH-JKMN","UserID":"","Pass":")" + kPass + "\"}"},
        {"UserID of 65 bytes",
         R"({"code":"ABCD-EFGH-JKMN","UserID":")" + std::string(65, 'u') + R"(","Pass":")" + kPass + "\"}"},
        {"UserID with a tab", R"({"code":"ABCD-EFGH-JKMN","UserID":"a\tb","Pass":")" + kPass + "\"}"},
        {"Pass of 15 bytes", R"({"code":"ABCD-EFGH-JKMN","UserID":"phone","Pass":"123456789012345"})"},
        {"Pass a number", R"({"code":"ABCD-EFGH-JKMN","UserID":"phone","Pass":1234567890123456})"},
    };
    // These are 22 requests from one address, far above the five wrong tries allowed; if they
    // counted, the later ones would get 429.
    for (const auto& [what, body] : claims) {
        auto r = Claim(body);
        ASSERT_TRUE(r) << what;
        EXPECT_EQ(r->status, 400) << what << ": " << r->body;
        EXPECT_TRUE(Body(r).contains("error")) << what;
    }
    EXPECT_FALSE(m_store->FindAccount("phone"));
    // None of them counted as a try: a right code still goes through, with every form of it read.
    std::string code = Code(token);
    std::string spaced;
    // "ABCD-EFGH-JKMN" becomes "ABCD - EFGH - JKMN": spaces and dashes may be mixed.
    for (char c : code) spaced += c == '-' ? std::string(" - ") : std::string(1, c);
    EXPECT_EQ(Claim(spaced, "phone", kPass)->status, 200);

    // Making a code: signed in, with nothing or an empty object.
    EXPECT_EQ(m_client->Post("/transfer", "", "application/json")->status, 401);
    EXPECT_EQ(Issue(std::string(32, 'a'))->status, 401);
    // The claim above gave "phone" this Pass, so signing in reaches the player that moved there.
    std::string phone = Token("phone");
    EXPECT_EQ(Issue(phone, "{}")->status, 200);
    // Even valid JSON is refused unless it is an empty object; `null` does not pass for "nothing".
    for (const char* body : {"[]", R"({"code":"ABCD"})", "null", "x"}) {
        auto r = Issue(phone, body);
        EXPECT_EQ(r->status, 400) << body;
        EXPECT_TRUE(Body(r).contains("error")) << body;
    }
    EXPECT_EQ(m_client->Get("/transfer", Bearer(phone))->status, 404);
}

// The lambda makes the store's name the test's suffix. GoogleTest takes only letters, digits and
// underscores there, which a further store name has to respect.
INSTANTIATE_TEST_SUITE_P(Stores, ServerTransferTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace server_test
