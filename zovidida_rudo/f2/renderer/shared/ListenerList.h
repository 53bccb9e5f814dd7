#pragma once

#include <algorithm>
#include <vector>

namespace F2::renderer::shared {

// The listeners of one device or resource. Each is held once; removal moves the last entry
// into the gap, so the order after a removal is not the registration order.
template <typename Listener>
class ListenerList {
public:
    void add(Listener* listener)
    {
        if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
            m_listeners.push_back(listener);
    }

    void remove(Listener* listener)
    {
        auto found = std::find(m_listeners.begin(), m_listeners.end(), listener);
        if (found == m_listeners.end())
            return;
        *found = m_listeners.back();
        m_listeners.pop_back();
    }

    bool contains(Listener* listener) const
    {
        return std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
    }

    // Calls notify for every listener registered when the walk starts and still registered
    // when its turn comes: a listener may remove itself or another one (and die) from inside
    // a notification without the walk touching it afterwards.
    template <typename Notify>
    void notify(Notify&& notifyOne)
    {
        const std::vector<Listener*> snapshot = m_listeners;
        for (Listener* listener : snapshot) {
            if (contains(listener))
                notifyOne(listener);
        }
    }

    std::size_t size() const { return m_listeners.size(); }
    bool empty() const { return m_listeners.empty(); }

private:
    std::vector<Listener*> m_listeners;
};

} // namespace F2::renderer::shared
