// What the scenes set up for the rest of the run: the drag threshold of the main scene's lists,
// the banner that stays up from the main scene into the dice scene and back, and the house
// advertisements, which promote only the modes the game has.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/AdService.h"
#include "platform/Automation.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "scenes/Scenes.h"
#include "store/HouseAdCreatives.h"
#include "support/TestRun.h"

using namespace anvil;
using testing_support::TestRun;

namespace {

AppOptions MainOptions() {
    AppOptions o = testing_support::MainOptions();
    o.language = "en";
    return o;
}

std::vector<std::string> Lines(const std::vector<platform::HouseCreative>& creatives) {
    std::vector<std::string> lines;
    for (const auto& c : creatives) lines.push_back(c.line);
    return lines;
}

TEST(Scenes, TheMainScenesListsTurnAPressIntoADragAfterAThresholdScaledToTheScreen) {
    for (auto [width, threshold] :
         {std::pair{720.0f, 4.0f}, {480.0f, 4.0f}, {1280.0f, 8.0f}, {1920.0f, 12.0f}}) {
        TestRun run(MainOptions());
        EXPECT_FLOAT_EQ(run.engine().input().dragThreshold, 10) << "the engine's own until a scene sets it";
        run.engine().input().screenWidthPixels = width;
        run.Frames(3);
        ASSERT_EQ(run.engine().activeSceneName(), "MainScene");
        EXPECT_FLOAT_EQ(run.engine().input().dragThreshold, threshold) << width;
    }
}

TEST(Scenes, TheBannerStaysUpInTheDiceSceneAndBackAndTheDiceHeaderIsNotUnderIt) {
    TestRun run(MainOptions());
    run.Frames(3);
    // `tap` refuses a button that the banner covers.
    std::istringstream script(
        "frames 60\nvisible HouseBanner\ntap */tabShop\nframes 30\ntap */btnDice\nframes 60\nscene\n"
        "visible HouseBanner\ntap */header/btnClose\nframes 60\nscene\nvisible HouseBanner\n");
    std::ostringstream out, err;
    EXPECT_EQ(platform::ScriptRunner(run.rt(), {}, out, err).Run(script), 0) << err.str();
    EXPECT_EQ(out.str(), "true\nDiceScene\ntrue\nMainScene\ntrue\n");
    int banners = 0;
    for (auto& r : run.engine().persistentRoots())
        banners += r->name() == "HouseBanner" && !r->destroyPending();
    EXPECT_EQ(banners, 1);
}

// Each screen the banner is shown on makes it move on from its own creative, and only then.
TEST(Scenes, TheBannerNeverPromotesTheScreenItIsShownOn) {
    TestRun run(MainOptions());
    run.Frames(3);
    std::istringstream script(
        "frames 60\ntap */tabShop\nframes 30\nprint HouseBanner/textLine\ntap */btnDice\nframes 60\n"
        "print HouseBanner/textLine\ntap */header/btnClose\nframes 60\nprint HouseBanner/textLine\n"
        "tap */tabEvents\nframes 30\nprint HouseBanner/textLine\ntap */tabCastle\nframes 30\n"
        "print HouseBanner/textLine\ntap */tabWork\nframes 30\nprint HouseBanner/textLine\n");
    std::ostringstream out, err;
    ASSERT_EQ(platform::ScriptRunner(run.rt(), {}, out, err).Run(script), 0) << err.str();
    std::vector<std::string> shown;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) shown.push_back(line);
    ASSERT_EQ(shown.size(), 6u);
    // In the order of the creatives: dice, events, castles, work.
    const std::vector<std::string> own = Lines(HouseAdCreatives([](std::string_view) { return true; }));
    EXPECT_EQ(shown[0], own[0]) << "the shop tab may promote the dice";
    EXPECT_NE(shown[1], own[0]) << "not on the dice table";
    EXPECT_EQ(shown[2], shown[1]) << "back on the forge it keeps what it showed";
    EXPECT_NE(shown[3], own[1]);
    EXPECT_NE(shown[4], own[2]);
    EXPECT_NE(shown[5], own[3]);
}

TEST(Scenes, HouseAdvertisementsPromoteEveryModeOfThisBuildAndNoOther) {
    TestRun run(MainOptions());
    run.Frames(3);
    const auto everyMode = HouseAdCreatives([](std::string_view) { return true; });
    // Each creative names a mode the game registers: a misspelt one would never be shown.
    ASSERT_EQ(everyMode.size(), 4u);
    ASSERT_TRUE(run.rt().houseAds().creatives);
    EXPECT_EQ(Lines(run.rt().houseAds().creatives()), Lines(everyMode));
    EXPECT_EQ(Lines(everyMode).front(), "Roll the dice: bet on odd or even and win big!");

    // A build without the dice scene, or without the main screen's tabs, does not promote them.
    const auto noDice = HouseAdCreatives([](std::string_view mode) { return mode != "DiceScene"; });
    std::vector<std::string> withoutDice = Lines(everyMode);
    withoutDice.erase(withoutDice.begin());
    EXPECT_EQ(Lines(noDice), withoutDice);
    EXPECT_TRUE(HouseAdCreatives([](std::string_view) { return false; }).empty());
}

class BareEngine : public testing_support::PlatformTest {};

TEST_F(BareEngine, ModesAreTheRegisteredScenesAndTheMainScenesTabs) {
    EXPECT_FALSE(HasMode(e(), "DiceScene"));
    EXPECT_FALSE(HasMode(e(), "tabEvents")) << "no main scene, no tabs";
    e().RegisterScene("MainScene", [](platform::Engine&) {});
    for (const char* tab : {"tabForge", "tabCastle", "tabEvents", "tabWork", "tabShop"})
        EXPECT_TRUE(HasMode(e(), tab)) << tab;
    EXPECT_FALSE(HasMode(e(), "DiceScene"));
    EXPECT_FALSE(HasMode(e(), "tabDice"));
    e().RegisterScene("DiceScene", [](platform::Engine&) {});
    EXPECT_TRUE(HasMode(e(), "DiceScene"));
}

}  // namespace
