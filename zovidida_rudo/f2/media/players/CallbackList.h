#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace F2::media::players {

// An ordered list of callbacks keyed by int. Changes made while the callbacks run apply to a copy
// that replaces the list when the call ends.
template <typename... Args>
class CallbackList {
public:
    using Callback = std::function<void(Args...)>;

    void add(int key, Callback callback)
    {
        auto& list = target();
        if (!callback) {
            eraseFrom(list, key);
            return;
        }
        for (auto& [k, f] : list) {
            if (k == key) {
                f = std::move(callback);
                return;
            }
        }
        list.emplace_back(key, std::move(callback));
    }

    void remove(int key) { eraseFrom(target(), key); }

    void operator()(Args... args)
    {
        ++m_depth;
        const auto snapshot = m_list;
        for (const auto& entry : snapshot)
            entry.second(args...);
        if (--m_depth == 0 && m_changed) {
            m_list = std::move(m_pending);
            m_pending.clear();
            m_changed = false;
        }
    }

private:
    using List = std::vector<std::pair<int, Callback>>;

    List& target()
    {
        if (m_depth == 0)
            return m_list;
        if (!m_changed) {
            m_pending = m_list;
            m_changed = true;
        }
        return m_pending;
    }

    static void eraseFrom(List& list, int key)
    {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->first == key) {
                list.erase(it);
                return;
            }
        }
    }

    List m_list;
    List m_pending;
    int m_depth = 0;
    bool m_changed = false;
};

} // namespace F2::media::players
