// Frame costs of the intro scene: an idle frame (engine step and the renderer's fingerprint,
// nothing drawn) and a full software draw at the logical size (what a screenshot costs).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "app/App.h"
#include "platform/sdl/CanvasView.h"
#include "platform/sdl/FontSet.h"
#include "platform/sdl/Offscreen.h"
#include "platform/sdl/Renderer.h"

namespace {

struct Intro {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("anvil-bench-" + std::to_string(getpid()));
    std::unique_ptr<platform::Runtime> rt;
    Intro() {
        anvil::AppOptions o;
        o.dataDir = dir.string();
        o.seed = 1;
        std::string error;
        rt = anvil::StartGame(o, &error);
        rt->RunFrames(90);  // past the entrance tweens
    }
    ~Intro() {
        rt.reset();
        std::filesystem::remove_all(dir);
    }
};

void BM_IdleFrame(benchmark::State& state) {
    Intro intro;
    std::string error;
    auto font = platform::sdl::FindFont({}, intro.rt->resources().root(), &error);
    platform::sdl::FontSet fonts(*font, 0);
    platform::sdl::Renderer r(nullptr, fonts);  // fingerprints only
    const auto view = platform::sdl::CanvasView::Fit(720, 1280);
    for (auto _ : state) {
        intro.rt->engine().Frame(1.0f / 60);
        benchmark::DoNotOptimize(r.Prepare(intro.rt->engine(), view));
    }
}
BENCHMARK(BM_IdleFrame);

void BM_SoftwareDraw(benchmark::State& state) {
    Intro intro;
    std::string error;
    auto font = platform::sdl::FindFont({}, intro.rt->resources().root(), &error);
    auto shot = platform::sdl::Offscreen::Create(*font, &error);
    shot->Render(intro.rt->engine());  // textures made once
    for (auto _ : state) shot->Render(intro.rt->engine());
}
BENCHMARK(BM_SoftwareDraw)->Unit(benchmark::kMillisecond);

}  // namespace
