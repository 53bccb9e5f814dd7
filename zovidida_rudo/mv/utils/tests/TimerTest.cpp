#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <time.h>

#include "mv/utils/Timer.h"

namespace {

using F2::Timer;
using std::chrono::milliseconds;

std::atomic<std::int64_t> g_nowUs{0};

std::int64_t fakeClock()
{
    return g_nowUs.load();
}

class TimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_nowUs = 5'000'000'000;
        Timer::setClock(&fakeClock);
        frame(); // leftovers of earlier tests out of the way
    }

    void TearDown() override { Timer::setClock(nullptr); }

    static void advance(std::int64_t ms) { g_nowUs += ms * 1000; }

    static void frame()
    {
        Timer::processTimers(Timer::StartFrame);
        Timer::processTimers(Timer::BeforeDraw);
        Timer::processTimers(Timer::EndFrame);
    }
};

TEST_F(TimerTest, NewTimerHasTheDefaults)
{
    Timer timer;
    EXPECT_EQ(timer.getInterval(), milliseconds(0));
    EXPECT_FALSE(timer.hasCallback());
    EXPECT_FALSE(timer.isStarted());

    // Started with interval 0, repeating and in the first pass: fires in every StartFrame pass.
    int fired = 0;
    timer.setCallback([&] { ++fired; });
    timer.start();
    for (int i = 0; i < 3; ++i) {
        Timer::processTimers(Timer::BeforeDraw);
        Timer::processTimers(Timer::StartFrame);
    }
    EXPECT_EQ(fired, 3);
    EXPECT_TRUE(timer.isStarted());
}

TEST_F(TimerTest, DueTimersFireInRegistrationOrderWhicheverIsMoreOverdue)
{
    std::string order;
    Timer a([&] { order += "a"; }, milliseconds(300), false, Timer::StartFrame);
    Timer b([&] { order += "b"; }, milliseconds(200), false, Timer::StartFrame);
    Timer c([&] { order += "c"; }, milliseconds(100), false, Timer::StartFrame);
    c.start();
    b.start();
    a.start();

    advance(300);
    frame();
    EXPECT_EQ(order, "abc");
}

TEST_F(TimerTest, FiresOnceTheIntervalHasPassedAndNotBefore)
{
    int fired = 0;
    Timer timer([&] { ++fired; }, milliseconds(100), false, Timer::StartFrame);
    timer.start();

    advance(99);
    frame();
    EXPECT_EQ(fired, 0);
    advance(1);
    frame();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.isStarted());

    advance(1000);
    frame();
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, StalledRepeatingTimerFiresOnceAndReArmsFromThePass)
{
    int fired = 0;
    Timer timer([&] { ++fired; }, milliseconds(100), true, Timer::StartFrame);
    timer.start();

    advance(1000);
    frame();
    EXPECT_EQ(fired, 1); // the missed periods are dropped

    advance(99);
    frame();
    EXPECT_EQ(fired, 1);
    advance(1);
    frame();
    EXPECT_EQ(fired, 2);
    advance(100);
    frame();
    EXPECT_EQ(fired, 3);
}

TEST_F(TimerTest, StartOnAStartedTimerKeepsItsDueTimeAndRestartMovesIt)
{
    int fired = 0;
    Timer timer([&] { ++fired; }, milliseconds(100), false, Timer::StartFrame);
    timer.start();
    advance(60);
    timer.start();
    advance(40);
    frame();
    EXPECT_EQ(fired, 1);

    timer.start();
    advance(60);
    timer.restart();
    advance(40);
    frame();
    EXPECT_EQ(fired, 1);
    advance(60);
    frame();
    EXPECT_EQ(fired, 2);
}

TEST_F(TimerTest, NewIntervalOfAStartedTimerAppliesFromTheNextReArm)
{
    int fired = 0;
    Timer timer([&] { ++fired; }, milliseconds(100), true, Timer::StartFrame);
    timer.start();
    timer.setInterval(milliseconds(300));
    EXPECT_EQ(timer.getInterval(), milliseconds(300));

    advance(100);
    frame();
    EXPECT_EQ(fired, 1);
    advance(299);
    frame();
    EXPECT_EQ(fired, 1);
    advance(1);
    frame();
    EXPECT_EQ(fired, 2);
}

TEST_F(TimerTest, OneShotCallbackMayStartItsTimerAgain)
{
    int fired = 0;
    Timer timer;
    timer.setInterval(milliseconds(100));
    timer.setRepeat(false);
    timer.setCallback([&] {
        ++fired;
        if (fired < 3)
            timer.start();
    });
    timer.start();

    for (int i = 0; i < 10; ++i) {
        advance(50);
        frame();
    }
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer.isStarted());
}

TEST_F(TimerTest, StopInsideARepeatingCallbackEndsIt)
{
    int fired = 0;
    Timer timer;
    timer.setInterval(milliseconds(10));
    timer.setCallback([&] {
        ++fired;
        timer.stop();
    });
    timer.start();

    for (int i = 0; i < 5; ++i) {
        advance(10);
        frame();
    }
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.isStarted());
}

TEST_F(TimerTest, TimerFiresOnlyInThePassOfItsRaiseMode)
{
    for (Timer::RaiseMode mode : {Timer::StartFrame, Timer::BeforeDraw, Timer::EndFrame}) {
        std::vector<int> passes;
        int currentPass = -1;
        Timer timer([&] { passes.push_back(currentPass); }, milliseconds(10), false, mode);
        timer.start();
        advance(3'600'000);
        for (Timer::RaiseMode pass : {Timer::StartFrame, Timer::BeforeDraw, Timer::EndFrame}) {
            currentPass = pass;
            Timer::processTimers(pass);
        }
        EXPECT_EQ(passes, std::vector<int>{mode}) << "raise mode " << mode;
    }
}

TEST_F(TimerTest, StartedTimerWithoutCallbackReArmsOrStops)
{
    Timer repeating;
    repeating.setInterval(milliseconds(10));
    Timer single(nullptr, milliseconds(10), false, Timer::StartFrame);
    repeating.start();
    single.start();

    advance(10);
    frame();
    EXPECT_TRUE(repeating.isStarted());
    EXPECT_FALSE(single.isStarted());
}

TEST_F(TimerTest, TimerDestroyedByAnEarlierCallbackInTheSamePassDoesNotFire)
{
    std::string order;
    auto victim = std::make_unique<Timer>([&] { order += "victim"; }, milliseconds(10), false, Timer::StartFrame);
    Timer killer([&] { victim.reset(); order += "killer"; }, milliseconds(10), false, Timer::StartFrame);
    // The victim is registered first but must still be after the killer to be destroyed
    // before its slot is reached; re-registration puts it at the end.
    Timer::removeTimer(victim.get());
    Timer::addTimer(victim.get());

    victim->start();
    killer.start();
    advance(10);
    frame();
    EXPECT_EQ(order, "killer");
}

TEST_F(TimerTest, CallbackMayDestroyItsOwnTimer)
{
    int fired = 0;
    std::unique_ptr<Timer> self;
    self = std::make_unique<Timer>(
        [&] {
            ++fired;
            self.reset();
        },
        milliseconds(0), true, Timer::StartFrame);
    self->start();

    frame();
    frame();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(self, nullptr);
}

TEST_F(TimerTest, TimerRegisteredDuringAPassWaitsForTheNextPass)
{
    std::string order;
    std::unique_ptr<Timer> sameMode;
    std::unique_ptr<Timer> laterMode;
    Timer creator(
        [&] {
            order += "creator ";
            sameMode = std::make_unique<Timer>([&] { order += "start "; }, milliseconds(0), false, Timer::StartFrame);
            laterMode = std::make_unique<Timer>([&] { order += "draw "; }, milliseconds(0), false, Timer::BeforeDraw);
            sameMode->start();
            laterMode->start();
        },
        milliseconds(0), false, Timer::StartFrame);
    creator.start();

    Timer::processTimers(Timer::StartFrame);
    EXPECT_EQ(order, "creator ");
    Timer::processTimers(Timer::BeforeDraw);
    EXPECT_EQ(order, "creator draw ");
    Timer::processTimers(Timer::EndFrame);
    Timer::processTimers(Timer::StartFrame);
    EXPECT_EQ(order, "creator draw start ");
}

TEST_F(TimerTest, SingleShotWaitsForItsDelayAndRunsInTheStartFramePass)
{
    int fired = 0;
    Timer::singleShot(milliseconds(100), [&] { ++fired; });

    advance(99);
    frame();
    EXPECT_EQ(fired, 0);
    advance(1);
    Timer::processTimers(Timer::BeforeDraw);
    Timer::processTimers(Timer::EndFrame);
    EXPECT_EQ(fired, 0);
    Timer::processTimers(Timer::StartFrame);
    EXPECT_EQ(fired, 1);
    advance(1000);
    frame();
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, DiscardPendingFreesSingleShotsThatNeverRanAndKeepsNoneThatDid)
{
    int fired = 0;
    auto early = std::make_shared<int>(0);
    auto late = std::make_shared<int>(0);
    std::weak_ptr<int> earlyWatch = early;
    std::weak_ptr<int> lateWatch = late;
    Timer::singleShot(milliseconds(0), [&fired, early = std::move(early)] { ++fired; });
    Timer::singleShot(milliseconds(5000), [&fired, late = std::move(late)] { ++fired; });
    frame();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(earlyWatch.expired());
    EXPECT_FALSE(lateWatch.expired());

    Timer::discardPending();
    EXPECT_TRUE(lateWatch.expired());
    advance(10000);
    frame();
    EXPECT_EQ(fired, 1);
    Timer::discardPending(); // nothing left: a no-op
}

TEST_F(TimerTest, SingleShotFromAWorkerRunsOnTheFrameThreadAndIsThenGone)
{
    const std::thread::id frameThread = std::this_thread::get_id();
    std::thread::id ranOn;
    int fired = 0;
    // The callback owns this; once it is freed the timer that held the callback is gone.
    auto sentinel = std::make_shared<int>(0);
    std::weak_ptr<int> watch = sentinel;

    std::thread worker([&, sentinel = std::move(sentinel)]() mutable {
        Timer::singleShot(milliseconds(0), [&, sentinel = std::move(sentinel)] {
            ranOn = std::this_thread::get_id();
            ++fired;
        });
    });
    worker.join();
    EXPECT_FALSE(watch.expired());

    Timer::processTimers(Timer::StartFrame);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(ranOn, frameThread);
    EXPECT_TRUE(watch.expired());
    frame();
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, EmptiedSlotsAreReusedAndOrderSurvivesCompaction)
{
    std::string order;
    Timer first([&] { order += "first "; }, milliseconds(0), false, Timer::StartFrame);
    frame();
    const std::size_t baseline = Timer::activeSlotCount();

    for (int round = 0; round < 20; ++round) {
        std::vector<std::unique_ptr<Timer>> churn;
        for (int i = 0; i < 500; ++i)
            churn.push_back(std::make_unique<Timer>());
        frame();
        for (int i = 0; i < 500; ++i)
            Timer::singleShot(milliseconds(0), [] {});
        frame();
    }
    frame();
    EXPECT_LE(Timer::activeSlotCount(), baseline + 500);

    Timer second([&] { order += "second "; }, milliseconds(0), false, Timer::StartFrame);
    frame();
    second.start();
    first.start();
    frame();
    EXPECT_EQ(order, "first second ");
}

// A timer destroyed on another thread must never fire afterwards, even while the frame
// thread keeps running passes.
TEST_F(TimerTest, TimerDestroyedOnAnotherThreadNeverFiresAfterwards)
{
    constexpr int count = 200;
    std::vector<std::unique_ptr<Timer>> timers;
    std::unique_ptr<std::atomic<bool>[]> destroyed(new std::atomic<bool>[count]);
    std::atomic<int> lateFires{0};
    for (int i = 0; i < count; ++i) {
        destroyed[i] = false;
        timers.push_back(std::make_unique<Timer>(
            [&, i] {
                // Checked on entry and again after a pause, so a callback still running
                // when its destructor returned is caught too.
                if (destroyed[i])
                    ++lateFires;
                std::this_thread::yield();
                if (destroyed[i])
                    ++lateFires;
            },
            milliseconds(0), true, Timer::StartFrame));
        timers.back()->start();
    }
    frame();

    std::atomic<bool> done{false};
    std::thread destroyer([&] {
        for (int i = 0; i < count; ++i) {
            timers[i].reset();
            destroyed[i] = true;
            std::this_thread::yield();
        }
        done = true;
    });
    while (!done)
        Timer::processTimers(Timer::StartFrame);
    destroyer.join();
    frame();

    EXPECT_EQ(lateFires, 0);
}

TEST_F(TimerTest, DestructorOnAnotherThreadWaitsForTheRunningCallback)
{
    std::atomic<bool> callbackEntered{false};
    std::atomic<bool> destroyerStarted{false};
    std::atomic<bool> callbackReturned{false};
    bool returnedBeforeDestructorEnded = false;

    auto timer = std::make_unique<Timer>(
        [&] {
            callbackEntered = true;
            while (!destroyerStarted)
                std::this_thread::yield();
            // Gives a destructor that does not wait the chance to return first.
            std::this_thread::sleep_for(milliseconds(20));
            callbackReturned = true;
        },
        milliseconds(0), false, Timer::StartFrame);
    timer->start();

    std::thread destroyer([&] {
        while (!callbackEntered)
            std::this_thread::yield();
        destroyerStarted = true;
        timer.reset();
        returnedBeforeDestructorEnded = callbackReturned;
    });
    frame();
    destroyer.join();

    EXPECT_TRUE(returnedBeforeDestructorEnded);
}

std::int64_t systemMonotonicMicros()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The default is the system's monotonic clock itself, not a wall clock: a reading falls between
// two readings of CLOCK_MONOTONIC taken around it.
TEST(TimerClockTest, DefaultClockReadsTheMonotonicClock)
{
    Timer::setClock(nullptr);
    const std::int64_t before = systemMonotonicMicros();
    const std::int64_t reading = Timer::currentMicros();
    const std::int64_t after = systemMonotonicMicros();
    EXPECT_GE(reading, before - 1);
    EXPECT_LE(reading, after + 1);
}

TEST(TimerClockTest, RealClockIsMonotonicAndDrivesTimers)
{
    Timer::setClock(nullptr);
    int fired = 0;
    Timer timer([&] { ++fired; }, milliseconds(1), false, Timer::StartFrame);
    timer.start();
    // Bounded by the test runner's timeout; a timer on a monotonic clock must fire.
    while (fired == 0) {
        std::this_thread::sleep_for(milliseconds(1));
        Timer::processTimers(Timer::StartFrame);
    }
    EXPECT_EQ(fired, 1);
}

} // namespace
