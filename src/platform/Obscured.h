// Obscured<T>: an integer kept scrambled in memory, so a memory scanner looking for the number
// the screen shows does not find it. It reads and writes as a plain T.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <type_traits>

namespace platform {

template <class T>
requires std::is_integral_v<T>
class Obscured {
public:
    Obscured(T value = 0) : m_key(NextKey()) { Set(value); }
    Obscured(const Obscured& other) : m_key(NextKey()) { Set(other.Get()); }
    Obscured& operator=(const Obscured& other) {
        Set(other.Get());
        return *this;
    }
    Obscured& operator=(T value) {
        Set(value);
        return *this;
    }
    operator T() const { return Get(); }
    T Get() const { return static_cast<T>(m_stored ^ m_key); }

private:
    using U = std::make_unsigned_t<T>;
    U m_key;
    U m_stored = 0;

    void Set(T value) { m_stored = static_cast<U>(static_cast<U>(value) ^ m_key); }
    // A different key for each number, not the same twice in a run.
    static U NextKey() {
        static std::atomic<uint64_t> counter{
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
        uint64_t z = counter.fetch_add(0x9E3779B97F4A7C15ull) + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<U>(z ^ (z >> 31));
    }
};

}  // namespace platform
