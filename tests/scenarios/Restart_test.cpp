// Progress across a restart, played on the main scene and ended by the quit question: the weapon
// on the anvil comes back, a break that waited for an answer asks again, entering the scene
// writes nothing, and a frame that saves never waits for the disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

#include "core/Define.h"
#include "core/ServerMgr.h"
#include "core/StringFormat.h"
#include "game/GameInfoMgr.h"
#include "game/TableMgr.h"
#include "platform/Automation.h"
#include "platform/Input.h"
#include "platform/SaveWriter.h"
#include "platform/Widgets.h"
#include "support/SaveFiles.h"
#include "support/TestRun.h"
#include "weapons/UIStrengthenDlg.h"

using namespace anvil;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kShield = 1000;
constexpr int64_t kClock = testing_support::kStartTicks;

// One session of the game on a data folder that outlives it. The first start pays no daily
// check (today's is stored as paid); later ones find it paid in the folder.
class Session {
public:
    Session(const fs::path& dir, bool first) {
        AppOptions o;
        o.dataDir = dir.string();
        o.scene = "MainScene";
        o.clock = kClock;
        run.emplace(o, /*dailyCheck=*/!first);
        run->Frames(30);  // the panels have slid into place
    }
    // The back key, then OK on the quit question; the run ends as the executable's does. While the
    // break dialog waits (the back key would answer it), the window is closed instead.
    void Quit() {
        if (!page().destoryDlg->isOpen()) {
            run->engine().input().BackKey();
            run->Frames(1);
        }
        if (platform::GameObject* ok = Find("*/MsgBox/panel/btnOk"))
            ok->GetComponent<platform::Button>()->Click();
        else
            run->engine().RequestQuit();
        EXPECT_TRUE(run->engine().quitRequested());
        run.reset();
    }
    UIStrengthenDlg& page() { return *UIStrengthenDlg::Instance(); }
    GameDataManagement& purse() { return GameInfoMgr::Instance()->gameData; }
    InvenManagement& inven() { return GameInfoMgr::Instance()->invenData; }
    platform::GameObject* Find(const std::string& path) { return run->Find(path); }
    std::string Label(const std::string& path) { return run->Label(path); }
    // The next attempt's draw succeeds or fails against the chance of the working grade.
    void Attempt(bool succeed) {
        const int32_t chance = Define::GetStgSuccRate(page().getGrade());
        for (uint64_t seed = 1;; ++seed) {
            platform::Random r(seed);
            if ((r.Range(0, 10000) < chance) == succeed) {
                run->engine().random().Seed(seed);
                break;
            }
        }
        page().btnStrengthen->Click();
        run->Frames(1);
    }
    std::optional<TestRun> run;
};

std::string Text(int32_t n) { return TableMgr::Instance()->stringTable.GetText(n); }

// Each file's bytes and inode: a file written again (a new file renamed over it) shows even when
// its bytes did not change.
std::map<std::string, std::pair<std::string, ino_t>> FolderFiles(const fs::path& dir) {
    std::map<std::string, std::pair<std::string, ino_t>> files;
    for (const auto& name : FilesStartingWith(dir, "")) {
        if (name == "anvil.log") continue;
        struct stat st {};
        ::stat((dir / name).c_str(), &st);
        files[name] = {ReadBytes(dir / name), st.st_ino};
    }
    return files;
}

}  // namespace

TEST(Restart, ANewWeaponOnTheAnvilComesBackAtItsGrade) {
    const fs::path dir = MakeTempDir("restart-new");
    {
        Session s(dir, true);
        for (int i = 0; i < 12; ++i) s.Attempt(true);
        ASSERT_EQ(s.page().getGrade(), 13);
        s.Quit();
    }
    Session s(dir, false);
    EXPECT_EQ(s.page().getGrade(), 13);
    EXPECT_EQ(s.page().getSelectWeapon(), nullptr);
    EXPECT_EQ(s.Label("*/strengthenDlg/textGrade"), "+13 " + Define::GetStgItemRecord(13)->getName());
    // It is still a new weapon: storing it works as for any other.
    s.page().btnInven->Click();
    EXPECT_EQ(s.inven().GetItem_SlotIdx(0)->strengthenGrade, 13);
    EXPECT_EQ(s.page().getGrade(), 1);
    s.Quit();
    fs::remove_all(dir);
}

TEST(Restart, AStoredWeaponOnTheAnvilComesBackChosen) {
    const fs::path dir = MakeTempDir("restart-stored");
    {
        Session s(dir, true);
        s.inven().SetItem(InvenData(2, Define::GetStgItemRecord(40)->index, 1, 40));
        ServerMgr::Save(save::invenData);
        s.page().RebuildPicker();
        s.Find("*/equipListDlg/item0")->GetComponent<platform::Button>()->Click();
        s.Attempt(true);
        ASSERT_EQ(s.inven().GetItem_SlotIdx(2)->strengthenGrade, 41);
        s.Quit();
    }
    Session s(dir, false);
    EXPECT_EQ(s.page().getSelectWeapon(), s.inven().GetItem_SlotIdx(2));
    EXPECT_EQ(s.page().getGrade(), 41);
    EXPECT_TRUE(s.Find("*/equipListDlg/item0/selectImage")->activeSelf());
    // Letting it go back to the inventory, then quitting, starts the next time on a fresh weapon.
    s.Find("*/equipListDlg/item0")->GetComponent<platform::Button>()->Click();
    EXPECT_EQ(s.page().getSelectWeapon(), nullptr);
    s.Quit();
    Session again(dir, false);
    EXPECT_EQ(again.page().getSelectWeapon(), nullptr);
    EXPECT_EQ(again.page().getGrade(), 1);
    EXPECT_EQ(again.inven().GetItem_SlotIdx(2)->strengthenGrade, 41);
    again.Quit();
    fs::remove_all(dir);
}

// Quitting with the break dialog open used to keep the weapon at its grade for free.
TEST(Restart, ABreakPendingAtQuitReopensItsDialogWithItsShieldOffer) {
    for (const bool revive : {true, false}) {
        SCOPED_TRACE(revive ? "revival" : "giving up");
        const fs::path dir = MakeTempDir("restart-break");
        int64_t gold = 0;
        {
            Session s(dir, true);
            s.inven().SetItem(InvenData(4, kShield, 8, 1));
            ServerMgr::Save(save::invenData);
            s.page().SetStrengthenGrade(57);
            s.Attempt(false);
            ASSERT_TRUE(s.page().destoryDlg->isOpen());
            gold = s.purse().getGold();
            s.Quit();
        }
        {
            Session s(dir, false);
            ASSERT_TRUE(s.page().destoryDlg->isOpen());
            EXPECT_EQ(s.page().getGrade(), 57);
            EXPECT_EQ(s.Label("*/destoryDlg/panel/textRevivalHaveCount"),
                      StringFormat::Format(Text(1005), {57, 6, 8}));
            EXPECT_TRUE(s.page().destoryDlg->btnRevival->interactable());
            // Nothing else changed: the attempt was paid once, and the page waits for the answer.
            EXPECT_EQ(s.purse().getGold(), gold);
            EXPECT_EQ(s.inven().GetRevivalItemCount(), 8);
            s.page().OnClickSell();
            EXPECT_EQ(s.purse().getGold(), gold);
            (revive ? s.page().destoryDlg->btnRevival : s.page().destoryDlg->btnClose)->Click();
            EXPECT_FALSE(s.page().destoryDlg->isOpen());
            s.Quit();
        }
        Session s(dir, false);
        EXPECT_FALSE(s.page().destoryDlg->isOpen());
        EXPECT_EQ(s.page().getGrade(), revive ? 57 : 1);
        EXPECT_EQ(s.inven().GetRevivalItemCount(), revive ? 2 : 8);
        s.Quit();
        fs::remove_all(dir);
    }
}

TEST(Restart, EnteringTheMainSceneWritesNoFile) {
    const fs::path dir = MakeTempDir("restart-quiet");
    {
        Session s(dir, true);
        s.Attempt(true);
        s.Attempt(true);
        s.page().btnInven->Click();
        s.Attempt(true);
        s.Quit();
    }
    const auto before = FolderFiles(dir);
    ASSERT_TRUE(before.count("MisstionData.bytes"));
    ASSERT_TRUE(before.count("prefs.json"));
    {
        Session s(dir, false);
        s.run->Frames(60);
        ServerMgr::WaitForSaves();
        EXPECT_EQ(FolderFiles(dir), before);
        s.Quit();
    }
    EXPECT_EQ(FolderFiles(dir), before);
    fs::remove_all(dir);
}

// The writer stuck on a slow disk: taps and their frames go on, the screen follows them, and the
// disk catches up with the last state once the writer moves again.
TEST(Restart, FramesThatSaveDoNotWaitForTheDisk) {
    const fs::path dir = MakeTempDir("restart-slow");
    Session s(dir, true);
    ServerMgr::WaitForSaves();
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
    };
    auto gate = std::make_shared<Gate>();
    s.run->rt().saveWriter().SetProbe([gate](std::string_view) {
        std::unique_lock lock(gate->m);
        gate->cv.wait(lock, [&] { return gate->open; });
        return std::string();
    });
    for (int i = 0; i < 5; ++i) s.Attempt(true);
    s.run->Frames(10);
    EXPECT_EQ(s.page().getGrade(), 6);
    EXPECT_FALSE(fs::exists(dir / "GameData.bytes"));
    {
        std::lock_guard lock(gate->m);
        gate->open = true;
    }
    gate->cv.notify_all();
    ServerMgr::WaitForSaves();
    EXPECT_EQ(JsonOfSaveFileAt(dir / "GameData.bytes"), s.purse().GetData());
    EXPECT_EQ(JsonOfSaveFileAt(dir / "MisstionData_1.bytes"),
              GameInfoMgr::Instance()->misstionData.GetData());
    s.run.reset();
    fs::remove_all(dir);
}
