#pragma once

#include <chrono>
#include <cstdint>

namespace F2::media {

// Lets one message through per interval so that a fault repeated for every sample cannot flood
// the log; counts what it held back.
class LogRateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    explicit LogRateLimiter(Clock::duration interval = std::chrono::seconds(1)) : m_interval(interval) {}

    // True when the caller should log now.
    bool allow(Clock::time_point now = Clock::now());
    std::uint64_t suppressed() const { return m_suppressed; }

private:
    Clock::duration m_interval;
    Clock::time_point m_last{};
    bool m_any = false;
    std::uint64_t m_suppressed = 0;
};

} // namespace F2::media
