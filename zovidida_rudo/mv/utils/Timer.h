#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace F2 {

// Delayed and periodic work on the frame thread. Timers have no thread of their own: the
// frame loop calls processTimers once per raise mode in every frame, and a started timer
// fires only inside a pass of its own mode, in registration order.
//
// Threads: processTimers and every callback run on the frame thread. Any thread may
// construct and destroy timers, start, stop and restart them, and call singleShot.
class Timer {
public:
    using milliseconds = std::chrono::milliseconds;
    // Returns the current time of a monotonic clock in microseconds.
    using ClockFunction = std::int64_t (*)();

    enum RaiseMode : std::int32_t {
        StartFrame = 0, // start of the frame, before input handling
        BeforeDraw = 1, // after input handling, before the views are drawn
        EndFrame = 2,   // after the frame has been presented
    };

    Timer();
    Timer(std::function<void()> callback, milliseconds interval, bool repeat, RaiseMode mode);
    // Unregisters the timer. When its callback is running on another thread, waits for
    // the callback to return first, so the timer can never fire after its destruction.
    ~Timer();

    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    Timer(Timer&&) = delete;
    Timer& operator=(Timer&&) = delete;

    void setCallback(std::function<void()> callback);
    bool hasCallback() const;
    // Takes effect at the next start or re-arm; a started timer keeps its due time.
    void setInterval(milliseconds interval);
    milliseconds getInterval() const;
    void setRepeat(bool repeat);
    void setRaiseMode(RaiseMode mode);

    // Starting a started timer changes nothing, its due time included.
    void start();
    void stop();
    void restart();
    bool isStarted() const;

    // One pass: fires every started timer of this mode whose time has come, at most once.
    static void processTimers(RaiseMode mode);
    // Runs the callback once on the frame thread, in the first StartFrame pass at or after
    // the delay, then disposes of the timer used for it. The callback must not be empty.
    static void singleShot(milliseconds delay, std::function<void()> callback);
    // Drops every single-shot callback that has not run yet, with its timer (at shutdown, once
    // no frames run any more).
    static void discardPending();

    static void addTimer(Timer* timer);
    static void removeTimer(Timer* timer);

    // Replaces the clock (tests drive time with it); nullptr restores the steady clock.
    static void setClock(ClockFunction clock);
    // The time every timer is measured against, in microseconds: the set clock, or by default
    // the system's monotonic clock.
    static std::int64_t currentMicros() { return nowMicros(); }
    // Slots of the active list a pass walks, emptied ones included.
    static std::size_t activeSlotCount();

private:
    using Callback = std::shared_ptr<const std::function<void()>>;
    enum class Registration : std::uint8_t { None, Pending, Active };

    static std::int64_t nowMicros();
    static void removeLocked(Timer* timer);
    static void mergePendingLocked();
    static bool firingElsewhereLocked(const Timer* timer);

    std::atomic<std::int64_t> m_intervalMs{0};
    std::atomic<std::int64_t> m_dueTimeMs{0};
    std::atomic<RaiseMode> m_raiseMode{StartFrame};
    // Shared with a pass that is calling it, so destroying the timer (or replacing the
    // callback) from inside the callback leaves the running callable alive.
    Callback m_callback;
    std::atomic<bool> m_repeat{true};
    std::atomic<bool> m_started{false};

    // Where the timer sits in the registry; guarded by m_timersMutex.
    Registration m_registration = Registration::None;
    std::size_t m_slot = 0;

    // The registry; it does not own the timers. Guarded by m_timersMutex.
    static std::vector<Timer*> m_timers;      // active list: emptied slots are null
    static std::vector<Timer*> m_addedTimers; // pending list: registered since the last pass
    static std::mutex m_timersMutex;
};

} // namespace F2
