#include "f2-platforms/linux/services/LinuxSoundSink.h"

#include <algorithm>
#include <cstring>

#include "mv/utils/log/Logger.h"

namespace F2 {

std::uint32_t LinuxSoundSink::periodSizeFor(unsigned channels, unsigned sampleRate, unsigned bitsPerSample)
{
    // 32-bit arithmetic on purpose: the sizes stored by existing callers were computed so.
    const std::uint32_t raw = (channels * sampleRate * bitsPerSample) / 16u;
    return std::clamp<std::uint32_t>(raw, 0x4000, 0x50000);
}

LinuxSoundSink::LinuxSoundSink(unsigned channels, unsigned sampleRate, unsigned bitsPerSample)
    : m_periodSize(periodSizeFor(channels, sampleRate, bitsPerSample)), m_sampleRate(sampleRate)
{
    for (auto& period : m_periods)
        period.assign(m_periodSize, 0);
    m_queue = std::make_unique<SdlAudioQueue>(channels, sampleRate, bitsPerSample, m_periodSize, kPeriods,
                                              [this](unsigned buffer) { onBufferPlayed(buffer); });
    if (!m_queue->isValid()) {
        F2::GetLogger()->error("Audio output could not be opened: {}", m_queue->lastError());
        m_queue.reset();
    }
}

LinuxSoundSink::~LinuxSoundSink()
{
    // Closing the device waits for its thread, so no callback reaches a half-destroyed sink.
    m_queue.reset();
}

std::unique_ptr<ISoundSink> LinuxSoundSink::create(unsigned channels, unsigned sampleRate, unsigned bitsPerSample)
{
    auto sink = std::make_unique<LinuxSoundSink>(channels, sampleRate, bitsPerSample);
    if (!sink->isAvailable())
        return nullptr;
    return sink;
}

bool LinuxSoundSink::isAvailable() const
{
    return m_queue != nullptr;
}

std::int64_t LinuxSoundSink::getProcessedTime() const
{
    if (!m_queue || m_sampleRate == 0)
        return 0;
    return static_cast<std::int64_t>(m_queue->sampleTime() * 1000000ull / m_sampleRate);
}

void LinuxSoundSink::start()
{
    if (!m_queue || getStatus() != Stopped)
        return;
    if (!m_queue->start()) {
        F2::GetLogger()->error("Audio output start failed: {}", m_queue->lastError());
        return;
    }
    m_status.store(Waiting, std::memory_order_release);
}

void LinuxSoundSink::suspend()
{
    const int status = getStatus();
    if (!m_queue || (status != Waiting && status != Playing))
        return;
    if (!m_queue->pause()) {
        F2::GetLogger()->error("Audio output pause failed: {}", m_queue->lastError());
        return;
    }
    m_status.store(Paused, std::memory_order_release);
}

void LinuxSoundSink::resume()
{
    if (!m_queue || getStatus() != Paused)
        return;
    if (!m_queue->start()) {
        F2::GetLogger()->error("Audio output start failed: {}", m_queue->lastError());
        return;
    }
    std::lock_guard lock(m_mutex);
    m_status.store(m_writeCounter == m_enqueueCounter ? Waiting : Playing, std::memory_order_release);
}

void LinuxSoundSink::clearCountersLocked()
{
    m_writeCounter = kNone;
    m_enqueueCounter = kNone;
}

void LinuxSoundSink::stop()
{
    if (!m_queue || getStatus() == Stopped)
        return;
    {
        std::lock_guard lock(m_mutex);
        clearCountersLocked();
    }
    // Not under m_mutex: stopping waits for the device thread, which may be waiting for it.
    if (!m_queue->stop()) {
        F2::GetLogger()->error("Audio output stop failed: {}", m_queue->lastError());
        return;
    }
    std::lock_guard lock(m_mutex);
    m_bufferBusy.fill(false);
    m_status.store(Stopped, std::memory_order_release);
}

void LinuxSoundSink::reset()
{
    if (!m_queue || getStatus() == Stopped)
        return;
    std::lock_guard lock(m_mutex);
    clearCountersLocked();
    if (!m_queue->reset()) {
        F2::GetLogger()->error("Audio output reset failed: {}", m_queue->lastError());
        return;
    }
    m_bufferBusy.fill(false);
    m_status.store(Waiting, std::memory_order_release);
}

std::uint64_t LinuxSoundSink::getAvailableSize() const
{
    std::lock_guard lock(m_mutex);
    return (m_enqueueCounter - m_writeCounter + kPeriods) * m_periodSize;
}

std::uint64_t LinuxSoundSink::getQueuedBuffersCount() const
{
    std::lock_guard lock(m_mutex);
    return m_writeCounter - m_enqueueCounter;
}

std::uint64_t LinuxSoundSink::writeData(const std::uint8_t* data, std::uint64_t size)
{
    if (!m_queue)
        return 0;
    std::lock_guard lock(m_mutex);
    std::uint64_t left = size;
    std::uint64_t room = (m_enqueueCounter - m_writeCounter + kPeriods) * m_periodSize;
    // Each step takes a whole period, so a short period only ever comes last.
    while (left > 0 && room > 0) {
        ++m_writeCounter;
        const auto slot = static_cast<std::size_t>(m_writeCounter % kPeriods);
        const std::uint64_t n = std::min<std::uint64_t>(m_periodSize, left);
        m_periodFilled[slot] = n;
        std::memcpy(m_periods[slot].data(), data + (size - left), static_cast<std::size_t>(n));
        left -= n;
        room -= std::min<std::uint64_t>(room, m_periodSize);
    }

    if (getStatus() == Waiting && m_writeCounter - m_enqueueCounter == kPeriods) {
        bool handed = false;
        for (unsigned buffer = 0; buffer < kPeriods && m_enqueueCounter != m_writeCounter; ++buffer) {
            if (m_bufferBusy[buffer])
                continue;
            enqueueNextLocked(buffer);
            handed = true;
        }
        if (handed)
            m_status.store(Playing, std::memory_order_release);
    }
    return size - left;
}

void LinuxSoundSink::enqueueNextLocked(unsigned buffer)
{
    ++m_enqueueCounter;
    const auto slot = static_cast<std::size_t>(m_enqueueCounter % kPeriods);
    if (!m_queue->enqueue(buffer, m_periods[slot].data(), static_cast<std::size_t>(m_periodFilled[slot]))) {
        F2::GetLogger()->error("Audio buffer enqueue failed: {}", m_queue->lastError());
        return;
    }
    m_bufferBusy[buffer] = true;
}

void LinuxSoundSink::onBufferPlayed(unsigned buffer)
{
    std::lock_guard lock(m_mutex);
    if (buffer < kPeriods)
        m_bufferBusy[buffer] = false;
    if (m_writeCounter == m_enqueueCounter) {
        // A buffer reported just after stop must not turn a stopped sink into a waiting one.
        if (getStatus() != Stopped) {
            m_status.store(Waiting, std::memory_order_release);
            F2::GetLogger()->trace("AudioQueue underrun");
        }
        return;
    }
    enqueueNextLocked(buffer);
}

void LinuxSoundSink::setVolume(float volume)
{
    if (m_queue)
        m_queue->setVolume(volume);
}

float LinuxSoundSink::getVolume() const
{
    return m_queue ? m_queue->volume() : 0.0f;
}

} // namespace F2
