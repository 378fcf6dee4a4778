// One strengthening attempt through the page's handler, headless, on the main scene: with its
// effects, texts and the save files it puts into the save point; and the same without the saves.
// BM_Operation_NoSaves: the attempt's operation alone (WeaponOps::Strengthen, no screen), and
// BM_Rules its formula alone, measured in the same run.
// BM_TapFrame: the whole frame in which the player taps the strengthen button; the frame hands
// its save point to the writer thread. BM_TapFrame_WaitingForTheDisk: the same frame followed by
// the wait for that save point, what a frame would cost if it wrote its own files. Each run plays
// in a data folder of its own on real storage (BenchDir.h), removed afterwards.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "BenchDir.h"
#include "BenchGame.h"
#include "app/App.h"
#include "base/XcSingleton.h"
#include "core/Define.h"
#include "core/ServerMgr.h"
#include "game/GameInfoMgr.h"
#include "platform/Input.h"
#include "platform/Widgets.h"
#include "weapons/UIStrengthenDlg.h"
#include "weapons/WeaponOps.h"

using namespace anvil;

namespace {

class NoSave : public ServerBase {};

struct Forge {
    anvil_bench::RunDir dir{"strengthen"};
    std::unique_ptr<platform::Runtime> rt;

    explicit Forge(bool saves) {
        std::string error;
        rt = anvil_bench::StartOnMainScene(dir.path(), 42, &error);
        rt->RunFrames(3);
        GameInfoMgr::Instance()->gameData.SetGold(4'000'000'000'000'000'000);
        if (!saves)
            for (const std::string& key : ServerMgr::Instance()->getServerList())
                ServerMgr::Instance()->ReplaceServer(key, std::make_unique<NoSave>());
    }
    ~Forge() {
        rt.reset();
        SingletonRegistry::DestroyAll();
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

// The frame of one tap on the strengthen button, as the player's finger makes it: pointer down
// and up on the button, then the frame that runs the handler and its save point. A second of
// taps is 60 frames: the slowest frame of each second is reported too (a dropped frame is one
// over 16.7 ms).
void TapFrames(benchmark::State& state, bool waitForTheDisk) {
    Forge forge(true);
    forge.rt->RunFrames(60);  // the panels have slid into place
    UIStrengthenDlg& page = *UIStrengthenDlg::Instance();
    platform::Engine& engine = forge.rt->engine();
    const platform::Widget* area = page.btnStrengthen->gameObject()->GetComponent<platform::Widget>();
    const platform::Rect r = area->WorldRect();
    const platform::Vec2 at{r.x, r.y};
    std::vector<double> ms;
    const int64_t gold = GameInfoMgr::Instance()->gameData.getGold();
    for (auto _ : state) {
        if (platform::Input::ControlFor(platform::Input::HitTest(engine, at)) != page.btnStrengthen) {
            state.SkipWithError("the strengthen button is covered");
            return;
        }
        const auto t0 = std::chrono::steady_clock::now();
        engine.input().PointerDown(at);
        engine.input().PointerUp(at);
        engine.Frame(platform::Runtime::kFrame);
        if (waitForTheDisk) ServerMgr::WaitForSaves();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        if (page.destoryDlg->isOpen()) page.destoryDlg->OnClickClose();
        if (page.getGrade() > 300) page.SetStrengthenGrade(1);
        // A finger taps a few times a second: each tap meets an idle writer.
        ServerMgr::WaitForSaves();
        state.ResumeTiming();
    }
    if (GameInfoMgr::Instance()->gameData.getGold() == gold)
        state.SkipWithError("no tap reached the handler");
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["p50_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
        state.counters["max_ms"] = ms.back();
        state.counters["over_16ms"] =
            static_cast<double>(std::count_if(ms.begin(), ms.end(), [](double v) { return v > 16.7; }));
    }
}
void BM_TapFrame(benchmark::State& state) { TapFrames(state, false); }
void BM_TapFrame_WaitingForTheDisk(benchmark::State& state) { TapFrames(state, true); }

// The operation alone, as the button calls it but without a screen: the refusals' checks, the
// draw, the purse, the mission counters and its save points (given to servers that write
// nothing), climbing from grade 1 and starting over when a weapon breaks.
void BM_Operation_NoSaves(benchmark::State& state) {
    Forge forge(false);
    platform::Random& random = forge.rt->engine().random();
    int32_t g = 1;
    for (auto _ : state) {
        const WeaponOps::Attempt a = WeaponOps::Strengthen({g, false, false, nullptr}, random);
        g = a.outcome == WeaponOps::eOUTCOME::success ? a.grade : 1;
        if (g > 300) g = 1;
        benchmark::DoNotOptimize(g);
    }
    if (GameInfoMgr::Instance()->gameData.getStrengthenGrade() < 2)
        state.SkipWithError("no attempt was made");
    state.SetItemsProcessed(state.iterations());
}

// The formula alone: the draw, a new best grade with its mission counters, the price and the
// attempt counter, climbing from grade 1 and starting over when a weapon breaks.
void BM_Rules(benchmark::State& state) {
    Forge forge(false);
    platform::Random& random = forge.rt->engine().random();
    int32_t g = 1;
    for (auto _ : state) {
        const int64_t cost = Define::GetStgNeedGold(g);
        if (WeaponOps::Roll(g, 0, random)) {
            WeaponOps::RecordGrade(++g);
        } else {
            g = 1;
        }
        WeaponOps::PayAttempt(cost);
        if (g >= Define::max_stg_grade) g = 1;
        benchmark::DoNotOptimize(g);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_Attempt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Attempt_NoSaves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TapFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_TapFrame_WaitingForTheDisk)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_Operation_NoSaves);
BENCHMARK(BM_Rules);
