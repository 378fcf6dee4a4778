// Save-file speed. Goals: one save point (main and backup, each atomic and synced) within 1.5 times
// writing the same two byte strings with plain write and fsync; loading the seven files of a
// typical player under 1 ms. The files go to a folder beside this program, on real storage.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/DezovurUtil.h"
#include "game/GameInfoMgr.h"
#include "core/JsonText.h"
#include "core/ServerMgr.h"
#include "platform/FileUtil.h"
#include "platform/Log.h"
#include "platform/Runtime.h"

using namespace anvil;
namespace fs = std::filesystem;

namespace {

fs::path BenchDir(const std::string& tag) {
    std::error_code ec;
    fs::path base = fs::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec || base.empty()) base = fs::current_path();
    const fs::path dir = base / ("savefile-bench-" + tag + "-" + std::to_string(::getpid()));
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir;
}

// A game running on `dir`, its save files loaded.
struct Game {
    fs::path dir;
    std::unique_ptr<platform::Runtime> rt;
    explicit Game(const std::string& tag) : dir(BenchDir(tag)) {
        platform::RuntimeOptions o;
        o.dataDir = dir;
        o.logToFile = false;
        o.seeded = true;
        std::string error;
        rt = platform::Runtime::Create(std::move(o), &error);
        platform::Log::SetConsoleLevel(platform::LogLevel::Error);
    }
    ~Game() {
        rt.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void PlainWrite(const fs::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (::write(fd, bytes.data(), bytes.size()) < 0) benchmark::DoNotOptimize(fd);
    ::fsync(fd);
    ::close(fd);
}

void BM_SavePoint(benchmark::State& state) {
    Game game("save");
    ServerMgr::Instance()->LoadData();
    GameDataManagement& purse = GameInfoMgr::Instance()->gameData;
    ServerBase* server = ServerMgr::Instance()->GetServer("gameData");
    int64_t gold = purse.getGold();
    for (auto _ : state) {
        purse.SetGold(++gold);
        server->SendData();
    }
}
BENCHMARK(BM_SavePoint)->Unit(benchmark::kMicrosecond)->MinTime(3);

// The baseline: the same two byte strings, each written in place with plain write and fsync.
void BM_PlainWriteAndFsyncBaseline(benchmark::State& state) {
    Game game("plain");
    ServerMgr::Instance()->LoadData();
    ServerMgr::Instance()->GetServer("gameData")->SendData();
    std::string error;
    const std::string bytes = *platform::FileUtil::Read(game.dir / "GameData.bytes", &error);
    for (auto _ : state) {
        PlainWrite(game.dir / "GameData.bytes", bytes);
        PlainWrite(game.dir / "GameData_1.bytes", bytes);
    }
}
BENCHMARK(BM_PlainWriteAndFsyncBaseline)->Unit(benchmark::kMicrosecond)->MinTime(3);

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
