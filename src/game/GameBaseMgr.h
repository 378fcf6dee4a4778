// GameBaseMgr: the scene switcher. Each Open* starts a loading task and returns at once. The game
// has two scenes besides the intro; a name that is not a scene is refused before anything shows.
#pragma once

#include <string>

#include "base/XcSingleton.h"
#include "platform/Task.h"

namespace anvil {

class GameBaseMgr : public PersistentMgr<GameBaseMgr> {
public:
    static constexpr const char* kObjectName = "GameBaseMgr";

    void OpenMainScene() { OpenScene("MainScene"); }
    void OpenEventScene() { OpenScene("DiceScene"); }
    // No guard against a load already running: each request starts its own. An unknown name is
    // one error line, and the scene stays without a loading cover.
    void OpenScene(const std::string& name);

    // Pause and resume do nothing: every change is saved when it is made.
    void OnApplicationPause(bool /*paused*/) {}

private:
    platform::Task LoadScene(std::string name);
};

}  // namespace anvil
