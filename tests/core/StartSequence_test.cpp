// Start-up: scenes, the once-per-run load of the save files, the scene switcher.
#include <gtest/gtest.h>

#include "core/GameBaseMgr.h"
#include "core/GameInfoMgr.h"
#include "core/ServerMgr.h"
#include "core/UIIntroDlg.h"
#include "platform/Log.h"
#include "support/TestRun.h"

using namespace anvil;
using testing_support::TestRun;

TEST(StartSequence, IntroLoadsSaveFilesOnItsFirstFrame) {
    TestRun run;
    EXPECT_FALSE(ServerMgr::isLogin);
    run.Frames(1);  // the scene is built
    EXPECT_EQ(run.engine().activeSceneName(), "IntroScene");
    ASSERT_NE(UIIntroDlg::Instance(), nullptr);
    run.Frames(1);  // its first frame
    EXPECT_TRUE(ServerMgr::isLogin);
    EXPECT_EQ(ServerMgr::loadCount, 1);
}

TEST(StartSequence, SaveFilesAreReadOncePerRunWhicheverSceneStarts) {
    for (const char* scene : {"MainScene", "DiceScene"}) {
        AppOptions o;
        o.scene = scene;
        TestRun run(o);
        run.Frames(3);
        EXPECT_EQ(run.engine().activeSceneName(), scene);
        EXPECT_EQ(ServerMgr::loadCount, 1) << scene;
        GameBaseMgr::Instance()->OpenScene("IntroScene");
        run.Frames(3);
        EXPECT_EQ(run.engine().activeSceneName(), "IntroScene");
        GameBaseMgr::Instance()->OpenMainScene();
        run.Frames(3);
        EXPECT_EQ(ServerMgr::loadCount, 1) << scene;
    }
}

TEST(StartSequence, ClosedScreenSingletonReadsAbsent) {
    TestRun run;
    run.Frames(2);
    ASSERT_NE(UIIntroDlg::Instance(), nullptr);
    GameBaseMgr::Instance()->OpenMainScene();
    run.Frames(2);
    EXPECT_EQ(run.engine().activeSceneName(), "MainScene");
    EXPECT_EQ(UIIntroDlg::Instance(), nullptr);
}

TEST(StartSequence, StateSurvivesSceneChangesAndSelectSlotStartsUnset) {
    TestRun run;
    run.Frames(2);
    GameInfoMgr* info = GameInfoMgr::Instance();
    EXPECT_EQ(info->getSelectInvenSlot(), -1);
    info->SetSelectInvenSlot(4);
    GameBaseMgr::Instance()->OpenWorkScene();  // not a scene of this game: logged, nothing changes
    run.Frames(2);
    GameBaseMgr::Instance()->OpenMainScene();
    run.Frames(2);
    EXPECT_EQ(GameInfoMgr::Instance(), info);
    EXPECT_EQ(info->getSelectInvenSlot(), 4);
}

TEST(StartSequence, UnknownSceneIsOneErrorLineAndTheSceneStays) {
    TestRun run;
    run.Frames(2);
    platform::LogCapture log;
    GameBaseMgr::Instance()->OpenCastleScene();
    run.Frames(3);
    EXPECT_EQ(run.engine().activeSceneName(), "IntroScene");
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "unknown scene"), 1u);
    EXPECT_TRUE(log.Has(platform::LogLevel::Error, "Engine::LoadSceneAsync()[ unknown scene ] : CastleScene"));
    EXPECT_EQ(run.engine().taskCount(), 0u);
}

TEST(StartSequence, SecondLoadRequestStartsASecondLoadAndShowsTheOverlayAgain) {
    TestRun run;
    run.Frames(2);
    platform::LogCapture log;
    GameBaseMgr::Instance()->OpenMainScene();
    GameBaseMgr::Instance()->OpenMainScene();
    EXPECT_EQ(run.engine().taskCount(), 2u);
    // Both loads ask for the overlay; its template is not part of this build yet.
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "UIMsgBoxMgr::OpenLoadingImg()] null == loadingImg ]"), 2u);
    int builds = 0;
    run.engine().RegisterScene("MainScene", [&builds](platform::Engine&) { ++builds; });
    run.Frames(1);
    EXPECT_EQ(builds, 2);
    run.Frames(1);
    EXPECT_EQ(run.engine().taskCount(), 0u);
}
