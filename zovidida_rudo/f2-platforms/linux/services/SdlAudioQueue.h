#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace F2 {

// An output queue in the shape of an audio queue, over one SDL audio device: a fixed set of
// buffers that the owner fills and enqueues; the device plays them in order and reports each
// played buffer back, on the device's own thread. While nothing is queued it plays silence.
//
// Threads: enqueue may be called from any thread. The played callback runs on the device
// thread with no lock of this queue held, so it may enqueue again; it must not call stop,
// start or pause (those wait for the device thread).
class SdlAudioQueue {
public:
    static constexpr unsigned kMaxBuffers = 8;
    using PlayedCallback = std::function<void(unsigned buffer)>;

    // bitsPerSample 8, 16 or 32 (signed integer, native order). Check isValid afterwards.
    SdlAudioQueue(unsigned channels, unsigned sampleRate, unsigned bitsPerSample, std::size_t bufferSize,
                  unsigned bufferCount, PlayedCallback played);
    ~SdlAudioQueue();

    SdlAudioQueue(const SdlAudioQueue&) = delete;
    SdlAudioQueue& operator=(const SdlAudioQueue&) = delete;

    bool isValid() const { return m_device != 0; }
    // Why the device could not be opened or the last call failed.
    std::string lastError() const;

    // Copies size bytes into the buffer and queues it behind the others. False when the
    // buffer is unknown, already queued, or smaller than size.
    bool enqueue(unsigned buffer, const std::uint8_t* data, std::size_t size);
    bool start();
    bool pause();
    // Pauses the device, drops every queued buffer without reporting it and zeroes the
    // sample counter.
    bool stop();
    // Drops every queued buffer without reporting it and zeroes the sample counter; a
    // running queue keeps running.
    bool reset();

    // Frames taken from enqueued buffers since the last stop or reset.
    std::uint64_t sampleTime() const { return m_frames.load(std::memory_order_acquire); }
    unsigned sampleRate() const { return m_sampleRate; }

    // 0 (silent) to 1 (as written); values outside are clamped.
    void setVolume(float volume);
    float volume() const { return m_volume.load(std::memory_order_relaxed); }

private:
    static void SDLCALL fillCallback(void* userData, Uint8* stream, int length);
    void fill(Uint8* stream, int length);
    void dropQueued();

    SDL_AudioDeviceID m_device = 0;
    bool m_subsystemStarted = false;
    SDL_AudioFormat m_format = 0;
    Uint8 m_silence = 0;
    unsigned m_sampleRate = 0;
    std::size_t m_frameBytes = 1;
    PlayedCallback m_played;

    mutable std::mutex m_mutex; // guards the buffers, the queue and m_error
    std::vector<std::vector<std::uint8_t>> m_buffers;
    std::vector<std::size_t> m_filled;
    std::vector<bool> m_queued;
    std::deque<unsigned> m_queue;
    std::size_t m_headOffset = 0;
    std::string m_error;

    std::atomic<std::uint64_t> m_frames{0};
    std::atomic<float> m_volume{1.0f};
};

} // namespace F2
