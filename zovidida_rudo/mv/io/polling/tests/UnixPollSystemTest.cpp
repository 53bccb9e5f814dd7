#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "mv/io/polling/UnixPollSystem.h"

namespace F2::io {
namespace {

using namespace std::chrono_literals;

template <typename Predicate>
bool waitFor(Predicate predicate, std::chrono::milliseconds limit = 5000ms)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Watches one pipe; counts passes, events and timeouts.
class PipeWatcher : public UnixPollSystem {
public:
    explicit PipeWatcher(int period) : UnixPollSystem(period)
    {
        if (::pipe(m_ends) != 0)
            m_ends[0] = m_ends[1] = -1;
    }
    ~PipeWatcher() override
    {
        stop();
        ::close(m_ends[0]);
        ::close(m_ends[1]);
    }

    int fillDescriberSets(PollSet& sets) override
    {
        if (endLoop)
            return -1;
        sets.addRead(m_ends[0]);
        return m_ends[0];
    }
    void checkParameters(int, PollSet&) override {}
    void processDescriberSets(PollSet& sets) override
    {
        if (!sets.isReadable(m_ends[0]))
            return;
        char byte = 0;
        if (::read(m_ends[0], &byte, 1) == 1)
            ++events;
        if (byte == 's')
            stop(); // from the poll thread: only wakes the loop
    }
    int onTimeout(int milliseconds) override
    {
        ++timeouts;
        return milliseconds;
    }

    void send(char byte) { ASSERT_EQ(::write(m_ends[1], &byte, 1), 1); }

    std::atomic<int> events{0};
    std::atomic<int> timeouts{0};
    std::atomic<bool> endLoop{false};

private:
    int m_ends[2] = {-1, -1};
};

TEST(UnixPollSystemTest, RunsStopsAndRestarts)
{
    PipeWatcher watcher(-1);
    EXPECT_TRUE(watcher.canRun());
    ASSERT_TRUE(watcher.start());
    EXPECT_FALSE(watcher.start()) << "a second start while running";
    EXPECT_TRUE(watcher.isRunning());
    EXPECT_FALSE(watcher.canRun());

    watcher.send('x');
    ASSERT_TRUE(waitFor([&] { return watcher.events == 1; }));

    watcher.stop();
    EXPECT_FALSE(watcher.isRunning());
    EXPECT_TRUE(watcher.isFinished());
    EXPECT_FALSE(watcher.canRun());

    ASSERT_TRUE(watcher.start()) << "a finished system starts again";
    EXPECT_TRUE(watcher.isRunning());
    watcher.send('y');
    ASSERT_TRUE(waitFor([&] { return watcher.events == 2; }));
}

TEST(UnixPollSystemTest, EndsFromItsOwnThreadAndWhenTheFillRefuses)
{
    PipeWatcher watcher(-1);
    ASSERT_TRUE(watcher.start());
    watcher.send('s');
    EXPECT_TRUE(waitFor([&] { return watcher.isFinished(); }));
    watcher.stop(); // joins the thread that ended on its own

    PipeWatcher refusing(-1);
    refusing.endLoop = true;
    ASSERT_TRUE(refusing.start());
    EXPECT_TRUE(waitFor([&] { return refusing.isFinished(); }));
}

TEST(UnixPollSystemTest, PeriodRaisesTimeouts)
{
    PipeWatcher watcher(1);
    EXPECT_EQ(watcher.timeout(), 1);
    ASSERT_TRUE(watcher.start());
    EXPECT_TRUE(waitFor([&] { return watcher.timeouts >= 2; }, 4000ms));
}

TEST(UnixPollSystemTest, DestroyingWhileIdleReturnsPromptly)
{
    const auto start = std::chrono::steady_clock::now();
    {
        PipeWatcher watcher(-1);
        ASSERT_TRUE(watcher.start());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

} // namespace
} // namespace F2::io
