#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "f2-platforms/linux/services/SdlAudioQueue.h"
#include "f2/media/audio/ISoundSink.h"

namespace F2 {

// Plays interleaved signed integer PCM that a producer writes into three periods of about
// half a second each, through an SDL audio queue of three buffers. Playback starts only
// once three periods are full, and after an underrun waits for three full periods again.
//
// Threads: the producer calls writeData from its own thread and the queue's device thread
// reports played buffers; both take the sink's mutex. The remaining operations belong to
// the owner's thread.
class LinuxSoundSink : public ISoundSink {
public:
    enum Status : int { Stopped = 0, Waiting = 1, Paused = 2, Playing = 3 };
    static constexpr unsigned kPeriods = 3;

    LinuxSoundSink(unsigned channels, unsigned sampleRate, unsigned bitsPerSample);
    ~LinuxSoundSink() override;

    // The sink the platform core hands out, or null when the output could not be opened.
    static std::unique_ptr<ISoundSink> create(unsigned channels, unsigned sampleRate, unsigned bitsPerSample);
    // Half a second of sound, at least 16384 and at most 327680 bytes.
    static std::uint32_t periodSizeFor(unsigned channels, unsigned sampleRate, unsigned bitsPerSample);

    bool isAvailable() const;

    int getStatus() const override { return m_status.load(std::memory_order_acquire); }
    std::int64_t getProcessedTime() const override;
    void start() override;
    void suspend() override;
    void resume() override;
    void stop() override;
    void reset() override;
    std::uint64_t getPeriodSize() const override { return m_periodSize; }
    std::uint64_t getBufferSize() const { return kPeriods * static_cast<std::uint64_t>(m_periodSize); }
    std::uint64_t getAvailableSize() const override;
    std::uint64_t getQueuedBuffersCount() const;
    std::uint64_t writeData(const std::uint8_t* data, std::uint64_t size) override;
    void setVolume(float volume) override;
    float getVolume() const override;

private:
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};

    void onBufferPlayed(unsigned buffer);
    // Hands the next written period to the buffer; the caller holds m_mutex.
    void enqueueNextLocked(unsigned buffer);
    void clearCountersLocked();

    std::uint32_t m_periodSize = 0;
    unsigned m_sampleRate = 0;
    std::array<std::vector<std::uint8_t>, kPeriods> m_periods;
    std::array<std::uint64_t, kPeriods> m_periodFilled{};
    // True while the queue holds the buffer; priming only uses buffers the queue has returned.
    std::array<bool, kPeriods> m_bufferBusy{};
    std::uint64_t m_writeCounter = kNone;
    std::uint64_t m_enqueueCounter = kNone;
    mutable std::mutex m_mutex;
    std::atomic<int> m_status{Stopped};
    std::unique_ptr<SdlAudioQueue> m_queue;
};

} // namespace F2
