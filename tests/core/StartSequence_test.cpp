// Start-up: scenes, the once-per-run load of the save files, the scene switcher.
#include <gtest/gtest.h>

#include "core/ServerMgr.h"
#include "game/GameBaseMgr.h"
#include "game/GameInfoMgr.h"
#include "game/UIIntroDlg.h"
#include "platform/Log.h"
#include "support/TestRun.h"
#include "ui/UIMsgBoxMgr.h"

using namespace anvil;
using testing_support::TestRun;

TEST(StartSequence, IntroLoadsSaveFilesOnItsFirstFrame) {
    TestRun run;
    // These are static members, so a new run has to start them over for this check to hold after
    // other tests in the same process.
    EXPECT_FALSE(ServerMgr::isLogin);
    run.Frames(1);  // the scene is built
    EXPECT_EQ(run.engine().activeSceneName(), "IntroScene");
    ASSERT_NE(UIIntroDlg::Instance(), nullptr);
    run.Frames(1);  // its first frame
    EXPECT_TRUE(ServerMgr::isLogin);
    EXPECT_EQ(ServerMgr::loadCount, 1);
}

TEST(StartSequence, SaveFilesAreReadOncePerRunWhicheverSceneStarts) {
    // Neither scene passes through the intro first, so the load cannot depend on the intro screen
    // alone.
    for (const char* scene : {"MainScene", "DiceScene"}) {
        AppOptions o;
        o.scene = scene;
        // Built inside the loop, so each pass is a run of its own, and the count must be 1 again
        // instead of 2 in the second pass.
        TestRun run(o);
        run.Frames(3);
        EXPECT_EQ(run.engine().activeSceneName(), scene);
        EXPECT_EQ(ServerMgr::loadCount, 1) << scene;
        // Going to the intro, which loads when it starts a run, and then to the main scene gives
        // two chances for a second load.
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
    // Proves the dialog existed, so the null found later comes from leaving its scene.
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
    GameBaseMgr::Instance()->OpenScene("WorkScene");  // not a scene of this game: logged, nothing changes
    run.Frames(2);
    GameBaseMgr::Instance()->OpenMainScene();
    run.Frames(2);
    // The same pointer and the stored 4 show that the manager is kept across the scene change, not
    // rebuilt with equal values.
    EXPECT_EQ(GameInfoMgr::Instance(), info);
    EXPECT_EQ(info->getSelectInvenSlot(), 4);
}

TEST(StartSequence, UnknownSceneIsOneErrorLineAndTheSceneStays) {
    TestRun run;
    run.Frames(2);
    // Capturing starts after the start-up frames, so the count of one covers just the refused
    // request and the frames after it.
    platform::LogCapture log;
    GameBaseMgr::Instance()->OpenScene("CastleScene");
    // Refused before the loading cover shows: a cover left up would block the screen for good.
    auto* root = run.engine().FindWithTag("AttachUI");
    ASSERT_NE(root, nullptr);
    for (size_t i = 0; i < root->childCount(); ++i) EXPECT_NE(root->child(i)->name(), "LoadingImg");
    run.Frames(3);
    EXPECT_EQ(run.engine().activeSceneName(), "IntroScene");
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "unknown scene"), 1u);
    EXPECT_TRUE(
        log.Has(platform::LogLevel::Error, "GameBaseMgr::OpenScene()[ unknown scene ] : CastleScene"));
    // The refused request leaves no load task waiting that could still change the scene later.
    EXPECT_EQ(run.engine().taskCount(), 0u);
}

TEST(StartSequence, SecondLoadRequestStartsASecondLoadAndTheOverlayGoesWithItsScene) {
    TestRun run;
    run.Frames(2);
    // The root is looked up on every call because a scene change replaces it; a pointer kept from
    // the old scene would dangle.
    auto overlays = [&] {
        int n = 0;
        if (auto* root = run.engine().FindWithTag("AttachUI"))
            for (size_t i = 0; i < root->childCount(); ++i) n += root->child(i)->name() == "LoadingImg";
        return n;
    };
    // No frame runs between the two calls, so both loads are still pending when the tasks are
    // counted.
    GameBaseMgr::Instance()->OpenMainScene();
    GameBaseMgr::Instance()->OpenMainScene();
    EXPECT_EQ(run.engine().taskCount(), 2u);
    EXPECT_EQ(overlays(), 1) << "opened twice in one scene, shown once";
    int builds = 0;
    // Registered while both loads wait, so the count below shows that they use the builder in
    // place when they run. The tag gives the later overlay a root to attach to.
    run.engine().RegisterScene("MainScene", [&builds](platform::Engine& e) {
        ++builds;
        e.CreateObject("UIRoot")->SetTag("AttachUI");
    });
    run.Frames(1);
    // The second request is not merged with the first: each builds the scene once.
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(UIMsgBoxMgr::Instance()->loadingImg) << "destroyed with the old scene";
    run.Frames(1);
    EXPECT_EQ(run.engine().taskCount(), 0u);
    GameBaseMgr::Instance()->OpenMainScene();
    // The new root began without children, so this overlay comes from the call just made.
    EXPECT_EQ(overlays(), 1) << "a fresh one in the scene now current";
}
