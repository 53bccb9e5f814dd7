#include "f2/core/MVCallbackQueue.h"

#include <utility>

namespace F2 {

void MVCallbackQueue::add(DeferredCallback callback)
{
    (m_processing ? m_pending : m_entries).push_back(std::move(callback));
}

void MVCallbackQueue::process(std::chrono::nanoseconds delta)
{
    m_processing = true;
    const std::int64_t step = delta.count();
    std::size_t end = m_entries.size();
    std::size_t position = 0;
    while (position < end) {
        auto& entry = m_entries[position];
        if (entry.delayNs - step > 0) {
            entry.delayNs -= step;
            ++position;
            continue;
        }
        // Run from a moved-out copy: the callback may add entries, which go to pending.
        auto function = std::move(entry.function);
        entry.delayNs -= step;
        --end;
        if (position != end)
            std::swap(m_entries[position], m_entries[end]);
        if (function)
            function();
    }
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(end), m_entries.end());
    if (!m_pending.empty()) {
        for (auto& callback : m_pending)
            m_entries.push_back(std::move(callback));
        m_pending.clear();
    }
    m_processing = false;
}

} // namespace F2
