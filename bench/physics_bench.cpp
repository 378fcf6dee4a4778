// Physics stepping cost: six dice thrown onto a table and simulated for five seconds (250 fixed
// steps), bare boxes and with a trigger volume on each face as the dice game reads them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/BoxCollider.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Rigidbody.h"
#include "platform/TriggerVolume.h"

using namespace platform;

namespace {

// Times dice being thrown at a table, with the engine stepped at its fixed rate. Each iteration
// needs a new engine, because the last one's dice have already been thrown; building and
// destroying it happen with the clock paused. The benchmark argument adds a trigger volume to each
// die face, so the gap between the two results is what those volumes cost.
constexpr int kDice = 6;
constexpr float kDieSize = 0.2f;
constexpr int kSteps = 250;  // 5 s at 50 Hz

std::unique_ptr<Engine> BuildThrow(bool detectors, uint64_t seed) {
    auto engine = std::make_unique<Engine>(Services{});
    GameObject* table = engine->CreateObject("Table");
    table->SetTag("Dice Table");
    table->localPosition = {0, -0.5f, 0};
    table->AddComponent<BoxCollider>()->SetSize({6, 1, 6});
    // The detectors draw nothing from this generator, so a seed gives the same pushes and spins
    // with or without them.
    Random random(seed);
    for (int i = 0; i < kDice; ++i) {
        GameObject* die = engine->CreateObject("Die" + std::to_string(i));
        die->localPosition = {-1.5f + 0.6f * i, 1.5f, -2};
        die->AddComponent<BoxCollider>()->SetSize({kDieSize, kDieSize, kDieSize});
        auto* rb = die->AddComponent<Rigidbody>();
        rb->SetMass(0.1f);
        if (detectors) {
            for (BoxFace face :
                 {BoxFace::PosX, BoxFace::NegX, BoxFace::PosY, BoxFace::NegY, BoxFace::PosZ, BoxFace::NegZ}) {
                GameObject* side = engine->CreateObject("Side", die);
                const Vec3 n = FaceNormal(face);
                side->localPosition = n * (kDieSize / 2);
                auto* v = side->AddComponent<TriggerVolume>();
                const float thin = 0.02f, wide = kDieSize * 0.8f;
                // Thin along the face's normal, wide across it: PosY gives 0.16 by 0.02 by 0.16.
                // Stopping 0.02 short of each edge keeps the side volumes of a die lying flat
                // clear of the table.
                v->SetSize({n.x != 0 ? thin : wide, n.y != 0 ? thin : wide, n.z != 0 ? thin : wide});
                v->filterTag = "Dice Table";
            }
        }
        rb->AddForce(Vec3{0.2f, 0.3f, 1} * (static_cast<float>(random.Range(1300, 1600)) / 100.0f));
        rb->AddTorque({static_cast<float>(random.Range(0, 360)), static_cast<float>(random.Range(0, 360)),
                       static_cast<float>(random.Range(0, 360))});
    }
    return engine;
}

void BM_SixDiceFiveSeconds(benchmark::State& state) {
    const bool detectors = state.range(0) != 0;
    uint64_t throws = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Seeds run from 1 to 16; the 17th iteration has throws at 16 and gets seed 1 again.
        auto engine = BuildThrow(detectors, 1 + throws++ % 16);  // the same 16 throws each run
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) engine->Frame(Engine::kFixedStep);
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    // Rate and invert together give time per step: 5 ms an iteration would show as 5 ms / 250 = 20
    // microseconds.
    state.counters["step"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSteps,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SixDiceFiveSeconds)->ArgName("faceDetectors")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
