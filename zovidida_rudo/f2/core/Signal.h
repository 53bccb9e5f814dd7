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
    // The callback's owning pointer (what the signal watches weakly).
    const std::shared_ptr<void>& handle() const { return m_callback; }

private:
    std::shared_ptr<void> m_callback;
};

template <typename Signature>
class signal;

// Callbacks held weakly behind the signal's own lock. invoke copies the callback list under
// the lock and calls them outside it, on the calling thread, in connection order. Each entry
// is locked only right before its call, so a callback disconnected by an earlier one during
// the same invocation is not called, and the one running stays alive until it returns even
// when it disconnects itself. The signal owns nothing of its callbacks, so destroying it
// leaves their connections free to be dropped later without touching it.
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

    // Connects a callback whose lifetime the caller manages through the returned pointer.
    [[nodiscard]] std::shared_ptr<Callback> connectShared(Callback callback)
    {
        auto holder = std::make_shared<Callback>(std::move(callback));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callbacks.push_back(holder);
        return holder;
    }

    // Ends a connection made on this signal; its callback is not called again.
    void disconnect(connection& c)
    {
        const void* target = c.handle().get();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::erase_if(m_callbacks, [&](const auto& weak) {
                auto locked = weak.lock();
                return !locked || locked.get() == target;
            });
        }
        c.disconnect();
    }

    void invoke(Args... args) const
    {
        std::vector<std::weak_ptr<Callback>> pending;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Expired entries are dropped on the way.
            std::erase_if(m_callbacks, [](const auto& weak) { return weak.expired(); });
            pending = m_callbacks;
        }
        for (const auto& weak : pending) {
            if (auto callback = weak.lock(); callback && *callback)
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

    // Keeps an existing connection under a new id.
    int add(connection c)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int id = m_nextId++;
        m_connections.emplace(id, std::move(c));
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
