#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "f2-platforms/linux/services/LinuxSoundSink.h"

namespace {

using F2::LinuxSoundSink;
using namespace std::chrono_literals;

class SoundSinkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ::setenv("SDL_AUDIODRIVER", "dummy", 0); }

    static std::vector<std::uint8_t> sound(std::size_t bytes) { return std::vector<std::uint8_t>(bytes, 0x11); }

    template <class Predicate>
    static bool waitFor(Predicate predicate, std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (predicate())
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return predicate();
    }
};

TEST_F(SoundSinkTest, PeriodIsHalfASecondWithinBounds)
{
    struct Case {
        unsigned channels, rate, bits;
        std::uint32_t period;
    };
    const Case cases[] = {
        {2, 48000, 16, 96000},   // half a second of stereo
        {1, 8000, 16, 16384},    // raised to the minimum
        {1, 44100, 8, 22050},    // 8-bit mono
        {8, 192000, 32, 327680}, // capped at the maximum
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinuxSoundSink::periodSizeFor(c.channels, c.rate, c.bits), c.period)
            << c.channels << "ch " << c.rate << "Hz " << c.bits << "bit";
    }
    LinuxSoundSink sink(2, 48000, 16);
    ASSERT_TRUE(sink.isAvailable());
    EXPECT_EQ(sink.getPeriodSize(), 96000u);
    EXPECT_EQ(sink.getBufferSize(), 288000u);
    EXPECT_EQ(sink.getAvailableSize(), 288000u);
}

TEST_F(SoundSinkTest, UnsupportedSampleWidthGivesNoSink)
{
    EXPECT_EQ(LinuxSoundSink::create(2, 48000, 24), nullptr);
    EXPECT_NE(LinuxSoundSink::create(2, 48000, 16), nullptr);
}

TEST_F(SoundSinkTest, WriteIsLimitedToTheRoomOfThreePeriods)
{
    LinuxSoundSink sink(1, 8000, 16);
    const auto data = sound(4 * 16384 + 100);
    EXPECT_EQ(sink.writeData(data.data(), data.size()), 3u * 16384);
    EXPECT_EQ(sink.getAvailableSize(), 0u);
    EXPECT_EQ(sink.writeData(data.data(), 1), 0u);
    EXPECT_EQ(sink.getQueuedBuffersCount(), 3u);
}

TEST_F(SoundSinkTest, ShortWriteStillTakesAWholePeriod)
{
    LinuxSoundSink sink(1, 8000, 16);
    const auto data = sound(100);
    EXPECT_EQ(sink.writeData(data.data(), data.size()), 100u);
    EXPECT_EQ(sink.getAvailableSize(), 2u * 16384);
}

TEST_F(SoundSinkTest, PlaybackStartsWithTheThirdFullPeriod)
{
    LinuxSoundSink sink(2, 48000, 16);
    sink.start();
    EXPECT_EQ(sink.getStatus(), LinuxSoundSink::Waiting);
    const auto period = sound(sink.getPeriodSize());
    sink.writeData(period.data(), period.size());
    EXPECT_EQ(sink.getStatus(), LinuxSoundSink::Waiting);
    EXPECT_EQ(sink.getQueuedBuffersCount(), 1u);
    sink.writeData(period.data(), period.size());
    EXPECT_EQ(sink.getStatus(), LinuxSoundSink::Waiting);
    sink.writeData(period.data(), period.size());
    EXPECT_EQ(sink.getStatus(), LinuxSoundSink::Playing);
    EXPECT_EQ(sink.getQueuedBuffersCount(), 0u);
    EXPECT_EQ(sink.getAvailableSize(), 3u * 96000);
    sink.stop();
}

TEST_F(SoundSinkTest, UnderrunWaitsForThreePeriodsAgain)
{
    LinuxSoundSink sink(2, 48000, 16); // 0.5 s per period
    sink.start();
    const auto three = sound(3 * sink.getPeriodSize());
    ASSERT_EQ(sink.writeData(three.data(), three.size()), three.size());
    ASSERT_EQ(sink.getStatus(), LinuxSoundSink::Playing);

    ASSERT_TRUE(waitFor([&] { return sink.getStatus() == LinuxSoundSink::Waiting; }, 5000ms));
    // The underrun comes once the first buffer is played with nothing new written.
    EXPECT_GE(sink.getProcessedTime(), 450000);
    ASSERT_TRUE(waitFor([&] { return sink.getProcessedTime() >= 1500000; }, 5000ms));
    EXPECT_EQ(sink.getProcessedTime(), 1500000); // all three periods, and no more

    const auto period = sound(sink.getPeriodSize());
    sink.writeData(period.data(), period.size());
    EXPECT_EQ(sink.getStatus(), LinuxSoundSink::Waiting);
    sink.writeData(three.data(), 2 * period.size());
    EXPECT_EQ(sink.getStatus(), LinuxSoundSink::Playing);
    ASSERT_TRUE(waitFor([&] { return sink.getProcessedTime() > 1500000; }, 5000ms));
    sink.stop();
}

TEST_F(SoundSinkTest, PauseResumeStopAndReset)
{
    LinuxSoundSink sink(2, 48000, 16);
    sink.suspend();
    EXPECT_EQ(sink.getStatus(), LinuxSoundSink::Stopped); // only a started sink pauses
    sink.reset();
    EXPECT_EQ(sink.getStatus(), LinuxSoundSink::Stopped);

    sink.start();
    const auto three = sound(3 * sink.getPeriodSize());
    sink.writeData(three.data(), three.size());
    ASSERT_EQ(sink.getStatus(), LinuxSoundSink::Playing);
    sink.suspend();
    EXPECT_EQ(sink.getStatus(), LinuxSoundSink::Paused);
    const auto pausedAt = sink.getProcessedTime();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(sink.getProcessedTime(), pausedAt);
    sink.resume(); // every written period is already queued
    EXPECT_EQ(sink.getStatus(), LinuxSoundSink::Waiting);

    sink.reset();
    EXPECT_EQ(sink.getStatus(), LinuxSoundSink::Waiting);
    EXPECT_EQ(sink.getAvailableSize(), sink.getBufferSize());
    EXPECT_EQ(sink.getQueuedBuffersCount(), 0u);

    sink.stop();
    EXPECT_EQ(sink.getStatus(), LinuxSoundSink::Stopped);
    EXPECT_EQ(sink.getProcessedTime(), 0);
    sink.start();
    const auto period = sound(sink.getPeriodSize());
    sink.writeData(period.data(), period.size());
    EXPECT_EQ(sink.getStatus(), LinuxSoundSink::Waiting); // begins again from empty periods
    EXPECT_EQ(sink.getQueuedBuffersCount(), 1u);
    sink.stop();
}

TEST_F(SoundSinkTest, VolumeIsClampedToTheUnitRange)
{
    LinuxSoundSink sink(2, 48000, 16);
    EXPECT_FLOAT_EQ(sink.getVolume(), 1.0f);
    sink.setVolume(0.25f);
    EXPECT_FLOAT_EQ(sink.getVolume(), 0.25f);
    sink.setVolume(3.0f);
    EXPECT_FLOAT_EQ(sink.getVolume(), 1.0f);
    sink.setVolume(-1.0f);
    EXPECT_FLOAT_EQ(sink.getVolume(), 0.0f);
}

} // namespace
