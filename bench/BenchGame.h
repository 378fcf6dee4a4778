// The game as the benchmarks start it: a fresh run on the main scene in a folder of its own, with
// today's daily check counted as paid so that its dialog does not cover the screen.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/App.h"
#include "base/XcSingleton.h"
#include "core/ServerMgr.h"
#include "platform/Runtime.h"

namespace anvil_bench {

// Null, with `error` told why, when the game does not start.
inline std::unique_ptr<platform::Runtime> StartOnMainScene(const std::filesystem::path& dir, uint64_t seed,
                                                           std::string* error) {
    anvil::SingletonRegistry::DestroyAll();
    anvil::ServerMgr::isLogin = false;
    anvil::AppOptions o;
    o.dataDir = dir.string();
    o.scene = "MainScene";
    o.seed = seed;
    auto rt = anvil::StartGame(o, error);
    if (!rt) return nullptr;
    rt->prefs().SetString("lastDate", std::to_string(rt->device().NowTicks()));
    rt->prefs().Save();
    return rt;
}

}  // namespace anvil_bench
