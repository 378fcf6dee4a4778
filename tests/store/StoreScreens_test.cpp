// Frames of the store and mission screens drawn off-screen: the shop dialog on each page, a house
// interstitial, a rewarded countdown, the daily check on day 3 and the mission panel open. The
// pictures go to $ANVIL_SCREENSHOT_DIR when it is set (to look at them), else to a temporary
// folder that is removed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Device.h"
#include "platform/sdl/FontSet.h"
#include "platform/sdl/Offscreen.h"
#include "scenes/Builders.h"
#include "store/AdsMgr.h"
#include "store/UIDayCheckDlg.h"
#include "store/UIInappDlg.h"
#include "support/StoreScene.h"

using namespace anvil;
using store_test::StoreScene;

namespace {

class Shots {
public:
    explicit Shots(StoreScene& s) : m_s(s) {
        const char* dir = std::getenv("ANVIL_SCREENSHOT_DIR");
        m_keep = dir && *dir;
        m_dir = m_keep ? std::filesystem::path(dir) : testing_support::MakeTempDir("shots");
        std::filesystem::create_directories(m_dir);
        std::string error;
        auto font = platform::sdl::FindFont("", s.run.rt().resources().root(), &error);
        if (font) m_off = platform::sdl::Offscreen::Create(*font, &error);
        EXPECT_TRUE(m_off) << error;
    }
    ~Shots() {
        if (!m_keep) std::filesystem::remove_all(m_dir);
    }
    // Draws the frame; the colour at (x, y) from the top left.
    platform::Color Take(const std::string& name, int x, int y) {
        if (!m_off) return {};
        m_off->Render(m_s.engine());
        EXPECT_EQ(m_off->SavePng(m_dir / (name + ".png")), "");
        return m_off->PixelAt(x, y);
    }

private:
    StoreScene& m_s;
    bool m_keep = false;
    std::filesystem::path m_dir;
    std::unique_ptr<platform::sdl::Offscreen> m_off;
};

bool Near(platform::Color a, const char* hex) {
    const platform::Color b = platform::Color::FromHex(hex);
    return std::abs(a.r - b.r) < 0.08f && std::abs(a.g - b.g) < 0.08f && std::abs(a.b - b.b) < 0.08f;
}

TEST(StoreScreens, ShopPagesAndHouseAdvertisements) {
    StoreScene s;
    Shots shots(s);
    s.Seconds(1);
    UIInappDlg::OpenDlg(UIInappDlg::eSTATE::CASH);
    s.Seconds(0.5);
    // The advertisement slot's button is ember.
    EXPECT_TRUE(Near(shots.Take("shop_cash", 200, 604), "#F08A24"));
    ASSERT_TRUE(s.Tap("*/toggleGold"));
    s.Seconds(0.2);
    shots.Take("shop_gold", 360, 640);
    ASSERT_TRUE(s.Tap("*/toggleTime"));
    s.Seconds(0.2);
    shots.Take("shop_other", 360, 640);
    ASSERT_TRUE(s.Tap("*/toggleCash"));
    ASSERT_TRUE(s.Tap("*/cashShopDlg/slotList/item0/btnBuy"));
    s.Seconds(2.2);
    // The rewarded panel covers everything in charcoal.
    EXPECT_TRUE(Near(shots.Take("house_rewarded_countdown", 20, 300), "#17141A"));
    ASSERT_TRUE(s.Tap("HouseRewarded/btnAdClose"));
    s.Seconds(1);
    AdsMgr::Instance()->ShowPopup();
    s.Seconds(0.5);
    shots.Take("house_interstitial", 20, 300);
}

TEST(StoreScreens, DailyCheckOnDayThreeAndTheMissionPanelOpen) {
    constexpr int64_t kNow = testing_support::kStartTicks, kHour = 3600 * platform::Device::kTicksPerSecond;
    anvil::AppOptions o;
    o.clock = kNow;
    StoreScene s(o, true, false, [&](testing_support::TestRun& run) {
        run.rt().prefs().SetString("lastDate", std::to_string(kNow - 26 * kHour));
        run.rt().prefs().SetInt("daycheck", 2);
    });
    Shots shots(s);
    ASSERT_TRUE(UIDayCheckDlg::Instance());
    s.Seconds(0.5);
    shots.Take("daycheck_day3", 360, 640);
    ASSERT_TRUE(s.Tap("*/UIDayCheckDlg/panel/btnClose"));
    s.Enter();
    s.Seconds(1);
    shots.Take("main_pieces", 360, 640);
    ASSERT_TRUE(s.Tap("*/UIMisstionDlg/btnOpen"));
    s.Seconds(0.5);
    shots.Take("mission_open", 360, 640);
}

TEST(StoreScreens, ThePiecesOverTheMainScene) {
    StoreScene s({}, false, false);
    s.engine().LoadSceneAsync("MainScene");
    s.run.Frames(2);
    platform::GameObject* root = s.engine().FindWithTag("AttachUI");
    ASSERT_TRUE(root);
    AddMainStorePieces(root, s.Find("*/topBar/btnInapp"));
    AddMisstionPanel(root);
    s.Seconds(100);  // the present has come up, the banner has loaded
    Shots shots(s);
    shots.Take("main_scene_pieces", 360, 640);
    ASSERT_TRUE(s.Tap("*/topBar/btnInapp"));
    EXPECT_TRUE(s.Visible("*/UIInappDlg/panel/cashShopDlg"));
}

}  // namespace
