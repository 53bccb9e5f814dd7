#include "f2/media/TimeSync.h"

#include <mutex>

namespace F2::media {

std::chrono::microseconds TimeBasedTimeSyncProvider::elapsed() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_start);
}

void TimeBasedTimeSyncProvider::start()
{
    if (m_running)
        return;
    m_start = std::chrono::steady_clock::now();
    m_running = true;
}

void TimeBasedTimeSyncProvider::resume() { start(); }

void TimeBasedTimeSyncProvider::suspend()
{
    if (!m_running)
        return;
    m_running = false;
    m_accumulated += elapsed();
}

void TimeBasedTimeSyncProvider::stop()
{
    m_accumulated = std::chrono::microseconds{0};
    m_start = std::chrono::steady_clock::now();
    m_running = false;
}

void TimeBasedTimeSyncProvider::reset()
{
    m_accumulated = std::chrono::microseconds{0};
    m_start = std::chrono::steady_clock::now();
}

std::chrono::microseconds TimeBasedTimeSyncProvider::getProcessedTime() const
{
    return m_running ? m_accumulated + elapsed() : m_accumulated;
}

void SoundSyncedTimeSyncProvider::start() { m_sink->start(); }
void SoundSyncedTimeSyncProvider::suspend() { m_sink->suspend(); }
void SoundSyncedTimeSyncProvider::resume() { m_sink->resume(); }
void SoundSyncedTimeSyncProvider::stop() { m_sink->stop(); }
void SoundSyncedTimeSyncProvider::reset() { m_sink->reset(); }

std::chrono::microseconds SoundSyncedTimeSyncProvider::getProcessedTime() const
{
    return std::chrono::microseconds{m_sink->getProcessedTime()};
}

namespace {
std::mutex& creatorMutex()
{
    static std::mutex mutex;
    return mutex;
}
SoundSyncFactory::SinkCreator& creator()
{
    static SoundSyncFactory::SinkCreator instance;
    return instance;
}
} // namespace

std::unique_ptr<ISoundSink> SoundSyncFactory::CreateSoundSink(unsigned channels, unsigned sampleRate)
{
    SinkCreator create;
    {
        std::lock_guard lock(creatorMutex());
        create = creator();
    }
    if (!create)
        return nullptr;
    return create(channels, sampleRate, 16);
}

void SoundSyncFactory::SetSinkCreator(SinkCreator newCreator)
{
    std::lock_guard lock(creatorMutex());
    creator() = std::move(newCreator);
}

} // namespace F2::media
