// The dice table: what one frame of two rolling dice costs (a physics step, the 3D view's
// triangles, and the dice scene's frame drawn by the software renderer), and how 3,000 throws of
// the pair (6,000 dice) come out: the count of each face, how long a throw takes to be read, how
// often a die is thrown again and how often one leaves the felt.
//   dice_bench --benchmark_filter=DiceScene     (the frame: drawing what changed, or all of it)
//   dice_bench --benchmark_filter=Statistics   (ANVIL_DICE_THROWS=N, ANVIL_DICE_SEED=S to vary it)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchDir.h"
#include "app/App.h"
#include "core/GameDataManagement.h"
#include "dice/DiceObject.h"
#include "dice/UIDiceController.h"
#include "dice/UIDiceDlg.h"
#include "platform/Automation.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Runtime.h"
#include "platform/Tween.h"
#include "platform/View3D.h"
#include "platform/sdl/FontSet.h"
#include "platform/sdl/Offscreen.h"
#include "scenes/DiceTableBuilder.h"

using namespace platform;

namespace {

// A seeded headless run holding the table, two dice and a full-canvas view of them.
struct Table {
    anvil_bench::RunDir dir{"dice"};
    std::unique_ptr<Runtime> rt;
    anvil::DiceTable table;
    std::array<anvil::DiceObject*, 2> dice{};
    View3D* view = nullptr;
    std::array<int, 2> result{};

    explicit Table(uint64_t seed) {
        RuntimeOptions o;
        o.dataDir = dir.path();
        o.seeded = true;
        o.seed = seed;
        o.logToFile = false;
        std::string error;
        rt = Runtime::Create(std::move(o), &error);
        Engine& e = rt->engine();
        table = anvil::MakeDiceTable(e);
        for (int i = 0; i < 2; ++i) {
            dice[i] = anvil::MakeDice(table.world, "dice" + std::to_string(i), "", {0.3f * i, 0, 0});
            dice[i]->onResult.AddListener(
                [this, i](anvil::DiceObject*, const std::string&, int32_t v) { result[i] = v; });
        }
        view = anvil::MakeDiceView(e.CreateObject("UIRoot"), table, {0, 0, 0}, {720, 1280});
    }
    ~Table() { rt.reset(); }
    // As the dice table throws: each die from a marker drawn from those left, towards the table.
    void Throw() {
        std::vector<GameObject*> left = table.positionList;
        result = {};
        for (anvil::DiceObject* d : dice) {
            const int pick = rt->random().Range(0, static_cast<int>(left.size()));
            const Vec3 at = left[pick]->WorldPosition();
            left.erase(left.begin() + pick);
            const Vec3 to = table.table->WorldPosition() - at;
            d->Roll(at, to * (1 / to.Length()), 13, 16);
        }
    }
    void Step() { rt->engine().Frame(Engine::kFixedStep); }
};

// One 50 Hz step of the pair in flight, and the view's triangles for the frame.
void BM_StepAndBuild(benchmark::State& state) {
    Table t(7);
    DrawList list;
    uint64_t steps = 0;
    for (auto _ : state) {
        // Always mid-roll: a fresh throw every second of game time.
        if (steps++ % 50 == 0) t.Throw();
        t.Step();
        list.Clear();
        t.view->Build(t.view->WorldRect(), Color::White(), list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["triangles"] = static_cast<double>(list.triangleCount());
}
BENCHMARK(BM_StepAndBuild)->Unit(benchmark::kMicrosecond);

// The dice scene as the player sees it, mid-roll: one engine frame of one 50 Hz physics step,
// then the frame drawn by the software renderer into memory. in_flight 1: the pair is thrown
// again every second of game time, so it is always falling or rolling; 0: as played, thrown
// again once both have been read (the last frames of a throw are at rest). changed_only 1: only what changed
// is drawn again, as the window does; 0: the whole canvas, as a screenshot is. spinner 0: the play screen's
// turning die icon stands still, leaving the physics step and the table's drawing alone (the dice, their
// shadows and what they uncover). CPU time of the whole process.
void BM_DiceSceneFrame(benchmark::State& state) {
    const anvil_bench::RunDir dir("dice-scene");
    anvil::AppOptions o;
    o.dataDir = dir.path().string();
    o.scene = "DiceScene";
    o.language = "en";
    o.seed = 7;
    std::string error;
    auto rt = anvil::StartGame(o, &error);
    if (!rt) {
        state.SkipWithError(error.c_str());
        return;
    }
    Log::SetConsoleEnabled(false);
    rt->RunFrames(90);  // past the entrance tweens
    anvil::GameDataManagement::Instance()->SetGold(900'000'000'000);
    anvil::UIDiceDlg::Instance()->StartThrow();
    if (state.range(1) == 0)
        if (GameObject* spinner = FindPath(rt->engine(), "*/spinner"))
            spinner->GetComponent<TweenRotation>()->SetEnabled(false);
    auto font = sdl::FindFont({}, rt->resources().root(), &error);
    auto shot = sdl::Offscreen::Create(*font, &error);
    const bool changedOnly = state.range(0) == 1;
    const bool inFlight = state.range(2) == 1;
    shot->Render(rt->engine());
    shot->RenderChanged(rt->engine());  // textures made, the kept picture drawn once
    uint64_t steps = 0, rolling = 0;
    double drawnPixels = 0;
    for (auto _ : state) {
        anvil::UIDiceController* table = anvil::UIDiceController::Instance();
        ++steps;
        if (inFlight && steps % 50 == 0) {
            table->Roll();
        } else if (!inFlight && anvil::UIDiceDlg::Instance()->getState() != anvil::UIDiceDlg::eSTATE::play) {
            anvil::GameDataManagement::Instance()->SetGold(900'000'000'000);  // the stake grows with each win
            anvil::UIDiceDlg::Instance()->StartThrow();
        }
        rt->engine().Frame(Engine::kFixedStep);
        if (changedOnly) {
            shot->RenderChanged(rt->engine());
            for (const SDL_Rect& r : shot->lastDamageRects()) drawnPixels += static_cast<double>(r.w) * r.h;
        } else {
            shot->Render(rt->engine());
            drawnPixels += 720.0 * 1280;
        }
        for (const anvil::DiceObject* d : anvil::UIDiceController::Instance()->diceObjectList)
            rolling += d->rolling;
    }
    state.counters["rolling"] = static_cast<double>(rolling) / (2.0 * static_cast<double>(steps));
    state.counters["drawn_px"] = drawnPixels / static_cast<double>(steps);
    shot.reset();
    rt.reset();
    Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_DiceSceneFrame)
    ->ArgNames({"changed_only", "spinner", "in_flight"})
    ->Args({1, 0, 1})
    ->Args({1, 0, 0})
    ->Args({1, 1, 1})
    ->Args({0, 1, 1})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

// The throws themselves, once: counters carry the outcome.
void BM_ThrowStatistics(benchmark::State& state) {
    const char* env = std::getenv("ANVIL_DICE_THROWS");
    const int pairs = env ? std::max(1, std::atoi(env) / 2) : 3000;
    Log::SetConsoleEnabled(false);  // every repeat is an info line
    for (auto _ : state) {
        const char* seed = std::getenv("ANVIL_DICE_SEED");
        Table t(seed ? std::strtoull(seed, nullptr, 10) : 2024);
        std::array<int, 7> faces{};
        std::vector<float> settle;
        int rethrows = 0, falls = 0, unread = 0;  // per die
        LogCapture log;
        for (int n = 0; n < pairs; ++n) {
            const int before = t.dice[0]->throwCount() + t.dice[1]->throwCount();
            t.Throw();
            int steps = 0;
            std::array<float, 2> readAt{-1, -1};
            while ((t.result[0] == 0 || t.result[1] == 0) && steps < 50 * 60) {
                t.Step();
                ++steps;
                for (int i = 0; i < 2; ++i)
                    if (t.result[i] != 0 && readAt[i] < 0)
                        readAt[i] = static_cast<float>(steps) * Engine::kFixedStep;
            }
            for (int i = 0; i < 2; ++i) {
                if (t.result[i] == 0) ++unread;
                ++faces[static_cast<size_t>(std::clamp(t.result[i], 0, 6))];
                settle.push_back(readAt[i] < 0 ? 60.0f : readAt[i]);
            }
            rethrows += t.dice[0]->throwCount() + t.dice[1]->throwCount() - before - 2;
        }
        falls = static_cast<int>(log.Count(LogLevel::Info, "fell off"));
        std::sort(settle.begin(), settle.end());
        auto pct = [&](double p) {
            return settle[std::min(settle.size() - 1, static_cast<size_t>(p * settle.size()))];
        };
        for (int f = 1; f <= 6; ++f) state.counters["face" + std::to_string(f)] = faces[f];
        state.counters["rethrows"] = rethrows;
        state.counters["falls"] = falls;
        state.counters["unread"] = unread;
        state.counters["settle_min"] = settle.front();
        state.counters["settle_p10"] = pct(0.10);
        state.counters["settle_p50"] = pct(0.50);
        state.counters["settle_p90"] = pct(0.90);
        state.counters["settle_p99"] = pct(0.99);
        state.counters["settle_max"] = settle.back();
        int over4 = 0;
        for (float s : settle) over4 += s > 4.0f;
        state.counters["settle_over4s"] = over4;
    }
    Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_ThrowStatistics)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
