// Loading all eight tables the way the first TableMgr request does. Goal: under 2 ms.
//   BM_LoadBuiltTables      the build's own resources (<build>/res/Table)
//   BM_LoadFullSizeTables   tables of the size the full game content will have
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchDir.h"
#include "game/TableMgr.h"
#include "platform/Log.h"
#include "platform/Runtime.h"

namespace {

namespace fs = std::filesystem;

// The two table benchmarks differ only in the resource folder they pass here: LoadAll names no
// folder itself, so this runtime decides which tables it measures. A failed start is printed to
// stderr and comes back as null, which each caller must check before it measures.
std::unique_ptr<platform::Runtime> MakeRuntime(const fs::path& res, const fs::path& data) {
    platform::RuntimeOptions o;
    o.resDir = res;
    o.dataDir = data;
    o.logToFile = false;
    std::string error;
    auto rt = platform::Runtime::Create(std::move(o), &error);
    if (!rt) std::fprintf(stderr, "tables_bench: %s\n", error.c_str());
    return rt;
}

// Each pass starts from a fresh, empty manager, so no pass finds tables left by the one before.
// The manager lives inside the loop body, so the time covers building it, loading and freeing its
// tables.
void LoadAll(benchmark::State& state) {
    for (auto _ : state) {
        anvil::TableMgr mgr{anvil::TableMgr::Empty{}};
        mgr.Load();
        // Reading a result of the load keeps the optimizer from treating the work as unused.
        benchmark::DoNotOptimize(mgr.stringTable.getRecordList().size());
    }
}

void BM_LoadBuiltTables(benchmark::State& state) {
    // Declared before the runtime, so it is destroyed after it: the data folder outlasts the
    // runtime that was given it. Keep this order.
    const anvil_bench::RunDir data("tables-data");
    auto rt = MakeRuntime(platform::Runtime::DefaultResDir(), data.path());
    // Skipping before LoadAll means the timed loop is never entered, and the run is reported as an
    // error instead of a time.
    if (!rt) return state.SkipWithError("no runtime");
    LoadAll(state);
}
BENCHMARK(BM_LoadBuiltTables)->Unit(benchmark::kMicrosecond);

// Rows in the numbers the game will ship: every weapon band, a few thousand texts in three
// languages, and the other tables at the sizes their screens list.
std::vector<anvil::Row> Rows(const std::string& table, int n) {
    // All cells are text, numbers too. A table name that matches no branch gets plain index and
    // value rows; of the names passed below, only EtcTable relies on that.
    std::vector<anvil::Row> rows;
    for (int i = 1; i <= n; ++i) {
        // The row number, counted from 1, serves as the key in most tables. Two tables derive
        // theirs: in MisstionTable row 6 is type 6, level 1 and row 7 is type 0, level 2; in
        // TalkTable row 9 is group 1, index 10 and row 10 is group 2, index 1.
        const std::string k = std::to_string(i);
        if (table == "StringTable")
            rows.push_back({{"index", k},
                            {"kor_text", "강화 성공! 무기 등급이 올라갔습니다 " + k},
                            {"jap_text", "強化成功！武器の等級が上がりました " + k},
                            {"eng_text", "Success! The weapon's grade went up " + k}});
        else if (table == "ItemTable")
            rows.push_back({{"index", k},
                            {"nameIdx", k},
                            {"destIdx", k},
                            {"type", "weapon"},
                            {"subType", "sword"},
                            {"path", "Weapon/sword_" + k},
                            {"icon", "Icon/weapon_" + k},
                            {"buy_type", "gold"},
                            {"buyCost", "100000"},
                            {"buyCount", "1"},
                            {"successRate", "0"}});
        else if (table == "EventTable")
            rows.push_back({{"index", k},
                            {"nameIdx", k},
                            {"destIdx", k},
                            {"icon", "Icon/event_" + k},
                            {"successRate", "50"},
                            {"needCost", "1000"},
                            {"rewardCost", "5000"},
                            {"exp", "10"},
                            {"misstionTime", "600"},
                            {"successDest", k},
                            {"failedDest", k},
                            {"rewardCost_type", "gold"}});
        else if (table == "ItemShopTable")
            rows.push_back({{"index", k}, {"itemIdx", k}, {"limitStrengthenGrade", k}});
        else if (table == "CastleTable")
            rows.push_back({{"index", k},
                            {"nameIdx", k},
                            {"destIdx", k},
                            {"icon", "Icon/castle_" + k},
                            {"rewardCost", "10"},
                            {"rewardCost_level", "5"},
                            {"needGold", "1000"},
                            {"needGold_level", "200"}});
        else if (table == "MisstionTable")
            rows.push_back({{"type", std::to_string(i % 7)},
                            {"destIdx", k},
                            {"level", std::to_string(i / 7 + 1)},
                            {"count", k},
                            {"rewardType", "cash"},
                            {"rewardCost", "5"}});
        else if (table == "TalkTable")
            rows.push_back({{"groupIndex", std::to_string(i / 10 + 1)},
                            {"index", std::to_string(i % 10 + 1)},
                            {"destIdx", k},
                            {"aniName", "VG_Talk"},
                            {"aniLoop", "False"}});
        else
            rows.push_back({{"index", k}, {"value", "1000000"}});
    }
    return rows;
}

// Makes the rows in memory, saves them as table files into a folder of its own, then starts a
// runtime on that folder and loads them back. All of this preparation runs before the loop in
// LoadAll, so none of it is timed.
void BM_LoadFullSizeTables(benchmark::State& state) {
    const anvil_bench::RunDir res("tables-res"), data("tables-data");
    {
        // The console switch is global. It is off only while the generated rows are loaded and
        // goes back on before the first early return, so no way out of this function leaves the
        // console silent.
        platform::Log::SetConsoleEnabled(false);
        anvil::TableMgr full{anvil::TableMgr::Empty{}};
        // Together 3,680 rows, 3,000 of them texts, so StringTable has by far the most rows.
        const std::pair<const char*, int> sizes[] = {
            {"StringTable", 3000}, {"ItemTable", 140},     {"EventTable", 30}, {"ItemShopTable", 20},
            {"CastleTable", 30},   {"MisstionTable", 140}, {"TalkTable", 200}, {"EtcTable", 120}};
        for (const auto& [table, n] : sizes) full.Load(table, Rows(table, n));
        platform::Log::SetConsoleEnabled(true);
        // The files must be in place before the measurement, because LoadAll reads them and not
        // the manager that wrote them.
        if (!full.Save(res.path())) return state.SkipWithError("cannot write the tables");
        auto rt = MakeRuntime(res.path(), data.path());
        if (!rt) return state.SkipWithError("no runtime");
        LoadAll(state);
    }
}
BENCHMARK(BM_LoadFullSizeTables)->Unit(benchmark::kMicrosecond);

}  // namespace
