// Fuzzes the save-file reader: any bytes as a whole save file, read into the purse the way a load
// does. A copy that reads must write back to a file that reads to the same state.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/DezovurUtil.h"
#include "core/GameDataManagement.h"
#include "platform/Log.h"

using namespace anvil;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        platform::Log::Init();
        platform::Log::SetConsoleLevel(platform::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    GameDataManagement purse;
    const std::string before = purse.GetData();
    try {
        DezovurUtil::Decode(bytes, [&](BinaryReader& r) { purse.ReadDataDelegate(r); });
    } catch (const std::exception&) {
        // The documented catch point of a load: an unreadable copy must leave no trace.
        if (purse.GetData() != before) std::abort();
        return 0;
    }
    if (purse.getGold() < 0 || purse.getCash() < 0 || purse.getStrengthenGrade() < 0) std::abort();
    const std::string text = purse.GetData();
    const std::string file = DezovurUtil::Encode([&](BinaryWriter& w) { purse.WriteDataDelegate(w); });
    GameDataManagement again;
    DezovurUtil::Decode(file, [&](BinaryReader& r) { again.ReadDataDelegate(r); });
    if (again.GetData() != text) std::abort();
    return 0;
}
