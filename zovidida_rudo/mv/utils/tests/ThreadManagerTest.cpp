#include <atomic>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "mv/arch/VSingletonHolder.h"
#include "mv/utils/MVThreadManager.h"

namespace {

using F2::MVThreadManager;

TEST(ThreadManagerTest, AutomaticCountIsHardwareThreadsCappedAtFourAndAtLeastOne)
{
    struct Case {
        unsigned hardware;
        unsigned long workers;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {8, 4}, {64, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(MVThreadManager::automaticThreadCount(c.hardware), c.workers) << "hardware " << c.hardware;

    MVThreadManager automatic(0);
    EXPECT_EQ(automatic.threadCount(), MVThreadManager::automaticThreadCount(std::thread::hardware_concurrency()));
    EXPECT_GE(automatic.threadCount(), 1u);

    MVThreadManager three(3);
    EXPECT_EQ(three.threadCount(), 3u);
}

TEST(ThreadManagerTest, ResultsAndExceptionsTravelThroughTheFuture)
{
    MVThreadManager pool(1);

    auto sum = pool.start([](int a, int b) { return a + b; }, 2, 3);
    auto moved = pool.start([](std::unique_ptr<int> value) { return *value * 2; }, std::make_unique<int>(21));
    auto failing = pool.start([]() -> int { throw std::runtime_error("job failed"); });
    // Once the next job is done the worker holds nothing of the failing one, so the
    // exception is freed on this thread (libstdc++'s exception reference counts are
    // invisible to the thread sanitizer).
    pool.start([] {}).get();

    EXPECT_EQ(sum.get(), 5);
    EXPECT_EQ(moved.get(), 42);
    try {
        failing.get();
        FAIL() << "the job's exception must reach the future";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "job failed");
    }

    // A job that throws does not take its worker down.
    EXPECT_EQ(pool.start([] { return 7; }).get(), 7);
}

TEST(ThreadManagerTest, OneWorkerRunsJobsInQueueOrder)
{
    MVThreadManager pool(1);
    std::vector<int> order;
    std::vector<std::future<void>> done;
    for (int i = 0; i < 20; ++i)
        done.push_back(pool.start([&order, i] { order.push_back(i); }));
    for (auto& future : done)
        future.get();

    std::vector<int> expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back(i);
    EXPECT_EQ(order, expected);
}

TEST(ThreadManagerTest, JobAfterStopIsDroppedWithAnInvalidFuture)
{
    MVThreadManager pool(2);
    pool.stop();

    std::atomic<bool> ran{false};
    auto future = pool.start([&] { ran = true; });
    EXPECT_FALSE(future.valid());

    pool.stop(); // a second stop returns at once
    EXPECT_FALSE(ran);
}

TEST(ThreadManagerTest, QueuedJobsAreNotRunWhenThePoolStops)
{
    MVThreadManager pool(1);
    std::latch blockerStarted(1);
    std::promise<void> releaseBlocker;
    auto blocker = pool.start([&, released = releaseBlocker.get_future()]() mutable {
        blockerStarted.count_down();
        released.wait();
    });
    blockerStarted.wait();

    std::atomic<int> queuedRuns{0};
    std::vector<std::future<void>> queued;
    for (int i = 0; i < 5; ++i)
        queued.push_back(pool.start([&] { ++queuedRuns; }));

    std::thread stopper([&] { pool.stop(); });
    // Once a submission is refused the pool is stopped; only then may the blocker end,
    // or the worker could still pick up the next job.
    while (pool.start([] {}).valid())
        std::this_thread::yield();
    releaseBlocker.set_value();
    stopper.join();

    blocker.get();
    EXPECT_EQ(queuedRuns, 0);
    for (auto& future : queued) {
        try {
            future.get();
            FAIL() << "a discarded job must not report success";
        } catch (const std::future_error& error) {
            EXPECT_EQ(error.code(), std::future_errc::broken_promise);
        }
    }
}

struct CountedInstance {
    CountedInstance()
    {
        ++constructions;
        // Widens the window in which a second thread could also construct.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    static inline std::atomic<int> constructions{0};
};

TEST(SingletonHolderTest, ConcurrentFirstUseConstructsOnce)
{
    constexpr int threadCount = 8;
    std::latch go(threadCount);
    std::vector<CountedInstance*> seen(threadCount, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&, i] {
            go.arrive_and_wait();
            seen[i] = &VSingletonHolder<CountedInstance>::Instance();
        });
    }
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(CountedInstance::constructions, 1);
    for (CountedInstance* instance : seen)
        EXPECT_EQ(instance, VSingletonHolder<CountedInstance>::pInstance_);
}

TEST(SingletonHolderTest, SharedPoolIsCreatedOnFirstUse)
{
    MVThreadManager& pool = VSingletonHolder<MVThreadManager>::Instance();
    EXPECT_EQ(&pool, VSingletonHolder<MVThreadManager>::pInstance_);
    EXPECT_GE(pool.threadCount(), 1u);
    EXPECT_LE(pool.threadCount(), 4u);
    EXPECT_EQ(pool.start([] { return 1; }).get(), 1);
}

} // namespace
