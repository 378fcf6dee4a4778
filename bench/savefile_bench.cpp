// Save-file speed. A save point is committed as one set (every file to a synced temporary, a
// journal, the renames), so that its files become visible together. Measured against writing the
// same byte strings in place with plain write and fsync: one management (main and backup), and a
// sale (purse and inventory, each with its backup, and the preferences). Goal for loading the
// seven files of a typical player: under 1 ms. The files' checks are measured beside the same
// bytes without one. Each run writes to a folder of its own on real
// storage (BenchDir.h), removed afterwards.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchDir.h"
#include "core/Base64.h"
#include "core/DezovurUtil.h"
#include "core/JsonText.h"
#include "core/ServerMgr.h"
#include "game/GameInfoMgr.h"
#include "platform/FileUtil.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "platform/SaveWriter.h"

using namespace anvil;
namespace fs = std::filesystem;

namespace {

// A game running on `dir`, its save files loaded.
struct Game {
    anvil_bench::RunDir folder;
    fs::path dir;
    std::unique_ptr<platform::Runtime> rt;
    explicit Game(const std::string& tag) : folder("savefile-" + tag), dir(folder.path()) {
        platform::RuntimeOptions o;
        o.dataDir = dir;
        o.logToFile = false;
        o.seeded = true;
        std::string error;
        rt = platform::Runtime::Create(std::move(o), &error);
        platform::Log::SetConsoleLevel(platform::LogLevel::Error);
    }
    ~Game() { rt.reset(); }
};

void PlainWrite(const fs::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (::write(fd, bytes.data(), bytes.size()) < 0) benchmark::DoNotOptimize(fd);
    ::fsync(fd);
    ::close(fd);
}

// The save point of `keys` (and the preferences when `prefs`), committed on this thread as the
// writer thread commits it.
void SavePoint(Game& game, std::initializer_list<SaveKey> keys, bool prefs) {
    for (const SaveKey& key : keys) ServerMgr::Save(key);
    if (prefs) game.rt->prefs().Save();
    platform::CommitSaveSet(game.dir, game.rt->saveWriter().TakeStaged());
}

void BM_SavePoint(benchmark::State& state) {
    Game game("save");
    ServerMgr::Instance()->LoadData();
    GameDataManagement& purse = GameInfoMgr::Instance()->gameData;
    int64_t gold = purse.getGold();
    for (auto _ : state) {
        purse.SetGold(++gold);
        SavePoint(game, {save::gameData}, false);
    }
}
BENCHMARK(BM_SavePoint)->Unit(benchmark::kMicrosecond)->MinTime(3);

// The baseline: the same two byte strings, each written in place with plain write and fsync.
void BM_PlainWriteAndFsyncBaseline(benchmark::State& state) {
    Game game("plain");
    ServerMgr::Instance()->LoadData();
    SavePoint(game, {save::gameData}, false);
    std::string error;
    const std::string bytes = *platform::FileUtil::Read(game.dir / "GameData.bytes", &error);
    for (auto _ : state) {
        PlainWrite(game.dir / "GameData.bytes", bytes);
        PlainWrite(game.dir / "GameData_1.bytes", bytes);
    }
}
BENCHMARK(BM_PlainWriteAndFsyncBaseline)->Unit(benchmark::kMicrosecond)->MinTime(3);

// A sale's save point: five files that appear together.
void BM_SavePoint_Sale(benchmark::State& state) {
    Game game("sale");
    ServerMgr::Instance()->LoadData();
    GameDataManagement& purse = GameInfoMgr::Instance()->gameData;
    int64_t gold = purse.getGold();
    for (auto _ : state) {
        purse.SetGold(++gold);
        game.rt->prefs().SetInt("workingGrade", static_cast<int>(gold & 1023));
        SavePoint(game, {save::gameData, save::invenData}, true);
    }
}
BENCHMARK(BM_SavePoint_Sale)->Unit(benchmark::kMicrosecond)->MinTime(3);

void BM_PlainWriteAndFsyncBaseline_Sale(benchmark::State& state) {
    Game game("plain-sale");
    ServerMgr::Instance()->LoadData();
    SavePoint(game, {save::gameData, save::invenData}, true);
    std::vector<std::pair<fs::path, std::string>> files;
    for (const char* name :
         {"GameData.bytes", "GameData_1.bytes", "InvenData.bytes", "InvenData_1.bytes", "prefs.json"})
        files.emplace_back(game.dir / name, *platform::FileUtil::Read(game.dir / name));
    for (auto _ : state)
        for (const auto& [path, bytes] : files) PlainWrite(path, bytes);
}
BENCHMARK(BM_PlainWriteAndFsyncBaseline_Sale)->Unit(benchmark::kMicrosecond)->MinTime(3);

// The CPU side of a save point for one management: the file's bytes built from its fields, check
// included, against the same bytes with no check (what files held before they carried one).
void BM_EncodeInventory(benchmark::State& state) {
    Game game("encode");
    ServerMgr::Instance()->LoadData();
    InvenManagement& inven = GameInfoMgr::Instance()->invenData;
    const bool checked = state.range(0) != 0;
    for (auto _ : state) {
        std::string file;
        if (checked) {
            file = DezovurUtil::Encode([&](BinaryWriter& w) { inven.WriteDataDelegate(w); });
        } else {
            BinaryWriter inner;
            inven.WriteDataDelegate(inner);
            const std::string text = Base64::Encode(inner.buffer());
            file = EncodeLength(static_cast<uint32_t>(text.size())) + text;
        }
        benchmark::DoNotOptimize(file);
    }
    state.SetLabel(checked ? "with its check" : "no check");
}
BENCHMARK(BM_EncodeInventory)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A JSON object of `members` texts, the size of a management's file in a game well under way.
std::string TypicalJson(const std::string& prefix, int members) {
    JsonObject o = JsonObject::object();
    o["version"] = "1";
    for (int i = 0; i < members; ++i)
        o[prefix + std::to_string(i)] = std::to_string(638'000'000'000'000'000LL + i * 7919);
    return JsonText::Write(o);
}

void BM_LoadSevenFiles(benchmark::State& state) {
    Game game("load");
    ServerMgr::Instance();
    const std::string purse =
        R"({"version":"1","gold":"1234567890123","cash":"4321","strengthenGrade":"1877","cupon":"0"})";
    const std::pair<const char*, std::string> files[] = {
        {"GameData", purse},
        {"InvenData", TypicalJson("slot", 80)},  // twenty slots of weapons and items
        {"EventData", TypicalJson("event", 30)},
        {"CastleData", TypicalJson("castle", 30)},
        {"MisstionData", TypicalJson("misstion", 60)},
        {"RankData", TypicalJson("rank", 4)},
        {"WorkData", TypicalJson("work", 24)},
    };
    size_t bytes = 0;
    for (const auto& [name, json] : files) {
        for (const std::string suffix : {"", "_1"}) {
            const fs::path p = game.dir / (std::string(name) + suffix + ".bytes");
            DezovurUtil::WriteFile_org(p, [&](BinaryWriter& w) { w.WriteString(json); });
            if (suffix.empty()) bytes += fs::file_size(p);
        }
    }
    for (auto _ : state) ServerMgr::Instance()->LoadData();
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LoadSevenFiles)->Unit(benchmark::kMicrosecond);

}  // namespace
