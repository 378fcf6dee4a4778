// Object: anything a weak handle can point at. Weak<T>: a reference that reads absent once its
// object is destroyed, so a screen singleton whose screen is gone is simply not there.
#pragma once

#include <memory>

namespace platform {

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    // False once the engine has destroyed the object (it may still be in memory this frame).
    bool IsAlive() const { return m_life != nullptr; }
    std::weak_ptr<const char> LifeToken() const { return m_life; }

protected:
    // Every weak handle taken before this call reads absent after it.
    void Kill() { m_life.reset(); }

private:
    std::shared_ptr<const char> m_life = std::make_shared<const char>('\0');
};

template <class T>
class Weak {
public:
    Weak() = default;
    Weak(std::nullptr_t) {}
    Weak(T* p) : m_ptr(p) {
        if (p) m_life = p->LifeToken();
    }
    template <class U>
    Weak(const Weak<U>& o) : Weak(static_cast<T*>(o.Get())) {}

    T* Get() const { return (m_ptr && !m_life.expired()) ? m_ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Weak& o) const { return Get() == o.Get(); }
    void Reset() { *this = Weak(); }

private:
    T* m_ptr = nullptr;
    std::weak_ptr<const char> m_life;
};

}  // namespace platform
