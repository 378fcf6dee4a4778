// Tables: where every floor above the table framework reads the loaded tables, one of each type.
// A table nobody has provided yet loads from its resource "Table/<kClassName>" on first use; the
// game's table manager provides all of them at once when it loads. A table replaced here stays
// alive, so a record someone kept stays readable.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace anvil {

class Tables {
public:
    template <class T>
    static const T& Get() {
        Slot<T>& slot = SlotOf<T>();
        std::lock_guard<std::recursive_mutex> lock(Lock());
        if (!slot.current) {
            auto loaded = std::make_shared<const T>(std::string("Table/") + T::kClassName);
            slot.current = loaded.get();
            // Kept until the process state is torn down (as tests do between cases).
            Keep([&slot, loaded] {
                if (slot.current == loaded.get()) slot.current = nullptr;
            });
        }
        return *slot.current;
    }

    // Readers of T see `table` from now on; the caller keeps it alive until Release.
    template <class T>
    static void Provide(const T* table) {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        SlotOf<T>().current = table;
    }
    // Forgets `table` if it is the one provided (its owner is going away).
    template <class T>
    static void Release(const T* table) {
        std::lock_guard<std::recursive_mutex> lock(Lock());
        if (SlotOf<T>().current == table) SlotOf<T>().current = nullptr;
    }

private:
    template <class T>
    struct Slot {
        const T* current = nullptr;
    };
    template <class T>
    static Slot<T>& SlotOf() {
        static Slot<T> slot;
        return slot;
    }
    static std::recursive_mutex& Lock();
    // Holds a table loaded here until the process-wide objects are torn down.
    static void Keep(std::function<void()> forget);
};

}  // namespace anvil
