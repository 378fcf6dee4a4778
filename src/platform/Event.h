// Event: a list of listeners invoked in the order they were added (button clicks, tween ends).
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    // What RemoveListener takes back; a listener of an object that dies before the event's owner
    // (a screen listening to a management) removes itself with it.
    using Id = size_t;
    Id AddListener(Listener l) {
        m_listeners.push_back({++m_lastId, std::move(l)});
        return m_lastId;
    }
    void RemoveListener(Id id) {
        std::erase_if(m_listeners, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { m_listeners.clear(); }
    size_t listenerCount() const { return m_listeners.size(); }
    // Listeners added while invoking run from the next invoke on.
    void Invoke(Args... args) const {
        auto copy = m_listeners;
        for (auto& e : copy) e.listener(args...);
    }

private:
    struct Entry {
        Id id;
        Listener listener;
    };
    std::vector<Entry> m_listeners;
    Id m_lastId = 0;
};

}  // namespace platform
