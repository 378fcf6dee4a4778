// Frame costs of the main screen (the forge, its weapon's glow moving), drawn by SDL's software
// renderer at the logical size:
//   BM_IdleFrame      an idle frame as the window makes it: the engine step, the fingerprint and
//                     the part that changed drawn again
//   BM_Fingerprint    the engine step and the fingerprint alone (nothing drawn)
//   BM_SoftwareDraw   the whole canvas drawn (what a screenshot costs)
#include <benchmark/benchmark.h>

#include <string>

#include "BenchDir.h"
#include "BenchGame.h"
#include "app/App.h"
#include "platform/sdl/CanvasView.h"
#include "platform/sdl/FontSet.h"
#include "platform/sdl/Offscreen.h"
#include "platform/sdl/Renderer.h"

namespace {

struct MainScreen {
    anvil_bench::RunDir dir{"render"};
    std::unique_ptr<platform::Runtime> rt;
    std::unique_ptr<platform::sdl::Offscreen> shot;
    MainScreen() {
        std::string error;
        rt = anvil_bench::StartOnMainScene(dir.path(), 1, &error);
        if (!rt) return;
        rt->RunFrames(90);  // past the entrance tweens
        auto font = platform::sdl::FindFont({}, rt->resources().root(), &error);
        if (font) shot = platform::sdl::Offscreen::Create(*font, &error);
    }
    ~MainScreen() {
        shot.reset();
        rt.reset();
    }
    bool ready(benchmark::State& state) {
        if (rt && shot && rt->engine().activeSceneName() == "MainScene") return true;
        state.SkipWithError("the main screen did not open");
        return false;
    }
};

void BM_IdleFrame(benchmark::State& state) {
    MainScreen s;
    if (!s.ready(state)) return;
    s.shot->RenderChanged(s.rt->engine());
    double pixels = 0;
    for (auto _ : state) {
        s.rt->engine().Frame(1.0f / 30);  // the pace of an idle window
        const SDL_Rect drawn = s.shot->RenderChanged(s.rt->engine());
        pixels += static_cast<double>(drawn.w) * drawn.h;
    }
    state.counters["drawn_px"] = benchmark::Counter(pixels, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

void BM_Fingerprint(benchmark::State& state) {
    MainScreen s;
    if (!s.ready(state)) return;
    std::string error;
    auto font = platform::sdl::FindFont({}, s.rt->resources().root(), &error);
    platform::sdl::FontSet fonts(*font, 0);
    platform::sdl::Renderer r(nullptr, fonts);  // fingerprints only
    const auto view = platform::sdl::CanvasView::Fit(720, 1280);
    for (auto _ : state) {
        s.rt->engine().Frame(1.0f / 30);
        benchmark::DoNotOptimize(r.Prepare(s.rt->engine(), view));
    }
}
BENCHMARK(BM_Fingerprint)->Unit(benchmark::kMicrosecond);

void BM_SoftwareDraw(benchmark::State& state) {
    MainScreen s;
    if (!s.ready(state)) return;
    s.shot->Render(s.rt->engine());  // textures made once
    for (auto _ : state) s.shot->Render(s.rt->engine());
}
BENCHMARK(BM_SoftwareDraw)->Unit(benchmark::kMillisecond);

}  // namespace
