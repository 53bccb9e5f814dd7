#pragma once

#include <cstdint>
#include <functional>

namespace F2::media::players {

// The swap chain's single frame-pacing function: after each displayed frame the frame loop asks
// VSyncDelay() and sleeps that many microseconds when positive. Setting, removing and calling all
// happen under one lock, because players install it from worker threads while the frame thread
// may be calling it, and a player being destroyed must not be called afterwards.
class FramePacing {
public:
    using DelayFunction = std::function<std::int64_t()>;

    // Replaces the function; an empty one removes it.
    static void SetVSyncDelayFunction(DelayFunction function);
    static bool HasVSyncDelayFunction();
    // 0 when no function is set.
    static std::int64_t VSyncDelay();

    // Where the pacing takes effect: the swap chain's vsync-delay slot. Told, after every change,
    // whether a function is installed now; calls are serialised, so the last one tells the state.
    using Slot = std::function<void(bool installed)>;
    static void SetVSyncDelaySlot(Slot slot);
};

} // namespace F2::media::players
