// Fuzzes SetData, the text form of a management: any text, handed to the purse of a running game.
// A text it takes must be saved so that the file holds exactly its new text form; one it refuses
// must change nothing.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/DezovurUtil.h"
#include "core/ServerMgr.h"
#include "game/GameInfoMgr.h"
#include "platform/Log.h"
#include "platform/Runtime.h"

using namespace anvil;

namespace {

std::filesystem::path g_dir;

platform::Runtime& Game() {
    static std::unique_ptr<platform::Runtime> rt = [] {
        // Saves go to memory-backed storage where there is some: every accepted text is saved.
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        g_dir = base / ("anvil-setdata-fuzz-" + std::to_string(::getpid()));
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(g_dir, ec);
        });
        platform::RuntimeOptions o;
        o.dataDir = g_dir;
        o.logToFile = false;
        o.seeded = true;
        std::string error;
        auto r = platform::Runtime::Create(std::move(o), &error);
        if (!r) std::abort();
        platform::Log::SetConsoleLevel(platform::LogLevel::Error);
        return r;
    }();
    return *rt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Game();
    GameDataManagement& purse = GameInfoMgr::Instance()->gameData;
    const std::string before = purse.GetData();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!purse.SetData(text)) {
        if (purse.GetData() != before) std::abort();
        return 0;
    }
    if (purse.getGold() < 0 || purse.getCash() < 0 || purse.getStrengthenGrade() < 0) std::abort();
    std::string saved;
    ServerMgr::WaitForSaves();  // the save point is written off the frame
    DezovurUtil::ReadFile("GameData", [&](BinaryReader& r) { saved = DezovurUtil::ReadJsonText(r); });
    if (saved != purse.GetData()) std::abort();
    return 0;
}
