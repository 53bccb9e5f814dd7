#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "f2/media/ITimeSyncProvider.h"
#include "f2/media/audio/ISoundSink.h"

namespace F2::media {

// A stopwatch on the steady clock, for media without sound.
class TimeBasedTimeSyncProvider : public ITimeSyncProvider {
public:
    void start() override;
    void suspend() override;
    void resume() override;
    void stop() override;
    void reset() override;
    std::chrono::microseconds getProcessedTime() const override;

private:
    std::chrono::microseconds elapsed() const;

    std::chrono::microseconds m_accumulated{0};
    std::chrono::steady_clock::time_point m_start{};
    bool m_running = false;
};

// The amount of audio the output has played; the sink must outlive the clock.
class SoundSyncedTimeSyncProvider : public ITimeSyncProvider {
public:
    explicit SoundSyncedTimeSyncProvider(ISoundSink* sink) : m_sink(sink) {}
    void start() override;
    void suspend() override;
    void resume() override;
    void stop() override;
    void reset() override;
    std::chrono::microseconds getProcessedTime() const override;

private:
    ISoundSink* m_sink;
};

class SoundSyncFactory {
public:
    // channels, sample rate, bits per sample; null when the output cannot be opened.
    using SinkCreator = std::function<std::unique_ptr<ISoundSink>(unsigned, unsigned, unsigned)>;

    // Asks for signed 16-bit interleaved output; null when there is none.
    static std::unique_ptr<ISoundSink> CreateSoundSink(unsigned channels, unsigned sampleRate);

    // The application core installs its sound output here at start-up.
    static void SetSinkCreator(SinkCreator creator);
};

} // namespace F2::media
