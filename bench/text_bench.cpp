// The money text and the formatter, which some screens run for every label every frame.
#include <benchmark/benchmark.h>

#include "BenchDir.h"
#include "core/MathUtil.h"
#include "core/StringFormat.h"
#include "game/TableMgr.h"
#include "platform/Runtime.h"

using namespace anvil;

namespace {

// Starts a runtime on the default resources and loads the four unit texts into the shared
// TableMgr, the one whose language BM_GetMoney then sets.
std::unique_ptr<platform::Runtime> MakeRun(const anvil_bench::RunDir& dir) {
    platform::RuntimeOptions o;
    o.dataDir = dir.path();
    o.logToFile = false;
    std::string error;
    auto rt = platform::Runtime::Create(std::move(o), &error);
    std::vector<Row> rows;
    // Only the first pair is spelled out; it fixes the element type for the braced ones after it.
    // Row 1372 becomes "{0}억" in Korean and a bare "{0}" in Japanese.
    for (auto [i, unit] : {std::pair{1371, "만"}, {1372, "억"}, {1373, "조"}, {1374, "경"}})
        rows.push_back({{"index", std::to_string(i)},
                        {"kor_text", std::string("{0}") + unit},
                        {"jap_text", "{0}"},
                        {"eng_text", std::string("{0}") + unit}});
    TableMgr::Instance()->Load("StringTable", rows);
    return rt;
}

void BM_GetMoney(benchmark::State& state) {
    const anvil_bench::RunDir dir("text");
    auto rt = MakeRun(dir);
    TableMgr::Instance()->stringTable.SetStringType(state.range(0) ? eSTRING_TYPE::KOR : eSTRING_TYPE::ENG);
    int64_t n = 123'456'789'012;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MathUtil::GetMoney(n));
        // A new amount each pass, so no result can be reused; steps of 7 keep it at twelve digits
        // even after a billion passes.
        n += 7;
    }
    state.SetLabel(state.range(0) ? "Korean units" : "separators");
}
BENCHMARK(BM_GetMoney)->Arg(1)->Arg(0);

// Needs no runtime or tables.
void BM_Format(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(StringFormat::Format("+{0} {1} ({2:00.00}%)", {57, "Flame Edge", 97.15}));
}
BENCHMARK(BM_Format);

}  // namespace
