#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace F2 {

// A connection keeps its callback alive; the signal only holds it weakly, so dropping (or
// disconnecting) the connection ends the subscription.
class connection {
public:
    connection() = default;
    explicit connection(std::shared_ptr<void> callback) : m_callback(std::move(callback)) {}

    void disconnect() { m_callback.reset(); }
    bool connected() const { return m_callback != nullptr; }

private:
    std::shared_ptr<void> m_callback;
};

template <typename Signature>
class signal;

// Callbacks held weakly behind the signal's own lock. invoke copies the live callbacks under
// the lock and calls them outside it, on the calling thread, in connection order.
template <typename... Args>
class signal<void(Args...)> {
public:
    using Callback = std::function<void(Args...)>;

    signal() = default;
    signal(const signal&) = delete;
    signal& operator=(const signal&) = delete;

    [[nodiscard]] connection connect(Callback callback)
    {
        auto holder = std::make_shared<Callback>(std::move(callback));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callbacks.push_back(holder);
        return connection(std::move(holder));
    }

    void invoke(Args... args) const
    {
        std::vector<std::shared_ptr<Callback>> live;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            live.reserve(m_callbacks.size());
            // Expired entries are dropped on the way.
            auto kept = m_callbacks.begin();
            for (auto it = m_callbacks.begin(); it != m_callbacks.end(); ++it) {
                if (auto callback = it->lock()) {
                    live.push_back(std::move(callback));
                    if (kept != it)
                        *kept = std::move(*it);
                    ++kept;
                }
            }
            m_callbacks.erase(kept, m_callbacks.end());
        }
        for (const auto& callback : live) {
            if (*callback)
                (*callback)(args...);
        }
    }

    void operator()(Args... args) const { invoke(args...); }

    // Whether any connected callback is still alive.
    bool empty() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::none_of(m_callbacks.begin(), m_callbacks.end(), [](const auto& weak) { return !weak.expired(); });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::vector<std::weak_ptr<Callback>> m_callbacks;
};

// Owns connections keyed by an integer id counted from 1; destroying it (or reset) ends them.
// Any thread may connect and disconnect.
class connection_manager {
public:
    connection_manager() = default;
    connection_manager(const connection_manager&) = delete;
    connection_manager& operator=(const connection_manager&) = delete;

    template <typename Signature, typename Function>
    int connect(signal<Signature>& target, Function&& callback)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int id = m_nextId++;
        m_connections.emplace(id, target.connect(std::forward<Function>(callback)));
        return id;
    }

    template <typename Signature, typename Function>
    static int connect(connection_manager& manager, signal<Signature>& target, Function&& callback)
    {
        return manager.connect(target, std::forward<Function>(callback));
    }

    void disconnect(int id)
    {
        connection removed;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (auto it = m_connections.find(id); it != m_connections.end()) {
            removed = std::move(it->second);
            m_connections.erase(it);
        }
    }

    void reset()
    {
        std::map<int, connection> removed;
        std::lock_guard<std::mutex> lock(m_mutex);
        removed.swap(m_connections);
    }

    std::size_t size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_connections.size();
    }

    // Exchanges the connections and id counters of two managers, both locked together.
    void swap(connection_manager& other)
    {
        if (this == &other)
            return;
        std::scoped_lock lock(m_mutex, other.m_mutex);
        m_connections.swap(other.m_connections);
        std::swap(m_nextId, other.m_nextId);
    }

private:
    mutable std::mutex m_mutex;
    std::map<int, connection> m_connections;
    int m_nextId = 1;
};

} // namespace F2
