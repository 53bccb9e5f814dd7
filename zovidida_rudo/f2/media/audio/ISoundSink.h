#pragma once

#include <cstdint>

namespace F2 {

// The audio output the application core hands out: three period buffers in a ring, played on the
// output's own thread. Status: 0 stopped, 1 started and waiting, 2 paused, 3 playing.
class ISoundSink {
public:
    virtual ~ISoundSink() = default;
    virtual int getStatus() const = 0;
    // Microseconds of audio played since the output was last stopped or reset.
    virtual std::int64_t getProcessedTime() const = 0;
    virtual void start() = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void reset() = 0;
    virtual std::uint64_t getPeriodSize() const = 0;
    virtual std::uint64_t getAvailableSize() const = 0;
    virtual std::uint64_t writeData(const std::uint8_t* data, std::uint64_t size) = 0;
    virtual void setVolume(float volume) = 0;
    virtual float getVolume() const = 0;
};

} // namespace F2
