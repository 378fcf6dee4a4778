// A small scene holding the store's and the missions' pieces of the main screen, reached after
// the intro has run the start sequence, and the helpers the store tests share.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/GameInfoMgr.h"
#include "platform/Automation.h"
#include "platform/Widgets.h"
#include "support/TestRun.h"

namespace store_test {

class StoreScene {
public:
    // `setup` runs before the first frame (files the start sequence is to find).
    explicit StoreScene(anvil::AppOptions options = {}, bool dailyCheck = false, bool enter = true,
                        const std::function<void(testing_support::TestRun&)>& setup = {});
    // Leaves the intro for the test scene.
    void Enter();
    testing_support::TestRun run;

    platform::Engine& engine() { return run.engine(); }
    void Seconds(double s) { run.Frames(static_cast<int>(s * 60 + 0.5)); }
    platform::GameObject* Find(const std::string& path) { return platform::FindPath(engine(), path); }
    // Presses the button or toggle at (or below) the path; false when there is none that can act.
    bool Tap(const std::string& path);
    std::string TextAt(const std::string& path);
    bool Visible(const std::string& path);
    // Texts of the open message boxes, oldest first.
    std::vector<std::string> MsgBoxes();
    void CloseMsgBoxes();
    anvil::GameDataManagement& purse() { return anvil::GameInfoMgr::Instance()->gameData; }
};

}  // namespace store_test
