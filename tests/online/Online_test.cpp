// The game against a real anvil-server (the built program, started on a free port): sign-in at
// start, the score commit's timing, the rank list and its weekly prize, the options' cloud copy,
// and play while the server is down. Each case runs against a server on SQLite and, when
// ANVIL_TEST_PG_URL names a PostgreSQL database, against one on PostgreSQL (a schema per case).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "core/GameDataManagement.h"
#include "core/ServerMgr.h"
#include "game/UIOptionDlg.h"
#include "online/CloudMgr.h"
#include "online/HttpMgr.h"
#include "online/RankManagement.h"
#include "online/UINickNameDlg.h"
#include "online/UIRankList.h"
#include "online/UITransferDlg.h"
#include "platform/Automation.h"
#include "platform/HttpClient.h"
#include "platform/Input.h"
#include "server/ServerHarness.h"
#include "support/Process.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"
#include "tables/StringTable.h"
#include "tables/Tables.h"
#include "ui/UIMsgBox.h"
#include "ui/UITalkText.h"
#include "weapons/UIShopDlg.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using testing_support::TestRun;

// A port nobody listens on right now.
int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// anvil-server as a child process on a store of its own ("sqlite": a fresh file; "postgresql": a
// fresh schema of ANVIL_TEST_PG_URL's database), kept across restarts; its access lines go to a file.
class Server {
public:
    explicit Server(const std::string& store, int port = 0)
        : m_dir(testing_support::MakeTempDir("online-server")), m_store(store) {
        Start(port);
    }
    ~Server() {
        Stop();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    void Start(int port) {
        m_out = m_dir / ("out" + std::to_string(++m_starts));
        std::vector<std::string> argv{ANVIL_SERVER_EXE,
                                      "--listen",
                                      "127.0.0.1:" + std::to_string(port),
                                      "--database",
                                      m_store.Database(),
                                      "--rate-limit",
                                      "0",
                                      "--cheap-password-hashes"};
        m_process.emplace(argv, m_out);
        m_port = m_process->WaitForPort();
        if (m_port == 0) ADD_FAILURE() << "anvil-server did not start: " << Output();
    }
    void Stop() {
        if (m_process) m_process->StopWith(SIGTERM);
        m_process.reset();
    }
    std::string Output() const { return testing_support::ReadBytes(m_out); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int Port() const { return m_port; }
    // Score reports the server has answered (its access lines), in this start. The server writes
    // the line just after its reply, so the count is read once it has held still for 200 ms.
    int ScoreReports() const {
        int n = ScoreLines(), still = 0;
        for (auto until = std::chrono::steady_clock::now() + 3s;
             still < 10 && std::chrono::steady_clock::now() < until;) {
            std::this_thread::sleep_for(20ms);
            const int m = ScoreLines();
            still = m == n ? still + 1 : 0;
            n = m;
        }
        return n;
    }
    int ScoreLines() const {
        const std::string out = Output();
        int n = 0;
        for (size_t at = out.find("POST /score"); at != std::string::npos;
             at = out.find("POST /score", at + 1))
            ++n;
        return n;
    }
    json Board() const {
        httplib::Client c(Url());
        auto r = c.Get("/leaderboard?top=10");
        if (!r || r->status != 200) return json::object();
        return json::parse(r->body);
    }
    // Another player with a score, straight through the API.
    void AddPlayer(const std::string& name, int grade) const {
        httplib::Client c(Url());
        httplib::Params form{
            {"UserID", "other-" + name}, {"Pass", "a-long-enough-secret-" + name}, {"NickName", name}};
        auto login = c.Post("/Login_step.php", form);
        ASSERT_TRUE(login && login->status == 200) << (login ? login->body : "no reply");
        const std::string key = json::parse(login->body)["TbID"];
        httplib::Headers auth{{"Authorization", "Bearer " + key}};
        auto score = c.Post("/score", auth, json{{"grade", grade}}.dump(), "application/json");
        ASSERT_TRUE(score && score->status == 200);
    }

private:
    fs::path m_dir, m_out;
    server_test::StorePlace m_store;
    std::optional<testing_support::BackgroundProcess> m_process;
    int m_port = 0;
    int m_starts = 0;
};

// The best grade the leaderboard holds for `name`, or -1.
int64_t BoardValue(const json& board, const std::string& name) {
    if (!board.contains("top")) return -1;
    for (const auto& e : board["top"])
        if (e["displayName"] == name) return e["value"].get<int64_t>();
    return -1;
}

// What the cases do with the game: start it, play, wait for the network, press.
class GameDriver {
protected:
    std::unique_ptr<TestRun> run;

    void StartGame(const std::string& url, const std::string& scene = "MainScene") {
        anvil::AppOptions o;
        o.server = url;
        o.scene = scene;
        run = std::make_unique<TestRun>(o);
    }
    platform::HttpClient& http() { return run->rt().http(); }
    void Net() { ASSERT_TRUE(http().WaitIdle(10)); }
    // `seconds` of play in whole-second frames (the score timer counts frame time).
    void Play(int seconds) { run->rt().RunFrames(seconds, 1.0f); }
    anvil::CloudMgr& cloud() { return *anvil::CloudMgr::Instance(); }
    std::string Nick() { return run->engine().prefs().GetString(anvil::HttpMgr::kNickNameKey); }
    void SignIn() {
        run->Frames(2);
        Net();
        ASSERT_TRUE(cloud().IsLogin());
    }
    // Signed in, with the name dialog offered after the first sign-in closed.
    void SignInAndDismissTheNameDialog() {
        SignIn();
        run->Frames(30);
        if (auto* nick =
                run->engine().FindWithTag("AttachUI")->GetComponentInChildren<anvil::UINickNameDlg>()) {
            nick->btnClose->Click();
            run->Frames(10);
        }
    }
    void SetGrade(int g) { anvil::GameDataManagement::Instance()->SetStrengthenGrade(g); }
    platform::GameObject* Find(const std::string& path) { return platform::FindPath(run->engine(), path); }
    bool Shown(const std::string& path) {
        platform::GameObject* o = Find(path);
        return o && o->activeInHierarchy();
    }
    void Tap(const std::string& path) {
        platform::GameObject* o = Find(path);
        ASSERT_TRUE(o && o->activeInHierarchy()) << path << " is not on the screen";
        auto* b = o->GetComponent<platform::Button>();
        ASSERT_NE(b, nullptr) << path;
        b->Click();
        run->Frames(1);
    }
    // The message box on the screen (the newest when several are).
    anvil::UIMsgBox* Box() {
        std::vector<anvil::UIMsgBox*> boxes;
        run->engine().FindWithTag("AttachUI")->GetComponentsInChildren(boxes);
        return boxes.empty() ? nullptr : boxes.back();
    }
};

// The store under the server is the case's parameter.
class OnlineGame : public ::testing::TestWithParam<std::string>, protected GameDriver {
protected:
    void SetUp() override {
        if (GetParam() == "postgresql" && !server_test::PgUrl())
            GTEST_SKIP() << "ANVIL_TEST_PG_URL is not set: start a cluster with server/scripts/pg-cluster "
                            "and export its URL to play against a server on PostgreSQL";
    }
};
class OfflineGame : public ::testing::Test, protected GameDriver {};

TEST_P(OnlineGame, SignsInAtStartUnderAGeneratedNameWithASecretThatIsNotTheId) {
    Server server(GetParam());
    StartGame(server.Url());
    SignIn();
    EXPECT_TRUE(std::regex_match(Nick(), std::regex("Smith[0-9]{4}"))) << Nick();
    platform::Prefs& secure = run->engine().securePrefs();
    const std::string id = secure.GetString(anvil::HttpMgr::kUserIdKey);
    const std::string secret = secure.GetString(anvil::HttpMgr::kSecretKey);
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(secret.size(), 64u);
    EXPECT_NE(id, secret);
    // The secret is stored scrambled, never as it is.
    run->Frames(1);
    anvil::ServerMgr::WaitForSaves();
    EXPECT_EQ(testing_support::ReadBytes(run->dataDir() / "prefs.secure").find(secret), std::string::npos);
    // The same installation signs in again with the same secret (a wrong one is refused).
    anvil::HttpMgr::Instance()->ForgetUserKey();
    cloud().Login();
    Net();
    EXPECT_TRUE(cloud().IsLogin());
}

TEST_P(OnlineGame, TheNameDialogIsOfferedOnceAndRenamesThePlayer) {
    Server server(GetParam());
    StartGame(server.Url());
    SignIn();
    run->Frames(2);
    platform::GameObject* ui = run->engine().FindWithTag("AttachUI");
    auto* dlg = ui->GetComponentInChildren<anvil::UINickNameDlg>();
    ASSERT_NE(dlg, nullptr);
    platform::Input& input = run->engine().input();
    EXPECT_EQ(input.textFocus(), dlg->inputName);
    // The input method's composition shows, then its committed text replaces it.
    input.TextEditing("대");
    run->Frames(1);
    EXPECT_EQ(dlg->inputName->label->text, "대|");
    input.TextInput("대장장이");
    input.TextInput("\x07\n");  // control characters never enter
    EXPECT_EQ(dlg->inputName->text, "대장장이");
    input.TextInput("鍛冶屋さん鍛冶屋さん鍛冶屋さん");
    EXPECT_EQ(dlg->inputName->text, "대장장이鍛冶屋さん鍛冶屋さん鍛冶");  // 16 at most
    for (int i = 0; i < 12; ++i) input.TextBackspace();
    EXPECT_EQ(dlg->inputName->text, "대장장이");
    input.TextSubmit();
    Net();
    run->Frames(2);
    EXPECT_EQ(ui->GetComponentInChildren<anvil::UINickNameDlg>(), nullptr);
    EXPECT_EQ(Nick(), "대장장이");
    EXPECT_TRUE(cloud().IsLogin());
    SetGrade(5);
    Play(10);
    Net();
    EXPECT_EQ(BoardValue(server.Board(), "대장장이"), 5);
    // Offered once: a later sign-in opens nothing.
    anvil::HttpMgr::Instance()->ForgetUserKey();
    cloud().Login();
    Net();
    run->Frames(2);
    EXPECT_TRUE(cloud().IsLogin());
    EXPECT_EQ(ui->GetComponentInChildren<anvil::UINickNameDlg>(), nullptr);
}

TEST_P(OnlineGame, TheCloudCopyComesBackWholeAndABrokenOneIsNotTaken) {
    Server server(GetParam());
    StartGame(server.Url());
    SignIn();
    auto& purse = *anvil::GameDataManagement::Instance();
    purse.SetGold(123'456);
    std::optional<bool> saved, loaded;
    cloud().SaveCloudCopy([&](bool ok) { saved = ok; });
    Net();
    ASSERT_EQ(saved, true);
    purse.SetGold(1);
    cloud().LoadCloudCopy([&](bool ok) { loaded = ok; });
    Net();
    ASSERT_EQ(loaded, true);
    EXPECT_EQ(purse.getGold(), 123'456);
    run->Frames(3);
    EXPECT_EQ(run->engine().activeSceneName(), "MainScene");

    // A copy of which one form does not read is not taken at all.
    httplib::Client c(server.Url());
    httplib::Headers auth{{"Authorization", "Bearer " + anvil::HttpMgr::Instance()->getUserKey()}};
    json forms = json::object();
    for (const auto& key : anvil::save::kAll) forms[key.key] = R"({"gold":"999"})";
    forms["workData"] = "not a form";
    auto put = c.Put("/cloud", auth, json{{"base", 1}, {"forms", forms}}.dump(), "application/json");
    ASSERT_TRUE(put && put->status == 200) << (put ? put->body : "no reply");
    purse.SetGold(5);
    loaded.reset();
    cloud().LoadCloudCopy([&](bool ok) { loaded = ok; });
    Net();
    EXPECT_EQ(loaded, false);
    EXPECT_EQ(purse.getGold(), 5);
    // Saving on the revision that copy replaced is refused: it would overwrite a newer copy.
    saved.reset();
    cloud().SaveCloudCopy([&](bool ok) { saved = ok; });
    Net();
    EXPECT_EQ(saved, false);
}

// The options screen's save and load, played through its buttons: the copy goes up, local play
// changes the state, and loading brings the saved state back (in memory and in the save files).
TEST_P(OnlineGame, TheOptionsSaveTheCloudCopyAndLoadItBack) {
    Server server(GetParam());
    StartGame(server.Url());
    SignInAndDismissTheNameDialog();
    auto& purse = *anvil::GameDataManagement::Instance();
    purse.SetGold(123'456);
    SetGrade(77);
    const auto text = [](int32_t n) { return anvil::Tables::Get<anvil::StringTable>().GetText(n); };
    httplib::Client c(server.Url());
    const auto revision = [&] {
        auto r = c.Get("/cloud", {{"Authorization", "Bearer " + anvil::HttpMgr::Instance()->getUserKey()}});
        return r && r->status == 200 ? json::parse(r->body)["revision"].get<int>() : -1;
    };

    Tap("*/topBar/btnOption");
    run->Frames(20);
    // Cancel sends nothing.
    Tap("*/UIOptionDlg/btnSave");
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->text->text, text(1364));
    Box()->btnCancel->Click();
    run->Frames(2);
    Net();
    EXPECT_EQ(revision(), 0);
    Tap("*/UIOptionDlg/btnSave");
    Box()->btnOk->Click();
    run->Frames(1);
    Net();
    run->Frames(2);
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->text->text, text(1492));
    Box()->btnCenterOk->Click();
    run->Frames(2);
    EXPECT_EQ(revision(), 1);

    // Play goes on after the save.
    purse.SetGold(1);
    SetGrade(3);
    anvil::ServerMgr::Save(anvil::save::gameData);
    run->Frames(1);

    Tap("*/UIOptionDlg/btnLoad");
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->text->text, text(1365));
    Box()->btnOk->Click();
    run->Frames(1);
    Net();
    run->Frames(30);
    EXPECT_EQ(purse.getGold(), 123'456);
    EXPECT_EQ(purse.getStrengthenGrade(), 77);
    // The game reloaded: a fresh main scene, the options screen closed, no box left open.
    EXPECT_EQ(run->engine().activeSceneName(), "MainScene");
    EXPECT_FALSE(Shown("*/UIOptionDlg"));
    EXPECT_EQ(Box(), nullptr);
    anvil::ServerMgr::WaitForSaves();
    EXPECT_EQ(testing_support::JsonOfSaveFileAt(run->dataDir() / "GameData.bytes"), purse.GetData());
    EXPECT_EQ(revision(), 1);
}

// The cloud buttons follow the sign-in while the screen is open, and a load that finds nothing
// to take changes nothing and says so.
TEST_P(OnlineGame, TheOptionsCloudButtonsFollowTheSignIn) {
    Server server(GetParam());
    StartGame(server.Url());
    SignInAndDismissTheNameDialog();
    const auto savedUrls = anvil::UIOptionDlg::linkUrls;
    anvil::UIOptionDlg::linkUrls = {};  // the review page's row alone above the cloud row
    Tap("*/topBar/btnOption");
    run->Frames(20);
    anvil::UIOptionDlg::linkUrls = savedUrls;
    EXPECT_TRUE(Shown("*/UIOptionDlg/btnSave"));
    EXPECT_TRUE(Shown("*/UIOptionDlg/btnLoad"));
    EXPECT_TRUE(Shown("*/UIOptionDlg/btnMove"));
    EXPECT_TRUE(Shown("*/UIOptionDlg/btnContinue"));
    // The panel grows by the cloud row (116 with its gap) and shrinks when it goes; the row of the
    // move (110) stays while there is a server, for a code is claimed without a key.
    auto panelHeight = [] { return anvil::UIOptionDlg::Instance()->panel->size.y; };
    constexpr float signedOutHeight = 794 + 110;
    EXPECT_EQ(panelHeight(), signedOutHeight + 116);
    auto& purse = *anvil::GameDataManagement::Instance();
    purse.SetGold(4'321);
    Tap("*/UIOptionDlg/btnLoad");
    Box()->btnOk->Click();
    run->Frames(1);
    Net();
    run->Frames(2);
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->text->text, anvil::Tables::Get<anvil::StringTable>().GetText(1494));
    EXPECT_EQ(purse.getGold(), 4'321);
    Box()->btnCenterOk->Click();
    run->Frames(2);

    // Signed out while the screen is open (the server went away and the key with it).
    const int port = server.Port();
    server.Stop();
    anvil::HttpMgr::Instance()->ForgetUserKey();
    run->Frames(1);
    EXPECT_TRUE(Shown("*/UIOptionDlg"));
    EXPECT_FALSE(Shown("*/UIOptionDlg/btnSave"));
    EXPECT_FALSE(Shown("*/UIOptionDlg/btnLoad"));
    EXPECT_FALSE(Shown("*/UIOptionDlg/btnMove"));
    EXPECT_TRUE(Shown("*/UIOptionDlg/btnContinue"));
    EXPECT_EQ(panelHeight(), signedOutHeight);
    // Back again: the sign-in's next chance brings them back.
    server.Start(port);
    cloud().Login();
    Net();
    run->Frames(1);
    EXPECT_TRUE(Shown("*/UIOptionDlg/btnSave"));
    EXPECT_TRUE(Shown("*/UIOptionDlg/btnLoad"));
    EXPECT_EQ(panelHeight(), signedOutHeight + 116);
}

TEST_P(OnlineGame, TheFirstReportGoesTenSecondsAfterARiseAndTheNextNotBefore300) {
    Server server(GetParam());
    StartGame(server.Url());
    SignIn();
    SetGrade(50);
    Play(9);
    Net();
    EXPECT_EQ(server.ScoreReports(), 0);
    Play(1);
    Net();
    EXPECT_EQ(server.ScoreReports(), 1);
    EXPECT_EQ(BoardValue(server.Board(), Nick()), 50);

    SetGrade(80);
    Play(299);
    Net();
    EXPECT_EQ(server.ScoreReports(), 1);
    EXPECT_EQ(BoardValue(server.Board(), Nick()), 50);
    Play(1);
    Net();
    EXPECT_EQ(server.ScoreReports(), 2);
    EXPECT_EQ(BoardValue(server.Board(), Nick()), 80);

    // A grade lower than the last reported one sends nothing, however long play goes on.
    SetGrade(30);
    Play(1000);
    Net();
    EXPECT_EQ(server.ScoreReports(), 2);
    EXPECT_EQ(BoardValue(server.Board(), Nick()), 80);
}

TEST_P(OnlineGame, ARankListOfFourShowsFourRowsAndThePlayersOwn) {
    Server server(GetParam());
    server.AddPlayer("Alder", 300);
    server.AddPlayer("Birch", 200);
    server.AddPlayer("대장장이", 150);
    StartGame(server.Url());
    SignIn();
    SetGrade(120);
    Play(10);
    Net();

    cloud().ShowRank();
    Net();
    run->Frames(2);
    auto* dlg = run->engine().FindWithTag("AttachUI")->GetComponentInChildren<anvil::UIRankListDlg>();
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->rankList->m_itemList.size(), 4u);
    std::vector<std::string> names;
    for (auto& w : dlg->rankList->m_itemList)
        names.push_back(static_cast<anvil::UIRankSlot*>(w.Get())->textName->text);
    EXPECT_EQ(names, (std::vector<std::string>{"Alder", "Birch", "대장장이", Nick()}));
    EXPECT_EQ(anvil::RankManagement::Instance()->GetPlayerRank(), 4);
    EXPECT_EQ(dlg->playerSlot->cost->text, "7");

    // The player's own row follows the fourth with no hole between, and the panel holds both.
    const platform::Rect last = static_cast<anvil::UIRankSlot*>(dlg->rankList->m_itemList.back().Get())
                                    ->gameObject()
                                    ->GetComponentInChildren<platform::Image>()
                                    ->WorldRect();
    const platform::Rect mine =
        dlg->playerSlot->gameObject()->GetComponentInChildren<platform::Image>()->WorldRect();
    const float gap = (last.y - last.h / 2) - (mine.y + mine.h / 2);
    EXPECT_GT(gap, 0);
    EXPECT_LT(gap, 60);
    const platform::Rect panel = dlg->panel->WorldRect();
    EXPECT_LE(panel.y - panel.h / 2, mine.y - mine.h / 2);
    EXPECT_NEAR(panel.y, 0, 1) << "centred";
    EXPECT_NEAR(run->Find("*/UIRankListDlg/panel/textTitle")->GetComponent<platform::Text>()->WorldRect().x,
                0, 1);
}

// Signed in, the shop tab offers its Rank button; the list it opens gives the player a place,
// which the shopkeeper's greeting then names.
TEST_P(OnlineGame, TheShopTabsRankButtonOpensTheListAndTheGreetingFollowsThePlace) {
    Server server(GetParam());
    server.AddPlayer("Alder", 300);
    server.AddPlayer("Birch", 200);
    StartGame(server.Url());
    SignInAndDismissTheNameDialog();
    SetGrade(120);
    Play(10);
    Net();
    auto tab = [&](const char* name) {
        Find(std::string("*/toggleTabList/") + name)->GetComponent<platform::Toggle>()->Click();
        run->Frames(2);
    };
    tab("tabShop");
    auto* shop = anvil::UIShopDlg::Instance();
    ASSERT_NE(shop, nullptr);
    // No place fetched yet: the first opening reports the grades gained, the next the "other" line.
    tab("tabForge");
    tab("tabShop");
    const auto text = [](int32_t n) { return anvil::Tables::Get<anvil::StringTable>().GetText(n); };
    EXPECT_EQ(shop->talkText->fullText(), text(1066));
    // Signed in, the three stand in a row about the centre.
    const float pitch = anvil::UIShopDlg::kBigButtonPitch;
    EXPECT_FLOAT_EQ(Find("*/shopDlg/btnDice")->localPosition.x, -pitch);
    EXPECT_FLOAT_EQ(Find("*/shopDlg/btnRank")->localPosition.x, 0);
    EXPECT_FLOAT_EQ(Find("*/shopDlg/btnDragon")->localPosition.x, pitch);
    Tap("*/shopDlg/btnRank");
    Net();
    run->Frames(2);
    auto* dlg = run->engine().FindWithTag("AttachUI")->GetComponentInChildren<anvil::UIRankListDlg>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->rankList->m_itemList.size(), 3u);
    EXPECT_EQ(anvil::RankManagement::Instance()->GetPlayerRank(), 3);
    // Third place is among the first ten.
    tab("tabForge");
    tab("tabShop");
    EXPECT_EQ(shop->talkText->fullText(), text(1026));
}

TEST_P(OnlineGame, PlaceOnePaysTenCashOnceAWeek) {
    Server server(GetParam());
    server.AddPlayer("Alder", 10);
    StartGame(server.Url());
    SignIn();
    SetGrade(500);
    Play(10);
    Net();
    auto& purse = *anvil::GameDataManagement::Instance();
    const int64_t cash = purse.getCash();

    cloud().ShowRank();
    Net();
    EXPECT_EQ(anvil::RankManagement::Instance()->GetPlayerRank(), 1);
    EXPECT_EQ(purse.getCash(), cash + 10);
    // Within the week another fetch pays nothing.
    run->rt().device().SetClock(run->rt().device().NowTicks() +
                                6 * 86'400 * anvil::RankManagement::kTicksPerSecond);
    cloud().ShowRank();
    Net();
    EXPECT_EQ(purse.getCash(), cash + 10);
    // A week after the prize it pays again, and the moment is saved.
    run->rt().device().SetClock(run->rt().device().NowTicks() +
                                86'400 * anvil::RankManagement::kTicksPerSecond);
    cloud().ShowRank();
    Net();
    EXPECT_EQ(purse.getCash(), cash + 20);
    run->Frames(1);
    anvil::ServerMgr::WaitForSaves();
    EXPECT_EQ(json::parse(anvil::RankManagement::Instance()->GetData())["remainTime"],
              std::to_string(anvil::RankManagement::Instance()->remainTime));
}

TEST_P(OnlineGame, WithTheServerDownPlayGoesOnAndTheReportArrivesOnceItIsBack) {
    const int port = FreePort();
    StartGame("http://127.0.0.1:" + std::to_string(port));
    run->Frames(2);
    Net();
    EXPECT_FALSE(cloud().IsLogin());
    SetGrade(42);
    // Play goes on: frames run, no box opens, nothing is lost.
    Play(100);
    Net();
    EXPECT_EQ(run->engine().FindWithTag("AttachUI")->GetComponentInChildren<anvil::UIMsgBox>(), nullptr);
    EXPECT_EQ(anvil::GameDataManagement::Instance()->getStrengthenGrade(), 42);

    Server server(GetParam(), port);
    // The next chance: a sign-in again, then the report 10 seconds later.
    for (int i = 0; i < 45 && BoardValue(server.Board(), Nick()) != 42; ++i) {
        Play(1);
        Net();
    }
    EXPECT_TRUE(cloud().IsLogin());
    EXPECT_EQ(BoardValue(server.Board(), Nick()), 42);

    // Down again after a sign-in: the report is kept and sent once the server is back.
    server.Stop();
    SetGrade(60);
    Play(301);
    Net();
    EXPECT_TRUE(static_cast<anvil::ServerCloud*>(cloud().getCloudBase())->pendingScore().has_value());
    server.Start(port);
    for (int i = 0; i < 45 && BoardValue(server.Board(), Nick()) != 60; ++i) {
        Play(1);
        Net();
    }
    EXPECT_EQ(BoardValue(server.Board(), Nick()), 60);
}

TEST_F(OfflineGame, WithoutAnAddressTheServiceIsNotSignedInAndInert) {
    StartGame("");
    run->Frames(2);
    EXPECT_FALSE(anvil::CloudMgr::Exists());
    anvil::CloudMgr& mgr = cloud();
    EXPECT_EQ(mgr.getCloudBase(), nullptr);
    SetGrade(100);
    mgr.ShowRank();
    mgr.ShowAchievement();
    Play(20);
    EXPECT_EQ(http().InFlight(), 0u);
    EXPECT_EQ(mgr.m_commitScore, 0);
    // Nothing to save to or load from: the options screen has no cloud buttons.
    run->Frames(30);
    Tap("*/topBar/btnOption");
    run->Frames(20);
    EXPECT_TRUE(Shown("*/UIOptionDlg"));
    EXPECT_FALSE(Shown("*/UIOptionDlg/btnSave"));
    EXPECT_FALSE(Shown("*/UIOptionDlg/btnLoad"));
    EXPECT_FALSE(Shown("*/UIOptionDlg/btnMove"));
    EXPECT_FALSE(Shown("*/UIOptionDlg/btnContinue"));
}

// The game program against the server by script: net-wait lets the replies land between
// headless frames, and the address given once is kept for the next start.
class OnlineScript : public OnlineGame {};
TEST_P(OnlineScript, NetWaitLetsAScriptPlayAgainstTheServerAndTheAddressIsKept) {
    Server server(GetParam());
    const fs::path dir = testing_support::MakeTempDir("online-app");
    auto anvil = [&](std::vector<std::string> extra, const std::string& script) {
        std::vector<std::string> argv{testing_support::BuiltProgram("anvil").string(),
                                      "--headless",
                                      "--data-dir",
                                      dir.string(),
                                      "--seed",
                                      "1",
                                      "--scene",
                                      "MainScene",
                                      "--script",
                                      "-"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return testing_support::RunProcess(argv, script);
    };
    auto first =
        anvil({"--server", server.Url()},
              "frames 2\nnet-wait\nsetstate gameData {\"strengthenGrade\":\"77\"}\nwait 10\nnet-wait\n"
              "show-rank\nnet-wait\nframes 2\nexists */UIRankListDlg\nquit\n");
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "true\n");
    EXPECT_EQ(server.ScoreReports(), 1);
    // No --server this time: the stored address signs in again.
    auto second = anvil(
        {},
        "frames 2\nnet-wait\nshow-achievements\nnet-wait\nframes 2\nexists */UIAchievementDlg\nnet-wait 3\n");
    EXPECT_EQ(second.out, "true\n");
    EXPECT_NE(second.status, 0);
    EXPECT_NE(second.err.find("net-wait: takes no argument"), std::string::npos) << second.err;
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// The game program on a data folder of its own (a second device), by script, in English.
testing_support::ProcessResult Device(const fs::path& dir, const std::string& url,
                                      const std::string& script) {
    return testing_support::RunProcess(
        {testing_support::BuiltProgram("anvil").string(), "--headless", "--data-dir", dir.string(), "--seed",
         "1", "--language", "en", "--scene", "MainScene", "--server", url, "--script", "-"},
        script);
}

// The player moves from this run's data folder to a second one played by the program: the code
// issued after the cloud copy is saved, a wrong code first (which changes nothing there), then the
// right one typed as a player might; the second then plays the same grade and purse, and this one,
// whose key was retired, signs in as a new player at its next request and says so.
TEST_P(OnlineGame, APlayerMovesToASecondDataFolderAndTheFirstGoesOnAsANewPlayer) {
    Server server(GetParam());
    const auto text = [](int32_t n) { return anvil::Tables::Get<anvil::StringTable>().GetText(n); };
    const fs::path second = testing_support::MakeTempDir("move-to");
    // The second device has a player and a game of its own.
    auto own = Device(second, server.Url(),
                      "frames 2\nnet-wait\nframes 2\ntap */UINickNameDlg/btnClose\n"
                      "setstate gameData {\"strengthenGrade\":\"5\",\"gold\":\"10\",\"cash\":\"1\"}\nquit\n");
    ASSERT_EQ(own.status, 0) << own.err;

    StartGame(server.Url());
    SignInAndDismissTheNameDialog();
    auto& purse = *anvil::GameDataManagement::Instance();
    purse.SetGold(123'456);
    purse.SetCash(42);
    SetGrade(77);
    anvil::ServerMgr::Save(anvil::save::gameData);
    run->Frames(1);
    const std::string firstKey = anvil::HttpMgr::Instance()->getUserKey();
    Tap("*/topBar/btnOption");
    run->Frames(20);
    Tap("*/UIOptionDlg/btnMove");
    Net();
    run->Frames(2);
    Net();
    run->Frames(2);
    ASSERT_TRUE(Shown("*/UITransferCodeDlg")) << (Box() ? Box()->text->text : "no box");
    auto* codeDlg = Find("*/UITransferCodeDlg")->GetComponent<anvil::UITransferCodeDlg>();
    const std::string code = codeDlg->textCode->text;
    ASSERT_TRUE(std::regex_match(code, std::regex("[A-Z0-9]{4}-[A-Z0-9]{4}-[A-Z0-9]{4}"))) << code;
    EXPECT_NE(codeDlg->textExpiry->text.find("24"), std::string::npos) << codeDlg->textExpiry->text;
    Tap("*/UITransferCodeDlg/btnCopy");
    EXPECT_EQ(run->engine().device().clipboardText(), code);
    EXPECT_EQ(codeDlg->btnCopy->gameObject()->GetComponentInChildren<platform::Text>()->text, text(3506));
    // The copy went up before the code came.
    {
        httplib::Client c(server.Url());
        auto r = c.Get("/cloud", {{"Authorization", "Bearer " + firstKey}});
        ASSERT_TRUE(r && r->status == 200);
        EXPECT_EQ(
            json::parse(json::parse(r->body)["forms"]["gameData"].get<std::string>())["strengthenGrade"],
            "77");
    }

    // Typed lower-case with spaces; the question names what the second device loses.
    std::string typed;
    for (char ch : code) typed += ch == '-' ? ' ' : static_cast<char>(std::tolower(ch));
    const std::string open = "tap */topBar/btnOption\nframes 20\ntap */UIOptionDlg/btnContinue\nframes 2\n";
    auto moved =
        Device(second, server.Url(),
               "frames 2\nnet-wait\nframes 2\n" + open +
                   "type WRNG-CDEX-2345\ntap */UITransferClaimDlg/btnOk\nframes 1\n"
                   "tap */MsgBox/btnOk\nnet-wait\nframes 2\nprint */MsgBox/text\nstate gameData\n"
                   "tap */MsgBox/btnCenterOk\ntap */UITransferClaimDlg/btnClose\nframes 2\n"
                   "tap */UIOptionDlg/btnContinue\nframes 2\ntype " +
                   typed +
                   "\nframes 1\nprint */UITransferClaimDlg/field/text\ntap */UITransferClaimDlg/btnOk\n"
                   "frames 1\nprint */MsgBox/text\ntap */MsgBox/btnOk\nnet-wait\nframes 30\nnet-wait\n"
                   "scene\nexists */UIOptionDlg\nstate gameData\npref NickName\nquit\n");
    ASSERT_EQ(moved.status, 0) << moved.err;
    std::vector<std::string> lines;
    std::istringstream out(moved.out);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 8u) << moved.out;
    EXPECT_EQ(lines[0], "The code is wrong, expired or already used. Nothing changed on this device.");
    EXPECT_EQ(json::parse(lines[1])["strengthenGrade"], "5");
    EXPECT_EQ(json::parse(lines[1])["gold"], "10");
    EXPECT_EQ(lines[2], code + "|");  // the focused field's caret
    EXPECT_EQ(lines[3],
              "Continue as the player from the other device? The progress on this device (grade +5, 10 gold, "
              "1 gem) will be replaced.");
    EXPECT_EQ(lines[4], "MainScene");
    EXPECT_EQ(lines[5], "false");  // reloaded: the options screen went with the old scene
    const json took = json::parse(lines[6]);
    EXPECT_EQ(took["strengthenGrade"], "77");
    EXPECT_EQ(took["gold"], "123456");
    EXPECT_EQ(took["cash"], "42");
    // The player keeps its name: the second device's next sign-in does not rename it.
    EXPECT_EQ(lines[7], Nick());

    // The first device's next request finds its key retired: it signs in as a new player, says
    // so, and plays on with what it holds.
    cloud().ShowAchievement();
    Net();
    run->Frames(2);
    Net();
    run->Frames(2);
    EXPECT_TRUE(cloud().IsLogin());
    EXPECT_NE(anvil::HttpMgr::Instance()->getUserKey(), firstKey);
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->text->text, text(3515));
    EXPECT_EQ(run->engine().prefs().GetInt(anvil::ServerCloud::kRevisionKey, -1), 0);
    EXPECT_EQ(purse.getStrengthenGrade(), 77);
    // The code is spent: the second device cannot take the player again with it.
    auto again =
        Device(second, server.Url(),
               "frames 2\nnet-wait\nframes 2\n" + open + "type " + code +
                   "\ntap */UITransferClaimDlg/btnOk\nframes 1\ntap */MsgBox/btnOk\nnet-wait\nframes 2\n"
                   "print */MsgBox/text\nquit\n");
    EXPECT_EQ(again.out, "The code is wrong, expired or already used. Nothing changed on this device.\n")
        << again.err;
    // The code is in no log: the two devices', the server's.
    anvil::ServerMgr::WaitForSaves();
    for (const std::string& log :
         {moved.err, again.err, testing_support::ReadBytes(run->dataDir() / "anvil.log"),
          testing_support::ReadBytes(second / "anvil.log"), server.Output()}) {
        EXPECT_EQ(log.find(code), std::string::npos);
        EXPECT_EQ(log.find(anvil::online::NormalizeTransferCode(code)), std::string::npos);
    }
    std::error_code ec;
    fs::remove_all(second, ec);
}

// Wrong codes are limited at the server: after five, the sixth claim is turned away for the time
// the server names, in minutes, and still nothing changes on the device.
TEST_P(OnlineGame, AfterFiveWrongCodesTheClaimSaysHowLongToWait) {
    Server server(GetParam());
    const fs::path dir = testing_support::MakeTempDir("move-wrong");
    std::string script =
        "frames 2\nnet-wait\nframes 2\ntap */UINickNameDlg/btnClose\n"
        "setstate gameData {\"strengthenGrade\":\"9\",\"gold\":\"99\"}\ntap */topBar/btnOption\nframes 20\n";
    for (int i = 0; i < 6; ++i)
        script +=
            "tap */UIOptionDlg/btnContinue\nframes 2\ntype WRNG-CDEX-234" + std::to_string(2 + i) +
            "\ntap */UITransferClaimDlg/btnOk\nframes 1\ntap */MsgBox/btnOk\nnet-wait\nframes 2\n"
            "print */MsgBox/text\ntap */MsgBox/btnCenterOk\ntap */UITransferClaimDlg/btnClose\nframes 2\n";
    auto tries = Device(dir, server.Url(), script + "state gameData\nquit\n");
    ASSERT_EQ(tries.status, 0) << tries.err;
    std::vector<std::string> lines;
    std::istringstream out(tries.out);
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 7u) << tries.out;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lines[i], "The code is wrong, expired or already used. Nothing changed on this device.");
    EXPECT_EQ(lines[5], "Too many wrong codes. Try again in 60 minutes. Nothing changed on this device.");
    EXPECT_EQ(json::parse(lines[6])["strengthenGrade"], "9");
    EXPECT_EQ(json::parse(lines[6])["gold"], "99");
    std::error_code ec;
    fs::remove_all(dir, ec);
}

std::string StoreName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }
INSTANTIATE_TEST_SUITE_P(Stores, OnlineGame, ::testing::Values("sqlite", "postgresql"), StoreName);
INSTANTIATE_TEST_SUITE_P(Stores, OnlineScript, ::testing::Values("sqlite", "postgresql"), StoreName);

}  // namespace
