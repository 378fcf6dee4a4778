// Which management carries each save file.
#include "core/SaveKeys.h"

#include <map>
#include <string>

namespace anvil {

namespace {
// Holds the process-wide table from save key to bound management, as a function static so that it
// exists before its first use.
std::map<std::string, InfoManagement*, std::less<>>& Bound() {
    static std::map<std::string, InfoManagement*, std::less<>> bound;
    return bound;
}
}  // namespace

void SaveSlots::Bind(const SaveKey& key, InfoManagement* management) { Bound()[key.key] = management; }

void SaveSlots::Unbind(const SaveKey& key, const InfoManagement* management) {
    auto it = Bound().find(std::string_view(key.key));
    // Removes the entry only if it is still this management's, so a late Unbind cannot drop a
    // newer binding of the same key.
    if (it != Bound().end() && it->second == management) Bound().erase(it);
}

InfoManagement* SaveSlots::Find(std::string_view key) {
    auto it = Bound().find(key);
    return it == Bound().end() ? nullptr : it->second;
}

}  // namespace anvil
