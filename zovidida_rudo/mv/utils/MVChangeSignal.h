#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace F2 {

// A parameterless notification whose callbacks are held weakly: a callback lives as long as
// the connection that connect() returns. invoke() calls the live callbacks on the calling
// thread outside the lock, so a callback may connect, drop its own connection or invoke
// again without deadlock.
class MVChangeSignal {
public:
    using Callback = std::function<void()>;
    using Connection = std::shared_ptr<Callback>;

    [[nodiscard]] Connection connect(Callback callback)
    {
        auto connection = std::make_shared<Callback>(std::move(callback));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_slots.push_back(connection);
        return connection;
    }

    void invoke()
    {
        std::vector<Connection> live;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::erase_if(m_slots, [](const std::weak_ptr<Callback>& slot) { return slot.expired(); });
            for (const auto& slot : m_slots)
                if (auto callback = slot.lock())
                    live.push_back(std::move(callback));
        }
        for (const auto& callback : live)
            if (*callback)
                (*callback)();
    }

private:
    std::mutex m_mutex;
    std::vector<std::weak_ptr<Callback>> m_slots;
};

} // namespace F2
