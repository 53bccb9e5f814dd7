#pragma once

#include <chrono>
#include <cstdint>

#include "zrplot/ZrClock.h"

namespace F2 {

// The server's clock as the client estimates it: the system clock plus an offset learned
// from the server. Threads: any.
class SyncTime {
public:
    static zrplot::ZrClock::time_point getServerTime();
    static zrplot::ZrClock::time_point getSystemTime();
    // Marks the clock synchronised with server time = system time + offset.
    static void setServerOffset(std::chrono::nanoseconds offset);
    static std::chrono::nanoseconds getServerOffset();
    static bool isTimeSynchronized();
    // Back to the unsynchronised state (tests, sign-out).
    static void reset();
};

} // namespace F2
