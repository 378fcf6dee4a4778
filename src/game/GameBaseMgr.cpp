// Scene loading as a per-frame task: overlay, asynchronous load, done.
#include "game/GameBaseMgr.h"

#include "core/ServerMgr.h"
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
    // The save points made so far reach the disk before the scene goes (behind the overlay; a
    // scene change is the one frame that may wait for the disk, so that it is the same on every
    // machine).
    ServerMgr::WaitForSaves();
    // The overlay belongs to the old scene and goes with it; nothing closes it here.
    auto op = platform::Engine::Current().LoadSceneAsync(name);
    co_await platform::WaitFor{op.get()};
}

}  // namespace anvil
