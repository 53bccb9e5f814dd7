#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "f2-platforms/osx/renderer/MetalSwapChain.h"
#include "f2-platforms/renderer/METAL/MetalContext.h"
#include "f2-platforms/renderer/METAL/MetalDevice.h"

namespace F2::renderer::osx {
namespace {

// Time moves only when the test says so. Locked: a started chain's display-link thread reads
// and sleeps on it while the test thread advances it.
class ScriptedClock final : public FrameClock {
public:
    TimePoint now() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_current;
    }
    void sleepUntil(TimePoint deadline) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_current = std::max(m_current, deadline);
    }
    void sleepFor(std::chrono::nanoseconds duration) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_slept += duration;
    }
    void advance(std::chrono::nanoseconds step)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_current += step;
    }
    std::chrono::nanoseconds slept() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_slept;
    }

private:
    mutable std::mutex m_mutex;
    TimePoint m_current{};
    std::chrono::nanoseconds m_slept{0};
};

void countFrame(void* user)
{
    ++*static_cast<std::atomic<int>*>(user);
}

struct Window {
    explicit Window(std::set<std::uint32_t> featureSets = {})
    {
        layer.setDevice(std::make_shared<mtl::Device>("Test GPU", std::move(featureSets)));
    }
    mtl::MetalLayer layer;
};

TEST(MetalSwapChain, BackingIdentifierIsTheLastSupportedFeatureSet)
{
    Window level14({10000, 10004});
    Window none;
    EXPECT_STREQ(MetalSwapChain(&level14.layer).getBackingRendererIdentifier(), "Metal 1.4");
    EXPECT_STREQ(MetalSwapChain(&none.layer).getBackingRendererIdentifier(), "Metal 1.0");
    EXPECT_STREQ(MetalSwapChain(&none.layer).getRenderingHarwareIdentifier(), "Test GPU");
}

TEST(MetalSwapChain, RequestRefusesOtherFormatsAndRestartKeepsTheDevice)
{
    Window window;
    MetalSwapChain chain(&window.layer);
    api::SwapChainRequestDescription request;
    request.bufferCount = 7;
    for (auto change : {+[](api::SwapChainRequestDescription& r) { r.depthFormat = api::TextureFormatDepth24; },
                        +[](api::SwapChainRequestDescription& r) { r.stencilFormat = api::TextureFormatStencil8; },
                        +[](api::SwapChainRequestDescription& r) { r.colorFormat = api::TextureFormatRGB8; }}) {
        api::SwapChainRequestDescription bad = request;
        change(bad);
        EXPECT_FALSE(chain.requestSwapChainParameters(bad));
        EXPECT_EQ(chain.getDevice(), nullptr);
    }
    ASSERT_TRUE(chain.requestSwapChainParameters(request));
    api::IDevice* device = chain.getDevice();
    EXPECT_EQ(chain.getBuffersCount(), 3u);
    ASSERT_TRUE(chain.requestSwapChainParameters(request));
    EXPECT_EQ(chain.getDevice(), device);
    Window noDevice;
    noDevice.layer.setDevice(nullptr);
    EXPECT_FALSE(MetalSwapChain(&noDevice.layer).requestSwapChainParameters(request));
}

TEST(MetalSwapChain, SecondaryChainNeverTicksAndSharesTheDevice)
{
    Window mainWindow, secondWindow;
    ScriptedClock clock;
    MetalSwapChain main(&mainWindow.layer, &clock);
    api::SwapChainRequestDescription request;
    request.swapInterval = 0;
    ASSERT_TRUE(main.requestSwapChainParameters(request));
    {
        MetalSwapChain secondary(&secondWindow.layer, &clock);
        ASSERT_TRUE(secondary.requestSwapChainParameters(request));
        MetalSwapChain shared(&secondWindow.layer, &clock);
        ASSERT_TRUE(shared.requestAdditionalSwapChain(&main));
        EXPECT_EQ(shared.getDevice(), main.getDevice());
        std::atomic<int> frames{0};
        shared.setFrameCallback(countFrame, &frames);
        shared.start(); // interval 0: the spin thread turns, but nothing runs
        for (int i = 0; i < 100; ++i) {
            clock.advance(std::chrono::milliseconds(20));
            shared.frameTick();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        shared.stop();
        EXPECT_EQ(frames.load(), 0);
    }
    EXPECT_NE(main.getDevice(), nullptr);
}

TEST(MetalSwapChain, SwapIntervalSkipsTicksWithinNineMillisecondsPerStep)
{
    struct Case {
        int interval;
        int expectedOfSix;
    };
    for (const Case& c : {Case{1, 6}, Case{2, 3}, Case{3, 3}, Case{4, 2}}) {
        Window window;
        ScriptedClock clock;
        MetalSwapChain chain(&window.layer, &clock);
        api::SwapChainRequestDescription request;
        request.swapInterval = c.interval;
        ASSERT_TRUE(chain.requestSwapChainParameters(request));
        std::atomic<int> frames{0};
        chain.setFrameCallback(countFrame, &frames);
        for (int tick = 0; tick < 6; ++tick) {
            clock.advance(std::chrono::microseconds(16667));
            chain.frameTick();
        }
        EXPECT_EQ(frames.load(), c.expectedOfSix) << "interval " << c.interval;
    }
}

TEST(MetalSwapChain, VSyncDelayRunsEveryTickAndSleeps)
{
    Window window;
    ScriptedClock clock;
    MetalSwapChain chain(&window.layer, &clock);
    api::SwapChainRequestDescription request;
    request.swapInterval = 3;
    ASSERT_TRUE(chain.requestSwapChainParameters(request));
    EXPECT_FALSE(chain.setSwapInterval(0));
    chain.setVSyncDelayFunction([] { return std::chrono::microseconds(5000); });
    EXPECT_EQ(chain.getSwapInterval(), 0);
    std::atomic<int> frames{0};
    chain.setFrameCallback(countFrame, &frames);
    chain.frameTick();
    chain.frameTick();
    EXPECT_EQ(frames.load(), 2);
    EXPECT_EQ(clock.slept(), std::chrono::milliseconds(10));
}

TEST(MetalSwapChain, HugePacingValueSleepsAtMostOneSecond)
{
    Window window;
    ScriptedClock clock;
    MetalSwapChain chain(&window.layer, &clock);
    api::SwapChainRequestDescription request;
    ASSERT_TRUE(chain.requestSwapChainParameters(request));
    chain.setVSyncDelayFunction([] { return std::chrono::microseconds(9223372036000000); });
    chain.frameTick();
    EXPECT_EQ(clock.slept(), std::chrono::seconds(1));
}

TEST(MetalSwapChain, UpdateViewportRecordsAWhiteClearOnTheContext)
{
    Window window;
    MetalSwapChain chain(&window.layer);
    ASSERT_TRUE(chain.requestSwapChainParameters({}));
    chain.updateViewport(300, 200, true);
    auto* device = static_cast<Metal::MetalDevice*>(chain.getDevice());
    EXPECT_EQ(device->getImmediateContext()->getViewport(), (F2::rect_t<unsigned>{0, 0, 300, 200}));
    EXPECT_TRUE(device->getImmediateContext()->hasPendingClear());
    EXPECT_EQ(device->getImmediateContext()->pendingClearColor(), F2::Color(255, 255, 255, 255));
    EXPECT_EQ(window.layer.drawableWidth(), 300u);
    EXPECT_TRUE(chain.present(1));
}

} // namespace
} // namespace F2::renderer::osx
