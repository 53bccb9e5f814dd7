#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "f2-platforms/osx/renderer/FrameClock.h"

namespace F2::renderer::osx {
namespace {

using namespace std::chrono_literals;

// Time moves only when the link sleeps (to its deadline) or the test advances it.
class ManualClock final : public FrameClock {
public:
    TimePoint now() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_now;
    }
    void sleepUntil(TimePoint deadline) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (deadline > m_now)
            m_now = deadline;
    }
    void sleepFor(std::chrono::nanoseconds duration) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now += duration;
    }
    void advance(std::chrono::nanoseconds step)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now += step;
    }

private:
    mutable std::mutex m_mutex;
    TimePoint m_now{std::chrono::seconds(100)};
};

TEST(DisplayLink, AStallOfOneSecondGivesOneCallbackNotOnePerMissedPeriod)
{
    ManualClock clock;
    DisplayLink link(clock, 60.0);
    std::mutex mutex;
    std::vector<FrameClock::TimePoint> ticks;
    FrameClock::TimePoint stallEnd{};
    std::atomic<int> calls{0};
    link.setOutputCallback([&] {
        const int call = ++calls;
        std::lock_guard<std::mutex> lock(mutex);
        ticks.push_back(clock.now());
        if (call == 3) {
            clock.advance(1s); // the third frame takes a whole second
            stallEnd = clock.now();
        }
    });
    link.start();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (calls.load() < 20 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    link.stop();

    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_GE(ticks.size(), 20u);
    const auto period = std::chrono::nanoseconds(16'666'666);
    // Before the stall: one tick per period.
    EXPECT_EQ(ticks[1] - ticks[0], period);
    EXPECT_EQ(ticks[2] - ticks[1], period);
    // After it: the next tick is the one period boundary still ahead, then the rhythm goes on.
    EXPECT_GT(ticks[3], stallEnd);
    EXPECT_LE(ticks[3] - stallEnd, period);
    for (std::size_t i = 4; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i] - ticks[i - 1], period) << "tick " << i;
    // Still on the original grid: absolute deadlines, shifted by whole periods only.
    EXPECT_EQ((ticks[3] - ticks[0]) % period, std::chrono::nanoseconds(0));
}

} // namespace
} // namespace F2::renderer::osx
