// Event: a list of listeners invoked in the order they were added (button clicks, tween ends).
#pragma once

#include <functional>
#include <vector>

namespace platform {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    void AddListener(Listener l) { m_listeners.push_back(std::move(l)); }
    void RemoveAllListeners() { m_listeners.clear(); }
    size_t listenerCount() const { return m_listeners.size(); }
    // Listeners added while invoking run from the next invoke on.
    void Invoke(Args... args) const {
        auto copy = m_listeners;
        for (auto& l : copy) l(args...);
    }

private:
    std::vector<Listener> m_listeners;
};

}  // namespace platform
