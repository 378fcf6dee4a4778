// One engine frame with 2,000 updating objects and 200 widgets, headless; and the widget draw
// order and hit test that a window backend adds on top.
#include <benchmark/benchmark.h>

#include "BenchDir.h"
#include "platform/Input.h"
#include "platform/Runtime.h"
#include "platform/Widgets.h"

using namespace platform;

namespace {

// Builds a scene of moving objects and a grid of buttons with no window, then times three things
// on it: a plain engine frame, gathering the widgets, and a frame that follows a press and
// release. Each benchmark makes its own folder and scene before its loop, so setup stays out of
// the figures. The folder is declared ahead of the runtime and is therefore destroyed after it.
class Spinner : public Component {
public:
    float angle = 0;
    void Update(float dt) override {
        angle += dt * 90;
        gameObject()->localPosition.x = angle * 0.001f;
    }
};

std::unique_ptr<Runtime> MakeScene(const anvil_bench::RunDir& dir) {
    RuntimeOptions o;
    o.dataDir = dir.path();
    o.seeded = true;
    o.logToFile = false;
    std::string error;
    auto rt = Runtime::Create(std::move(o), &error);
    Engine& e = rt->engine();
    GameObject* world = e.CreateObject("world");
    for (int i = 0; i < 2000; ++i) e.CreateObject("o" + std::to_string(i), world)->AddComponent<Spinner>();
    GameObject* ui = e.CreateObject("UIRoot");
    for (int i = 0; i < 100; ++i) {
        GameObject* b = e.CreateObject("btn" + std::to_string(i), ui);
        // Ten columns 60 apart and ten rows 100 apart: button 57 lands at x = 7 * 60 - 300 = 120
        // and y = 5 * 100 - 500 = 0. At 56 by 90, neighbours do not overlap.
        b->localPosition = {static_cast<float>(i % 10) * 60 - 300, static_cast<float>(i / 10) * 100 - 500, 0};
        b->AddComponent<Image>()->size = {56, 90};
        b->AddComponent<Button>();
        auto* t = e.CreateObject("text", b)->AddComponent<Text>();
        t->text = "+" + std::to_string(i);
    }
    rt->RunFrames(2);
    return rt;
}

void BM_Frame(benchmark::State& state) {
    const anvil_bench::RunDir dir("frame");
    auto rt = MakeScene(dir);
    for (auto _ : state) rt->engine().Frame(1.0f / 60.0f);
    state.SetLabel("2000 objects, 200 widgets");
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

void BM_DrawOrder(benchmark::State& state) {
    const anvil_bench::RunDir dir("frame");
    auto rt = MakeScene(dir);
    // No frame runs inside this loop, so each pass gathers the same unchanged scene.
    for (auto _ : state) benchmark::DoNotOptimize(CollectWidgets(rt->engine()));
}
BENCHMARK(BM_DrawOrder)->Unit(benchmark::kMicrosecond);

void BM_FrameWithTap(benchmark::State& state) {
    const anvil_bench::RunDir dir("frame");
    auto rt = MakeScene(dir);
    for (auto _ : state) {
        rt->engine().input().PointerDown({0, 0});
        rt->engine().input().PointerUp({0, 0});
        rt->engine().Frame(1.0f / 60.0f);
    }
}
BENCHMARK(BM_FrameWithTap)->Unit(benchmark::kMicrosecond);

}  // namespace
