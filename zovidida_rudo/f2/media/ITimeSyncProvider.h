#pragma once

#include <chrono>

namespace F2::media {

// A playback clock: microseconds played since the last stop, pauses excluded.
class ITimeSyncProvider {
public:
    virtual ~ITimeSyncProvider() {}
    virtual void start() = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void reset() = 0;
    virtual std::chrono::microseconds getProcessedTime() const = 0;
};

} // namespace F2::media
