// Fuzzes the castles' save reader: any text as the JSON object of a "castleData" file, read the
// way a load reads it, with the clock at now. Whatever it holds (wild counts, stamps far off,
// banks near the 64-bit limits), the store never holds a negative amount or more than its
// capacity, an unreadable object leaves no trace, and a copy that reads writes back to the same.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/DezovurUtil.h"
#include "castles/CastleManagement.h"
#include "castles/CastleTable.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "tables/Tables.h"

using namespace anvil;

namespace {

// A runtime for the tables and the clock; nothing is saved.
platform::Runtime& Game() {
    static std::unique_ptr<platform::Runtime> rt = [] {
        platform::RuntimeOptions o;
        o.dataDir =
            std::filesystem::temp_directory_path() / ("anvil-castledata-fuzz-" + std::to_string(::getpid()));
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

std::string FileOf(const std::string& json) {
    return DezovurUtil::Encode([&](BinaryWriter& w) { w.WriteString(json); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Game();
    const std::string json(reinterpret_cast<const char*>(data), size);
    CastleManagement castles;
    castles.Init();
    const std::string before = castles.GetData();
    try {
        DezovurUtil::Decode(FileOf(json), [&](BinaryReader& r) { castles.ReadDataDelegate(r); });
    } catch (const std::exception&) {
        if (castles.GetData() != before) std::abort();
        return 0;
    }
    if (castles.getDataList().size() < Tables::Get<CastleTable>().getRecordList().size()) std::abort();
    for (const CastleData& c : castles.getDataList())
        if (c.GetGold() < 0 || c.GetGold_time() < 0 || c.GetRealGold() < 0) std::abort();
    const int64_t capacity = castles.GetCastleHaveGold_max();
    const int64_t held = castles.GetGiveGold();
    if (held < 0 || (capacity >= 0 && held > capacity) || castles.GetTotalGainSecGold() < 0) std::abort();
    const std::string text = castles.GetData();
    CastleManagement again;
    DezovurUtil::Decode(FileOf(text), [&](BinaryReader& r) { again.ReadDataDelegate(r); });
    if (again.GetData() != text) std::abort();
    return 0;
}
