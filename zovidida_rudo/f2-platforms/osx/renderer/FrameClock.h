#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace F2::renderer::osx {

// Time for the frame loop; tests replace it to drive ticks deterministically.
class FrameClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~FrameClock() = default;
    virtual TimePoint now() const = 0;
    virtual void sleepUntil(TimePoint deadline) = 0;
    virtual void sleepFor(std::chrono::nanoseconds duration) = 0;
};

class SteadyFrameClock final : public FrameClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    void sleepUntil(TimePoint deadline) override { std::this_thread::sleep_until(deadline); }
    void sleepFor(std::chrono::nanoseconds duration) override { std::this_thread::sleep_for(duration); }
};

// The display link: a thread calling the output function at the display's refresh rate.
// Deadlines are absolute, so a late frame does not shift the ones after it.
class DisplayLink {
public:
    explicit DisplayLink(FrameClock& clock, double refreshHz = 60.0);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    void setOutputCallback(std::function<void()> callback) { m_callback = std::move(callback); }
    // Which display to follow; only the refresh rate is taken from it here.
    void setCurrentDisplay(unsigned display) { m_display = display; }
    unsigned currentDisplay() const { return m_display; }
    void start();
    void stop();
    bool isRunning() const { return m_running.load(); }

private:
    FrameClock& m_clock;
    std::chrono::nanoseconds m_period;
    std::function<void()> m_callback;
    unsigned m_display = 0;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

} // namespace F2::renderer::osx
