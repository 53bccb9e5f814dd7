#pragma once

#include <deque>
#include <mutex>

namespace F2::renderer::shared {

// One state object per distinct description. States sit in a deque so handed-out pointers stay
// valid as the cache grows; nothing is evicted before the cache dies, and the states are
// destroyed in creation order. Any thread may ask.
template <typename State>
class RenderStateCache {
public:
    RenderStateCache() = default;
    RenderStateCache(const RenderStateCache&) = delete;
    RenderStateCache& operator=(const RenderStateCache&) = delete;

    ~RenderStateCache()
    {
        while (!m_states.empty())
            m_states.pop_front();
    }

    template <typename Description, typename Device>
    State* get(const Description& description, Device* device)
    {
        std::lock_guard lock(m_mutex);
        for (State& state : m_states) {
            if (state.getDescription() == description)
                return &state;
        }
        return &m_states.emplace_back(description, device);
    }

    std::size_t size() const
    {
        std::lock_guard lock(m_mutex);
        return m_states.size();
    }

private:
    std::deque<State> m_states;
    mutable std::mutex m_mutex;
};

} // namespace F2::renderer::shared
