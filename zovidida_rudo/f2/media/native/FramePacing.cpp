#include "f2/media/native/FramePacing.h"

#include <mutex>
#include <utility>

namespace F2::media::players {
namespace {

std::mutex& pacingMutex()
{
    static std::mutex mutex;
    return mutex;
}

FramePacing::DelayFunction& pacingFunction()
{
    static FramePacing::DelayFunction function;
    return function;
}

} // namespace

void FramePacing::SetVSyncDelayFunction(DelayFunction function)
{
    DelayFunction previous;
    {
        std::lock_guard lock(pacingMutex());
        previous = std::exchange(pacingFunction(), std::move(function));
    }
    // The old function's captures are released outside the lock.
}

bool FramePacing::HasVSyncDelayFunction()
{
    std::lock_guard lock(pacingMutex());
    return static_cast<bool>(pacingFunction());
}

std::int64_t FramePacing::VSyncDelay()
{
    std::lock_guard lock(pacingMutex());
    return pacingFunction() ? pacingFunction()() : 0;
}

} // namespace F2::media::players
