// One strengthening attempt through the page's handler, headless, on the main scene: with its
// effects, texts and the two or three save files it writes; and the same without the saves.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/App.h"
#include "core/Define.h"
#include "game/GameInfoMgr.h"
#include "core/ServerMgr.h"
#include "core/XcSingleton.h"
#include "weapons/UIStrengthenDlg.h"

using namespace anvil;

namespace {

class NoSave : public ServerBase {};

struct Forge {
    std::unique_ptr<platform::Runtime> rt;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "anvil-bench-strengthen";

    explicit Forge(bool saves) {
        SingletonRegistry::DestroyAll();
        ServerMgr::isLogin = false;
        std::filesystem::remove_all(dir);
        AppOptions o;
        o.dataDir = dir.string();
        o.scene = "MainScene";
        o.seed = 42;
        std::string error;
        rt = StartGame(o, &error);
        rt->RunFrames(3);
        GameInfoMgr::Instance()->gameData.SetGold(4'000'000'000'000'000'000);
        if (!saves)
            for (const std::string& key : ServerMgr::Instance()->getServerList())
                ServerMgr::Instance()->ReplaceServer(key, std::make_unique<NoSave>());
    }
    ~Forge() {
        rt.reset();
        SingletonRegistry::DestroyAll();
        std::filesystem::remove_all(dir);
    }
    // One press; a broken weapon is given up at once, and the climb starts over now and then so
    // that every attempt is a real one.
    static void Attempt(UIStrengthenDlg& page) {
        page.OnClickStrengthen();
        if (page.destoryDlg->isOpen()) page.destoryDlg->OnClickClose();
        if (page.getGrade() > 300) page.SetStrengthenGrade(1);
    }
};

void Run(benchmark::State& state, bool saves) {
    Forge forge(saves);
    UIStrengthenDlg& page = *UIStrengthenDlg::Instance();
    for (auto _ : state) Forge::Attempt(page);
    state.SetItemsProcessed(state.iterations());
}

void BM_Attempt(benchmark::State& state) { Run(state, true); }
void BM_Attempt_NoSaves(benchmark::State& state) { Run(state, false); }

// The rules alone: the draw, a new best grade with its mission counters, the price and the
// attempt counter, climbing from grade 1 and starting over when a weapon breaks.
void BM_Rules(benchmark::State& state) {
    Forge forge(false);
    platform::Random& random = forge.rt->engine().random();
    int32_t g = 1;
    for (auto _ : state) {
        const int64_t cost = Define::GetStgNeedGold(g);
        if (UIStrengthenDlg::Roll(g, 0, random)) {
            UIStrengthenDlg::RecordGrade(++g);
        } else {
            g = 1;
        }
        UIStrengthenDlg::PayAttempt(cost);
        if (g >= Define::max_stg_grade) g = 1;
        benchmark::DoNotOptimize(g);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_Attempt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Attempt_NoSaves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rules);
