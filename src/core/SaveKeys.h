// SaveKeys: the seven save files, each named once: its registry key and its file name. Save calls
// take these constants, so a misspelt key does not compile.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace anvil {

class InfoManagement;

struct SaveKey {
    const char* key;   // registry key, also the management's own file name ("gameData")
    const char* file;  // save file "<file>.bytes" and its backup "<file>_1.bytes"
};

namespace save {
inline constexpr SaveKey gameData{"gameData", "GameData"};
inline constexpr SaveKey invenData{"invenData", "InvenData"};
inline constexpr SaveKey eventData{"eventData", "EventData"};
inline constexpr SaveKey castleData{"castleData", "CastleData"};
inline constexpr SaveKey misstionData{"misstionData", "MisstionData"};
inline constexpr SaveKey rankData{"rankData", "RankData"};
inline constexpr SaveKey workData{"workData", "WorkData"};
// Registry order, which is also the load order.
inline constexpr std::array<SaveKey, 7> kAll{gameData,     invenData, eventData, castleData,
                                             misstionData, rankData,  workData};
}  // namespace save

// Which management each save file carries. The state container binds its managements; the file
// servers find them here at each use.
class SaveSlots {
public:
    static void Bind(const SaveKey& key, InfoManagement* management);
    static void Unbind(const SaveKey& key, const InfoManagement* management);
    // The bound management, or nothing.
    static InfoManagement* Find(std::string_view key);
};

}  // namespace anvil
