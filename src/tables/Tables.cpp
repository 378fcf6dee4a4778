// The tables loaded on first use live as long as the other process-wide objects.
#include "tables/Tables.h"

#include "base/XcSingleton.h"

namespace anvil {

std::recursive_mutex& Tables::Lock() {
    static std::recursive_mutex m;
    return m;
}

void Tables::Keep(std::function<void()> forget) { SingletonRegistry::Add(std::move(forget)); }

}  // namespace anvil
