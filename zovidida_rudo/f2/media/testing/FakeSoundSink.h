#pragma once

#include <cstdint>

#include "f2/media/audio/ISoundSink.h"

namespace F2::media::testing {

// A sound output whose played time the test sets; records the calls it gets.
class FakeSoundSink : public ISoundSink {
public:
    int getStatus() const override { return status; }
    std::int64_t getProcessedTime() const override { return processedTime; }
    void start() override { ++starts; status = status == 0 ? 1 : status; }
    void suspend() override { ++suspends; status = (status == 1 || status == 3) ? 2 : status; }
    void resume() override { ++resumes; status = status == 2 ? 1 : status; }
    void stop() override { ++stops; status = 0; }
    void reset() override { ++resets; status = status == 0 ? 0 : 1; }
    std::uint64_t getPeriodSize() const override { return 16384; }
    std::uint64_t getAvailableSize() const override { return 3 * 16384; }
    std::uint64_t writeData(const std::uint8_t*, std::uint64_t size) override { return size; }
    void setVolume(float v) override { volume = v; }
    float getVolume() const override { return volume; }

    int status = 0;
    std::int64_t processedTime = 0;
    int starts = 0, suspends = 0, resumes = 0, stops = 0, resets = 0;
    float volume = 1.0f;
};

} // namespace F2::media::testing
