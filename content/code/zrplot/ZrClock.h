#pragma once

#include <chrono>
#include <cstdint>
#include <limits>

namespace zrplot {

// The clock of server and chart times: signed 64-bit nanoseconds since 1970-01-01 UTC.
struct ZrClock {
    using rep = std::int64_t;
    using period = std::nano;
    using duration = std::chrono::duration<rep, period>;
    using time_point = std::chrono::time_point<ZrClock, duration>;
    static constexpr bool is_steady = false;

    // The system's wall clock in this clock's units.
    static time_point now() noexcept;

    // Whole seconds as a time point; server values beyond about ±292 years saturate at the
    // ends of the range rather than wrapping.
    static constexpr time_point fromSeconds(std::int64_t seconds) noexcept
    {
        constexpr std::int64_t limit = std::numeric_limits<rep>::max() / 1'000'000'000;
        if (seconds > limit)
            return time_point(duration(std::numeric_limits<rep>::max()));
        if (seconds < -limit)
            return time_point(duration(std::numeric_limits<rep>::min()));
        return time_point(duration(seconds * 1'000'000'000));
    }

    // Whole seconds of a time point, truncated toward zero.
    static constexpr std::int64_t toSeconds(time_point point) noexcept
    {
        return point.time_since_epoch().count() / 1'000'000'000;
    }
};

} // namespace zrplot
