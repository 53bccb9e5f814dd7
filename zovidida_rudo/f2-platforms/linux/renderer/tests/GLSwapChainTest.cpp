#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "f2-platforms/linux/renderer/GLSwapChain.h"
#include "f2/renderer/api/Enums.h"

namespace F2::renderer::sdl {
namespace {

using namespace std::chrono_literals;

class ManualClock final : public osx::FrameClock {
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
        sleeps.push_back(duration);
        m_now += duration;
    }
    void advance(std::chrono::nanoseconds step)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now += step;
    }
    std::vector<std::chrono::nanoseconds> sleeps;

private:
    mutable std::mutex m_mutex;
    TimePoint m_now{std::chrono::seconds(100)};
};

// Records how the swap chain uses the context; no GL behind it.
class FakeContext final : public IGLWindowContext {
public:
    bool create(const GLContextAttributes& attributes) override
    {
        attempts.push_back(attributes);
        return false; // no GL here: every profile is refused
    }
    void destroy() override {}
    bool exists() const override { return existing; }
    bool makeCurrent() override
    {
        currentOn = std::this_thread::get_id();
        ++makeCurrentCalls;
        return true;
    }
    void releaseCurrent() override
    {
        // A release from another thread than the one holding it would be a fault.
        if (currentOn != std::this_thread::get_id())
            wrongThreadRelease = true;
        currentOn = std::thread::id();
    }
    void swapBuffers() override { ++swaps; }
    bool loadFunctions(GL::API, GL::GLFunctions*) override { return false; }
    double refreshRate() const override { return 0.0; }

    bool existing = true;
    std::vector<GLContextAttributes> attempts;
    std::atomic<std::thread::id> currentOn{};
    int makeCurrentCalls = 0;
    int swaps = 0;
    bool wrongThreadRelease = false;
};

struct Harness {
    ManualClock clock;
    FakeContext* context = nullptr;
    std::unique_ptr<GLSwapChain> swapChain;
    int frames = 0;

    explicit Harness(int interval)
    {
        auto fake = std::make_unique<FakeContext>();
        context = fake.get();
        swapChain = std::make_unique<GLSwapChain>(std::move(fake), &clock);
        api::SwapChainRequestDescription request;
        request.bufferCount = 2;
        request.swapInterval = interval;
        request.colorFormat = api::TextureFormatRGBA8;
        swapChain->requestSwapChainParameters(request); // refused by the fake; the interval stays
        swapChain->setFrameCallback([](void* user) { ++static_cast<Harness*>(user)->frames; }, this);
    }
};

TEST(GLSwapChainTick, SwapIntervalsAtSixtyHertz)
{
    const struct {
        int interval;
        int expected; // frames run in 12 display refreshes
    } cases[] = {{1, 12}, {2, 6}, {3, 6}, {4, 4}};
    for (const auto& c : cases) {
        Harness h(c.interval);
        h.swapChain->start(); // no display link without a context: only records the start time
        for (int refresh = 0; refresh < 12; ++refresh) {
            h.clock.advance(std::chrono::nanoseconds(16'666'667));
            h.swapChain->tick();
        }
        EXPECT_EQ(h.frames, c.expected) << "interval " << c.interval;
    }
}

TEST(GLSwapChainTick, VSyncDelayRunsEveryTickAndSleepsOutsideTheContext)
{
    Harness h(2);
    bool currentWhileSleeping = false;
    h.swapChain->setVSyncDelayFunction([&] {
        currentWhileSleeping = h.context->currentOn.load() == std::this_thread::get_id();
        return std::chrono::microseconds(5000);
    });
    EXPECT_EQ(h.swapChain->getSwapInterval(), 0);
    for (int refresh = 0; refresh < 6; ++refresh) {
        h.clock.advance(std::chrono::nanoseconds(16'666'667));
        EXPECT_TRUE(h.swapChain->tick());
    }
    EXPECT_EQ(h.frames, 6);
    ASSERT_EQ(h.clock.sleeps.size(), 6u);
    EXPECT_EQ(h.clock.sleeps[0], 5ms);
    // The callback ran with the context current; the delay only after it was released.
    EXPECT_EQ(h.context->makeCurrentCalls, 6);
    EXPECT_FALSE(h.context->wrongThreadRelease);
    EXPECT_EQ(h.context->currentOn.load(), std::thread::id());
    EXPECT_FALSE(currentWhileSleeping);
    h.swapChain->setVSyncDelayFunction({});
    EXPECT_EQ(h.swapChain->getSwapInterval(), 2);
}

TEST(GLSwapChainTick, HugePacingValueSleepsAtMostOneSecond)
{
    Harness h(1);
    h.swapChain->setVSyncDelayFunction([] { return std::chrono::microseconds(9223372036000000); });
    h.clock.advance(std::chrono::nanoseconds(16'666'667));
    EXPECT_TRUE(h.swapChain->tick());
    ASSERT_EQ(h.clock.sleeps.size(), 1u);
    EXPECT_EQ(h.clock.sleeps[0], 1s);
}

TEST(GLSwapChainTick, SwapIntervalChangesOnlyBetweenPositiveValues)
{
    Harness spinning(0);
    EXPECT_FALSE(spinning.swapChain->setSwapInterval(3));
    EXPECT_EQ(spinning.swapChain->getSwapInterval(), 0);
    Harness linked(1);
    EXPECT_TRUE(linked.swapChain->setSwapInterval(2));
    EXPECT_EQ(linked.swapChain->getSwapInterval(), 2);
    EXPECT_FALSE(linked.swapChain->setSwapInterval(0));
}

TEST(GLSwapChainTick, SpinThreadRunsFramesBackToBackUntilStopped)
{
    Harness h(0);
    std::atomic<int> frames{0};
    h.swapChain->setFrameCallback([](void* user) { ++*static_cast<std::atomic<int>*>(user); }, &frames);
    h.swapChain->start();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (frames.load() < 50 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    h.swapChain->stop();
    const int stopped = frames.load();
    EXPECT_GE(stopped, 50);
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(frames.load(), stopped);
    EXPECT_FALSE(h.context->wrongThreadRelease);
}

TEST(GLSwapChainRequest, AttributesAndFallbackOrder)
{
    const struct {
        std::uint32_t buffers;
        std::uint32_t samples;
        int expectedBuffers;
        int sampleBuffers;
    } cases[] = {{1, 1, 2, 0}, {5, 4, 3, 1}};
    for (const auto& c : cases) {
        auto fake = std::make_unique<FakeContext>();
        auto* context = fake.get();
        GLSwapChain swapChain(std::move(fake));
        api::SwapChainRequestDescription request;
        request.bufferCount = c.buffers;
        request.sampleCount = c.samples;
        request.colorFormat = api::TextureFormatRGBA8;
        request.depthFormat = api::TextureFormatDepth24Stencil8;
        request.stencilFormat = api::TextureFormatDepth24Stencil8;
        EXPECT_FALSE(swapChain.requestSwapChainParameters(request));
        EXPECT_EQ(swapChain.getBuffersCount(), std::uint32_t(c.expectedBuffers));
        ASSERT_EQ(context->attempts.size(), 2u);
        EXPECT_TRUE(context->attempts[0].coreProfile);
        EXPECT_FALSE(context->attempts[1].coreProfile);
        for (const auto& attempt : context->attempts) {
            EXPECT_EQ(attempt.colorSize, 24);
            EXPECT_EQ(attempt.alphaSize, 8);
            EXPECT_EQ(attempt.depthSize, 24);
            EXPECT_EQ(attempt.stencilSize, 8);
            EXPECT_EQ(attempt.buffers, c.expectedBuffers);
            EXPECT_EQ(attempt.sampleBuffers, c.sampleBuffers);
            EXPECT_EQ(attempt.samples, int(c.samples));
        }
        EXPECT_EQ(swapChain.getDevice(), nullptr);
        EXPECT_STREQ(swapChain.getBackingRendererIdentifier(), "");
    }
}

TEST(GLSwapChainRequest, UnsupportedFormatsAreRefusedBeforeAnyContext)
{
    const struct {
        std::uint32_t color, depth, stencil;
    } cases[] = {{api::TextureFormatL8, 0, 0}, {api::TextureFormatRGBA8, api::TextureFormatStencil8, 0},
                 {api::TextureFormatRGBA8, 0, api::TextureFormatDepth16}};
    for (const auto& c : cases) {
        auto fake = std::make_unique<FakeContext>();
        auto* context = fake.get();
        GLSwapChain swapChain(std::move(fake));
        api::SwapChainRequestDescription request;
        request.colorFormat = static_cast<api::TextureFormat>(c.color);
        request.depthFormat = static_cast<api::TextureFormat>(c.depth);
        request.stencilFormat = static_cast<api::TextureFormat>(c.stencil);
        EXPECT_FALSE(swapChain.requestSwapChainParameters(request));
        EXPECT_TRUE(context->attempts.empty());
    }
}

TEST(GLSwapChainPresent, NeedsAContext)
{
    Harness h(1);
    h.context->existing = false;
    EXPECT_FALSE(h.swapChain->present(1));
    h.context->existing = true;
    EXPECT_TRUE(h.swapChain->present(1));
    EXPECT_EQ(h.context->swaps, 1);
}

} // namespace
} // namespace F2::renderer::sdl
