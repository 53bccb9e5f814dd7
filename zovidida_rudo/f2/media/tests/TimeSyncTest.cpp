#include <gtest/gtest.h>

#include <thread>

#include "f2/media/TimeSync.h"
#include "f2/media/testing/FakeSoundSink.h"

using F2::media::SoundSyncedTimeSyncProvider;
using F2::media::SoundSyncFactory;
using F2::media::TimeBasedTimeSyncProvider;
using F2::media::testing::FakeSoundSink;
using namespace std::chrono_literals;

TEST(TimeSyncTest, StopwatchCountsOnlyWhileRunning)
{
    TimeBasedTimeSyncProvider clock;
    EXPECT_EQ(clock.getProcessedTime().count(), 0);
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(clock.getProcessedTime().count(), 0);

    clock.start();
    std::this_thread::sleep_for(20ms);
    clock.start(); // does not move the start
    clock.suspend();
    const auto paused = clock.getProcessedTime();
    EXPECT_GE(paused, 20ms);
    clock.suspend(); // counted once
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(clock.getProcessedTime(), paused);

    clock.resume();
    std::this_thread::sleep_for(10ms);
    const auto resumed = clock.getProcessedTime();
    EXPECT_GE(resumed, paused + 10ms);
    EXPECT_LT(resumed, paused + 20ms + 500ms);

    clock.reset(); // keeps running from 0
    std::this_thread::sleep_for(5ms);
    EXPECT_GE(clock.getProcessedTime(), 5ms);
    EXPECT_LT(clock.getProcessedTime(), resumed + 5ms);

    clock.stop();
    EXPECT_EQ(clock.getProcessedTime().count(), 0);
}

TEST(TimeSyncTest, SoundClockFollowsTheSink)
{
    FakeSoundSink sink;
    SoundSyncedTimeSyncProvider clock(&sink);
    clock.start();
    clock.suspend();
    clock.resume();
    clock.reset();
    clock.stop();
    EXPECT_EQ(sink.starts, 1);
    EXPECT_EQ(sink.suspends, 1);
    EXPECT_EQ(sink.resumes, 1);
    EXPECT_EQ(sink.resets, 1);
    EXPECT_EQ(sink.stops, 1);
    sink.processedTime = 123456;
    EXPECT_EQ(clock.getProcessedTime().count(), 123456);
}

TEST(TimeSyncTest, SoundSinkFactoryAsksForSixteenBits)
{
    EXPECT_EQ(SoundSyncFactory::CreateSoundSink(2, 48000), nullptr);
    unsigned seen[3] = {};
    SoundSyncFactory::SetSinkCreator([&](unsigned channels, unsigned rate, unsigned bits) {
        seen[0] = channels;
        seen[1] = rate;
        seen[2] = bits;
        return std::make_unique<FakeSoundSink>();
    });
    EXPECT_NE(SoundSyncFactory::CreateSoundSink(2, 48000), nullptr);
    EXPECT_EQ(seen[0], 2u);
    EXPECT_EQ(seen[1], 48000u);
    EXPECT_EQ(seen[2], 16u);
    SoundSyncFactory::SetSinkCreator(nullptr);
}
