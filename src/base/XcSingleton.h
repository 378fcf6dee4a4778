// The three ways the game finds its managers and screens:
//  - XcSingleton<T>: a plain process-wide object made on the first Instance() under a lock;
//  - PersistentMgr<T>: an engine component on its own object kept across scene loads;
//  - MonoSingletonBase<T>: a screen registered by its own creation, absent once destroyed.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace anvil {

// Teardown of the plain singletons, in reverse order of creation. A run of the game never calls
// this (they live until the process ends); tests call it to start each case as a fresh process.
class SingletonRegistry {
public:
    static void Add(std::function<void()> destroy);
    static void DestroyAll();
};

template <class T>
class XcSingleton {
public:
    static T* Instance() {
        T* p = s_instance.load(std::memory_order_acquire);
        if (p) return p;
        std::lock_guard<std::mutex> lock(s_lock);
        p = s_instance.load(std::memory_order_relaxed);
        if (!p) {
            p = new T();
            s_instance.store(p, std::memory_order_release);
            SingletonRegistry::Add([] { delete s_instance.exchange(nullptr); });
        }
        return p;
    }
    static bool Exists() { return s_instance.load(std::memory_order_acquire) != nullptr; }

protected:
    XcSingleton() = default;

private:
    static inline std::atomic<T*> s_instance{nullptr};
    static inline std::mutex s_lock;
};

// T names its object with `static constexpr const char* kObjectName`.
template <class T>
class PersistentMgr : public platform::Component {
public:
    static T* Instance() {
        if (T* p = s_instance.Get()) return p;
        auto& engine = platform::Engine::Current();
        platform::GameObject* obj = engine.CreateObject(T::kObjectName);
        engine.DontDestroyOnLoad(obj);
        T* c = obj->AddComponent<T>();
        s_instance = c;
        return c;
    }
    static bool Exists() { return static_cast<bool>(s_instance); }

private:
    static inline platform::Weak<T> s_instance;
};

template <class T>
class MonoSingletonBase : public platform::Component {
public:
    // The registered screen, or nothing once it has been destroyed: test before use.
    static T* Instance() { return s_instance.Get(); }
    // Subclasses with their own Awake call this first.
    void Awake() override { s_instance = static_cast<T*>(this); }

private:
    static inline platform::Weak<T> s_instance;
};

}  // namespace anvil
