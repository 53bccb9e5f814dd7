#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace F2 {

// Work run on the frame thread before drawing, after a delay counted in frame time.
//
// Threads: frame thread only (callers add from bus handlers, timers and element code).
class MVCallbackQueue {
public:
    struct DeferredCallback {
        std::function<void()> function;
        std::int64_t delayNs = 0;
    };

    // Entries added while process runs wait for the next process.
    void add(DeferredCallback callback);
    // Counts every entry down by delta and runs those that come due, each once. Entries due
    // in the same call do not keep the order they were added in.
    void process(std::chrono::nanoseconds delta);

    std::size_t size() const { return m_entries.size() + m_pending.size(); }

private:
    std::vector<DeferredCallback> m_entries;
    std::vector<DeferredCallback> m_pending;
    bool m_processing = false;
};

// A handler the core calls at every drawn frame's start.
class FrameCallback {
public:
    virtual ~FrameCallback() = default;
    virtual void operator()() = 0;
};

} // namespace F2
