// Registry of plain singletons for test teardown.
#include "base/XcSingleton.h"

#include <vector>

namespace anvil {

namespace {
// Collects teardown callbacks under one mutex. Both statics are built on first use, so Add works
// even during static initialization.
std::mutex& RegistryLock() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& Destroyers() {
    static std::vector<std::function<void()>> d;
    return d;
}
}  // namespace

void SingletonRegistry::Add(std::function<void()> destroy) {
    std::lock_guard lock(RegistryLock());
    Destroyers().push_back(std::move(destroy));
}

void SingletonRegistry::DestroyAll() {
    std::vector<std::function<void()>> all;
    {
        std::lock_guard lock(RegistryLock());
        // Swapping the list out lets the callbacks run unlocked: one that calls Add does not
        // deadlock.
        all.swap(Destroyers());
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it) (*it)();
}

}  // namespace anvil
