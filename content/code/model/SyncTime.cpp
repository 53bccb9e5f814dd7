#include "model/SyncTime.h"

#include <atomic>

namespace F2 {

namespace {
std::atomic<std::int64_t> g_offset{0};
std::atomic<bool> g_synchronized{false};
} // namespace

zrplot::ZrClock::time_point SyncTime::getSystemTime()
{
    return zrplot::ZrClock::now();
}

zrplot::ZrClock::time_point SyncTime::getServerTime()
{
    return zrplot::ZrClock::now() + zrplot::ZrClock::duration(g_offset.load(std::memory_order_relaxed));
}

void SyncTime::setServerOffset(std::chrono::nanoseconds offset)
{
    g_offset.store(offset.count(), std::memory_order_relaxed);
    g_synchronized.store(true, std::memory_order_release);
}

std::chrono::nanoseconds SyncTime::getServerOffset()
{
    return std::chrono::nanoseconds(g_offset.load(std::memory_order_relaxed));
}

bool SyncTime::isTimeSynchronized()
{
    return g_synchronized.load(std::memory_order_acquire);
}

void SyncTime::reset()
{
    g_offset.store(0, std::memory_order_relaxed);
    g_synchronized.store(false, std::memory_order_release);
}

} // namespace F2
