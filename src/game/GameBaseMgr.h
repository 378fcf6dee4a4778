// GameBaseMgr: the scene switcher. Each Open* starts a loading task and returns at once.
#pragma once

#include <string>

#include "core/XcSingleton.h"
#include "platform/Task.h"

namespace anvil {

class GameBaseMgr : public PersistentMgr<GameBaseMgr> {
public:
    static constexpr const char* kObjectName = "GameBaseMgr";

    void OpenMainScene() { OpenScene("MainScene"); }
    void OpenWorkScene() { OpenScene("WorkScene"); }
    void OpenCastleScene() { OpenScene("CastleScene"); }
    void OpenEventScene() { OpenScene("DiceScene"); }
    void OpenShopScene() { OpenScene("ShopScene"); }
    // No guard against a load already running: each request starts its own.
    void OpenScene(const std::string& name);

    // Pause and resume do nothing: every change is saved when it is made.
    void OnApplicationPause(bool /*paused*/) {}

private:
    platform::Task LoadScene(std::string name);
};

}  // namespace anvil
