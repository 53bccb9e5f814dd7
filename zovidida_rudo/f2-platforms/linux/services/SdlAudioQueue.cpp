#include "f2-platforms/linux/services/SdlAudioQueue.h"

#include <algorithm>
#include <cstring>

namespace F2 {

namespace {
// SDL keeps its subsystem count without a lock; sinks are made on media threads.
std::mutex& subsystemMutex()
{
    static std::mutex mutex;
    return mutex;
}

SDL_AudioFormat formatForBits(unsigned bits)
{
    switch (bits) {
    case 8:
        return AUDIO_S8;
    case 16:
        return AUDIO_S16SYS;
    case 32:
        return AUDIO_S32SYS;
    default:
        return 0;
    }
}
} // namespace

SdlAudioQueue::SdlAudioQueue(unsigned channels, unsigned sampleRate, unsigned bitsPerSample, std::size_t bufferSize,
                             unsigned bufferCount, PlayedCallback played)
    : m_sampleRate(sampleRate), m_played(std::move(played))
{
    m_format = formatForBits(bitsPerSample);
    if (m_format == 0 || channels == 0 || channels > 255 || sampleRate == 0 || bufferCount == 0 ||
        bufferCount > kMaxBuffers || bufferSize == 0) {
        m_error = "unsupported stream format";
        return;
    }
    m_frameBytes = static_cast<std::size_t>(channels) * (bitsPerSample / 8);
    m_buffers.assign(bufferCount, std::vector<std::uint8_t>(bufferSize, 0));
    m_filled.assign(bufferCount, 0);
    m_queued.assign(bufferCount, false);

    {
        std::lock_guard lock(subsystemMutex());
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            m_error = SDL_GetError();
            return;
        }
    }
    m_subsystemStarted = true;

    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(sampleRate);
    wanted.format = m_format;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = 1024;
    wanted.callback = &SdlAudioQueue::fillCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts, so the stream keeps the format the producer writes.
    {
        std::lock_guard lock(subsystemMutex());
        m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    }
    if (m_device == 0) {
        m_error = SDL_GetError();
        return;
    }
    m_silence = obtained.silence;
}

SdlAudioQueue::~SdlAudioQueue()
{
    std::lock_guard lock(subsystemMutex());
    if (m_device != 0)
        SDL_CloseAudioDevice(m_device);
    if (m_subsystemStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudioQueue::lastError() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

bool SdlAudioQueue::enqueue(unsigned buffer, const std::uint8_t* data, std::size_t size)
{
    std::lock_guard lock(m_mutex);
    if (m_device == 0 || buffer >= m_buffers.size() || m_queued[buffer] || size > m_buffers[buffer].size()) {
        m_error = "buffer cannot be enqueued";
        return false;
    }
    if (size > 0)
        std::memcpy(m_buffers[buffer].data(), data, size);
    m_filled[buffer] = size;
    m_queued[buffer] = true;
    m_queue.push_back(buffer);
    return true;
}

bool SdlAudioQueue::start()
{
    if (m_device == 0)
        return false;
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

bool SdlAudioQueue::pause()
{
    if (m_device == 0)
        return false;
    SDL_PauseAudioDevice(m_device, 1);
    return true;
}

bool SdlAudioQueue::stop()
{
    if (m_device == 0)
        return false;
    // Returns once the device thread has left the fill callback.
    SDL_PauseAudioDevice(m_device, 1);
    dropQueued();
    return true;
}

bool SdlAudioQueue::reset()
{
    if (m_device == 0)
        return false;
    dropQueued();
    return true;
}

void SdlAudioQueue::dropQueued()
{
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    std::fill(m_queued.begin(), m_queued.end(), false);
    m_headOffset = 0;
    m_frames.store(0, std::memory_order_release);
}

void SdlAudioQueue::setVolume(float volume)
{
    m_volume.store(std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed);
}

void SDLCALL SdlAudioQueue::fillCallback(void* userData, Uint8* stream, int length)
{
    static_cast<SdlAudioQueue*>(userData)->fill(stream, length);
}

void SdlAudioQueue::fill(Uint8* stream, int length)
{
    const auto total = static_cast<std::size_t>(std::max(length, 0));
    std::memset(stream, m_silence, total);
    const float volume = m_volume.load(std::memory_order_relaxed);
    const int mixVolume = static_cast<int>(volume * SDL_MIX_MAXVOLUME + 0.5f);

    std::array<unsigned, kMaxBuffers> played{};
    std::size_t playedCount = 0;
    {
        std::lock_guard lock(m_mutex);
        std::size_t offset = 0;
        std::size_t taken = 0;
        while (offset < total && !m_queue.empty()) {
            const unsigned head = m_queue.front();
            const std::size_t left = m_filled[head] - m_headOffset;
            const std::size_t n = std::min(left, total - offset);
            const std::uint8_t* source = m_buffers[head].data() + m_headOffset;
            if (mixVolume >= SDL_MIX_MAXVOLUME)
                std::memcpy(stream + offset, source, n);
            else if (mixVolume > 0)
                SDL_MixAudioFormat(stream + offset, source, m_format, static_cast<Uint32>(n), mixVolume);
            offset += n;
            taken += n;
            m_headOffset += n;
            if (m_headOffset >= m_filled[head]) {
                m_queue.pop_front();
                m_queued[head] = false;
                m_headOffset = 0;
                played[playedCount++] = head;
            }
        }
        m_frames.fetch_add(taken / m_frameBytes, std::memory_order_acq_rel);
    }
    // Outside the lock: the owner's callback enqueues again.
    for (std::size_t i = 0; i < playedCount; ++i)
        if (m_played)
            m_played(played[i]);
}

} // namespace F2
