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

std::mutex& slotMutex()
{
    static std::mutex mutex;
    return mutex;
}

FramePacing::Slot& pacingSlot()
{
    static FramePacing::Slot slot;
    return slot;
}

void tellSlot()
{
    std::lock_guard lock(slotMutex());
    if (pacingSlot())
        pacingSlot()(FramePacing::HasVSyncDelayFunction());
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
    tellSlot();
}

void FramePacing::SetVSyncDelaySlot(Slot slot)
{
    {
        std::lock_guard lock(slotMutex());
        pacingSlot() = std::move(slot);
    }
    tellSlot();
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
