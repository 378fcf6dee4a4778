// Scene loading as a per-frame task: overlay, asynchronous load, done.
#include "game/GameBaseMgr.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "ui/UIMsgBoxMgr.h"

namespace anvil {

void GameBaseMgr::OpenScene(const std::string& name) {
    if (!engine().HasScene(name)) {
        platform::Log::Error("GameBaseMgr::OpenScene()[ unknown scene ] : " + name);
        return;
    }
    engine().StartTask(LoadScene(name), this);
}

platform::Task GameBaseMgr::LoadScene(std::string name) {
    UIMsgBoxMgr::Instance()->OpenLoadingImg();
    // The overlay belongs to the old scene and goes with it; nothing closes it here.
    auto op = platform::Engine::Current().LoadSceneAsync(name);
    co_await platform::WaitFor{op.get()};
}

}  // namespace anvil
