#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "f2-platforms/linux/services/SdlAudioQueue.h"

namespace {

using namespace std::chrono_literals;

TEST(SdlAudioQueueTest, PlaysBuffersInOrderAndCountsTheirFrames)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::mutex mutex;
    std::vector<unsigned> played;
    F2::SdlAudioQueue queue(2, 48000, 16, 4800, 3, [&](unsigned buffer) {
        std::lock_guard lock(mutex);
        played.push_back(buffer);
    });
    ASSERT_TRUE(queue.isValid()) << queue.lastError();
    const std::vector<std::uint8_t> data(4800, 1); // 1200 frames each
    ASSERT_TRUE(queue.enqueue(2, data.data(), data.size()));
    ASSERT_TRUE(queue.enqueue(0, data.data(), data.size()));
    EXPECT_FALSE(queue.enqueue(0, data.data(), data.size())); // already queued
    EXPECT_FALSE(queue.enqueue(1, data.data(), data.size() + 1)); // larger than the buffer
    EXPECT_FALSE(queue.enqueue(3, data.data(), 1));               // no such buffer
    ASSERT_TRUE(queue.start());

    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (queue.sampleTime() < 2400 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(50ms); // silence follows; the count must not move
    EXPECT_EQ(queue.sampleTime(), 2400u);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(played, (std::vector<unsigned>{2, 0}));
    }
    ASSERT_TRUE(queue.stop());
    EXPECT_EQ(queue.sampleTime(), 0u);
}

TEST(SdlAudioQueueTest, RejectsFormatsItCannotPlay)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    EXPECT_FALSE(F2::SdlAudioQueue(2, 48000, 24, 4800, 3, {}).isValid());
    EXPECT_FALSE(F2::SdlAudioQueue(0, 48000, 16, 4800, 3, {}).isValid());
    EXPECT_FALSE(F2::SdlAudioQueue(2, 48000, 16, 4800, 0, {}).isValid());
}

} // namespace
