#pragma once

#include <chrono>
#include <cstdint>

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
};

} // namespace zrplot
