#pragma once

#include <chrono>
#include <cstdint>

#include "model/SyncTime.h"
#include "zrplot/ZrClock.h"

namespace F2 {

// The time of one server request on the server clock: from a start time point to the moment
// the record is made, in whole milliseconds (each end truncated before the subtraction).
class RequestDuration {
public:
    explicit RequestDuration(zrplot::ZrClock::time_point start)
        : m_startMs(toMs(start)), m_endMs(toMs(SyncTime::getServerTime()))
    {
    }

    std::int64_t getStartMs() const { return m_startMs; }
    std::int64_t getEndMs() const { return m_endMs; }
    std::chrono::milliseconds getDurationMs() const { return std::chrono::milliseconds(m_endMs - m_startMs); }

private:
    static std::int64_t toMs(zrplot::ZrClock::time_point point)
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(point.time_since_epoch()).count() / 1'000'000;
    }

    std::int64_t m_startMs;
    std::int64_t m_endMs;
};

} // namespace F2
