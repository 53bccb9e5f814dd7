#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "f2/core/AppCoreCommon.h"
#include "f2/core/LocalStorage.h"
#include "f2/core/MVRenderer.h"
#include "f2/core/MVScreen.h"
#include "f2/core/MVTypesettedString.h"
#include "f2/core/messaging/MVMessageQueueImpl.h"
#include "f2/core/testing/FakeAppCore.h"
#include "mv/utils/Timer.h"

namespace F2::frametest {
F2_DECLARE_EVENT(EventFrameProbe, int);
}

namespace F2 {
namespace {

using namespace testing;
using frametest::EventFrameProbe;

std::int64_t g_nowNs = 0;
std::int64_t fakeClock()
{
    return g_nowNs;
}
std::int64_t fakeTimerClock()
{
    return g_nowNs / 1000;
}

FakeApplication* g_nextApplication = nullptr;
IApplication* makeApplication()
{
    return g_nextApplication;
}

// A core with a recording swap chain and application, its clock under the test's control.
class FrameLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_nowNs = 1'000'000'000'000;
        Timer::setClock(&fakeTimerClock);
        GetScreen().resetPixelSize();
        GetScreen().setPixelFactor(1.0f);
        GetScreen().setUserScale(1.0f);
        auto& renderer = GetRenderer();
        renderer.setCommandBufferBuilder(&frameBuilder);
        renderer.setFrameCanvas(&frameCanvas);
        core.setClock(&fakeClock);
        g_nextApplication = &application;
        IApplication::setFactory(&makeApplication);
        application.viewManager.current = &mainView;
    }
    void TearDown() override
    {
        auto& renderer = GetRenderer();
        renderer.setCommandBufferBuilder(nullptr);
        renderer.setFrameCanvas(nullptr);
        IApplication::setFactory(nullptr);
        Timer::setClock(nullptr);
        CoreConfig::vsyncRate = -1;
    }
    // Start-up as the platform drives it.
    void start(bool loading)
    {
        ASSERT_TRUE(core.createApp(false));
        core.initViewPort(1280, 800, true);
        core.renderLoadingScreen(loading);
        core.runApp();
    }
    void advance(std::chrono::milliseconds step)
    {
        g_nowNs += std::chrono::duration_cast<std::chrono::nanoseconds>(step).count();
    }

    Trace trace;
    FakeBuilder frameBuilder{&trace, "frame"};
    FakeFrameCanvas frameCanvas{&trace};
    FakeApplication application{&trace};
    FakeView mainView{&trace, "main"};
    FakeAppCore core{&trace};
};

TEST_F(FrameLoop, StartUpShowsOneBlackFrameThenTheLoadingScreen)
{
    application.loadingBackground = Color(10, 20, 30, 0);
    ASSERT_TRUE(core.createApp(false));
    ASSERT_TRUE(core.createApp(false)) << "a second call keeps the application";
    core.initViewPort(1280, 800, true);
    const Trace expected = {
        "builder2.start",  "builder2.bindFramebuffer", "builder2.viewport", "builder2.clear #000000ff",
        "builder2.build",  "submit builder2",          "queue.present",     "swapchain.present",
        "app.init",
        // The loading screen's builder (made with the swap chain): clear forced opaque.
        "builder1.start",  "builder1.bindFramebuffer", "builder1.viewport 1280x800",
        "builder1.clear #0a141eff", "builder1.build", "submit builder1", "swapchain.present",
    };
    EXPECT_EQ(trace, expected);

    trace.clear();
    core.initViewPort(1280, 800, true);
    EXPECT_TRUE(trace.empty()) << "the size in force changes nothing";
}

TEST_F(FrameLoop, StepsOfADrawnFrameInOrder)
{
    start(false);
    FakeView beneath{&trace, "beneath"};
    mainView.beneath = &beneath;
    trace.clear();

    connection_manager::connect(core.frameStartConnections, core.frameStartSignal, [&] { trace.push_back("oneshot.start"); });
    connection_manager::connect(core.afterInputConnections, core.afterInputSignal, [&] { trace.push_back("oneshot.afterInput"); });
    connection_manager::connect(core.frameEndConnections, core.frameEndSignal, [&] { trace.push_back("oneshot.end"); });
    Timer t0([&] { trace.push_back("timer.start"); }, std::chrono::milliseconds(0), false, Timer::StartFrame);
    Timer t1([&] { trace.push_back("timer.beforeDraw"); }, std::chrono::milliseconds(0), false, Timer::BeforeDraw);
    Timer t2([&] { trace.push_back("timer.end"); }, std::chrono::milliseconds(0), false, Timer::EndFrame);
    t0.start();
    t1.start();
    t2.start();
    core.addBeforeDrawHandler({[&] { trace.push_back("deferred"); }, 0});
    auto handler = core.getMessageQueue()->appendHandler<EventFrameProbe>([&](int) { trace.push_back("bus"); });
    core.getMessageQueue()->send<EventFrameProbe>(1);

    core.renderFrame();
    const Trace expected = {
        "app.backgroundWorker", "oneshot.start", "timer.start", "deferred", "oneshot.afterInput", "timer.beforeDraw",
        "frame.start", "frame.bindFramebuffer", "frame.viewport", "frame.clear #000000ff", "canvas.clear",
        "beneath.update", "beneath.render", "main.update", "views.delayedHandlers", "main.render",
        "app.drawOverlays", "canvas.flush", "frame.build", "submit frame", "bus", "queue.present",
        "swapchain.present", "oneshot.end", "timer.end",
    };
    EXPECT_EQ(trace, expected);
}

Trace* g_hookTrace = nullptr;
AppCoreCommon* g_hookExitCore = nullptr;

void recordingAutomationHook()
{
    if (g_hookTrace)
        g_hookTrace->push_back("automation");
    if (g_hookExitCore)
        g_hookExitCore->exitApp();
}

TEST_F(FrameLoop, TheAutomationHookRunsFirstInEveryFrameLoadingOrNot)
{
    start(true);
    g_hookTrace = &trace;
    core.setAutomationFrameHook(&recordingAutomationHook);
    for (const bool loading : {true, false}) {
        core.renderLoadingScreen(loading);
        trace.clear();
        core.renderFrame();
        ASSERT_GE(trace.size(), 2u) << "loading " << loading;
        EXPECT_EQ(trace[0], "automation") << "loading " << loading;
        EXPECT_EQ(trace[1], "app.backgroundWorker") << "loading " << loading;
    }

    // An exit the hook asks for ends the client after that frame; no frame runs after it.
    g_hookExitCore = &core;
    core.renderFrame();
    g_hookExitCore = nullptr;
    EXPECT_TRUE(core.isStopped());
    trace.clear();
    core.renderFrame();
    EXPECT_TRUE(trace.empty());
    core.setAutomationFrameHook(nullptr);
    g_hookTrace = nullptr;
}

TEST_F(FrameLoop, WhileLoadingDeferredWorkWaitsButTimersAndTheBusRun)
{
    start(true);
    trace.clear();
    int deferred = 0;
    int timers = 0;
    int bus = 0;
    core.addBeforeDrawHandler({[&] { ++deferred; }, 0});
    Timer timer([&] { ++timers; }, std::chrono::milliseconds(0), false, Timer::StartFrame);
    timer.start();
    auto handler = core.getMessageQueue()->appendHandler<EventFrameProbe>([&](int) { ++bus; });
    core.getMessageQueue()->send<EventFrameProbe>(1);
    GetScreen().setPendingSize(1000, 700);

    core.renderFrame();
    EXPECT_EQ(deferred, 0);
    EXPECT_EQ(timers, 1);
    EXPECT_EQ(bus, 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "swapchain.present"), 0) << "nothing is drawn while loading";
    EXPECT_TRUE(GetScreen().isSizeChanged()) << "a resize waits for the loading flag to clear";

    core.renderLoadingScreen(false);
    core.renderFrame();
    EXPECT_EQ(deferred, 1);
    EXPECT_FALSE(GetScreen().isSizeChanged());
    EXPECT_EQ(GetScreen().getPixelWidth(), 1000u);
}

TEST_F(FrameLoop, HiddenWindowDrawsAboutOnceASecond)
{
    start(false);
    core.renderFrame();
    core.setHiddenState(true);
    int frames = 0;
    application.onBackgroundWork = [&] { ++frames; };

    advance(std::chrono::milliseconds(500));
    core.renderFrame();
    EXPECT_EQ(frames, 0);
    ASSERT_EQ(core.sleeps.size(), 1u);
    EXPECT_EQ(core.sleeps[0], std::chrono::milliseconds(10));

    advance(std::chrono::milliseconds(700)); // 1.2 s after the last drawn frame
    core.renderFrame();
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(core.sleeps.size(), 1u);

    // A visible secondary window keeps the normal rate.
    core.secondaryWindowVisible = true;
    advance(std::chrono::milliseconds(16));
    core.renderFrame();
    EXPECT_EQ(frames, 2);
}

TEST_F(FrameLoop, FramesWithoutApplicationOrBlockedDoNothingAndKeepNoLock)
{
    FakeAppCore bare;
    bare.renderFrame();
    EXPECT_TRUE(bare.frameLock.try_lock());
    bare.frameLock.unlock();

    start(false);
    trace.clear();
    application.viewManager.blocked = true;
    core.renderFrame();
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(core.frameLock.try_lock());
    core.frameLock.unlock();
}

TEST_F(FrameLoop, ExitInsideAFrameRunsAfterItAndOnlyOnce)
{
    start(false);
    int exitSignals = 0;
    auto connection = core.exitSignal.connect([&] { ++exitSignals; });
    // An exit asked from within the frame (as an automation hook may) must not deadlock.
    application.onBackgroundWork = [&] { core.exitApp(); };
    core.renderFrame();
    EXPECT_EQ(application.exits, 1);
    EXPECT_TRUE(core.isStopped());

    application.onBackgroundWork = nullptr;
    core.exitApp();
    EXPECT_EQ(exitSignals, 2) << "a second exit raises the signal again";
    EXPECT_EQ(application.exits, 1) << "but does not exit the application twice";

    trace.clear();
    core.renderFrame();
    EXPECT_TRUE(trace.empty()) << "a stopped core draws nothing";
}

TEST_F(FrameLoop, ExitFromAnotherThreadWaitsForTheFrame)
{
    start(false);
    std::atomic<bool> inFrame{false};
    std::atomic<bool> release{false};
    application.onBackgroundWork = [&] {
        inFrame = true;
        while (!release)
            std::this_thread::yield();
    };
    std::thread frame([&] { core.renderFrame(); });
    while (!inFrame)
        std::this_thread::yield();
    std::thread exiter([&] { core.exitApp(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(application.exits, 0) << "exit waits while the frame holds the lock";
    release = true;
    frame.join();
    exiter.join();
    EXPECT_EQ(application.exits, 1);
}

TEST_F(FrameLoop, FpsTextShowsThePreviousFramesFigures)
{
    start(false);
    core.setFPSCounterVisible(true);
    ASSERT_NE(core.getFPSText(), nullptr);
    EXPECT_TRUE(core.getFPSText()->text().empty());
    core.renderFrame();
    EXPECT_FALSE(core.getFPSText()->text().empty());
    core.setFPSCounterVisible(false);
    EXPECT_EQ(core.getFPSText(), nullptr);
}

// ---- swap chain settings ----

class TempDir {
public:
    TempDir()
    {
        const char* base = std::getenv("TMPDIR");
        path = std::string(base && *base ? base : "/tmp") + "/kestrel-core-XXXXXX";
        if (!::mkdtemp(path.data()))
            path.clear();
    }
    ~TempDir()
    {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
    std::string path;
};

TEST(SwapChainSettings, IntervalAndSamplesFromTheSettings)
{
    struct Case {
        const char* limitFPS;      // null: key absent
        const char* multisampling; // null: key absent
        bool storage;
        bool disableMultisampling;
        int vsyncRate;
        int interval;
        unsigned samples;
    };
    const Case cases[] = {
        {nullptr, nullptr, true, false, -1, 2, 1}, {"off", nullptr, true, false, -1, 1, 1},
        {"on", "on", true, false, -1, 2, 4},       {"off", "off", true, false, 0, 0, 1},
        {nullptr, "on", true, true, -1, 2, 1},     {nullptr, nullptr, false, false, -1, 2, 1},
    };
    for (const auto& c : cases) {
        TempDir dir;
        ASSERT_FALSE(dir.path.empty());
        FakeAppCore core;
        if (c.storage) {
            core.setLocalStorage(LocalStorage::CreateLocalStorage(dir.path + "/localstorage"));
            if (c.limitFPS)
                core.getLocalStorage()->set("LimitFPS", c.limitFPS);
            if (c.multisampling)
                core.getLocalStorage()->set("Multisampling", c.multisampling);
        }
        if (c.disableMultisampling)
            core.disableMultisampling();
        CoreConfig::vsyncRate = c.vsyncRate;
        ASSERT_NE(core.getSwapChain(), nullptr);
        CoreConfig::vsyncRate = -1;
        const auto& request = core.swapChain()->request;
        EXPECT_EQ(request.swapInterval, c.interval) << (c.limitFPS ? c.limitFPS : "absent");
        EXPECT_EQ(request.sampleCount, c.samples);
        EXPECT_EQ(request.bufferCount, 2u);
        EXPECT_EQ(request.colorFormat, renderer::api::TextureFormatRGBA8);

        core.setLimitFPS(false);
        EXPECT_EQ(core.swapChain()->swapInterval, 1) << "applies at once";
        core.setLimitFPS(true);
        EXPECT_EQ(core.swapChain()->swapInterval, 2);
        GetRenderer().setCommandBufferBuilder(nullptr);
    }
}

TEST(SwapChainSettings, WhatTheCoreMadeWithTheDeviceGoesBeforeTheDevice)
{
    ASSERT_EQ(GetRenderer().getCommandBufferBuilder(), nullptr);
    {
        // The platform core owns the swap chain (and so the device) as a member: by the time the
        // base class's destructor runs they are gone, so nothing may be left for it to free.
        FakeAppCore core;
        ASSERT_NE(core.getDevice(), nullptr);
        EXPECT_NE(GetRenderer().getCommandBufferBuilder(), nullptr) << "the frame's builder, made with the device";
    }
    EXPECT_EQ(GetRenderer().getCommandBufferBuilder(), nullptr) << "no builder of a freed device is left behind";

    // Given back early, the core makes a new swap chain on the next request.
    FakeAppCore core;
    auto* first = core.getSwapChain();
    ASSERT_NE(first, nullptr);
    core.releaseSwapChainObjects();
    EXPECT_EQ(GetRenderer().getCommandBufferBuilder(), nullptr);
    EXPECT_NE(core.getSwapChain(), nullptr);
    core.releaseSwapChainObjects();
}

TEST(SwapChainSettings, NoSwapChainLeavesTheCoreWithoutDevice)
{
    FakeAppCore core;
    core.canCreateSwapChain = false;
    EXPECT_EQ(core.getSwapChain(), nullptr);
    EXPECT_EQ(core.getDevice(), nullptr);
    core.initViewPort(800, 600, true); // nothing to present; must not crash
    GetScreen().resetPixelSize();
}

TEST(EventIds, FetchAddReturnsThePreviousValue)
{
    FakeAppCore core;
    EXPECT_EQ(core.fetchAddNextEventId(), 0u);
    EXPECT_EQ(core.fetchAddNextEventId(), 1u);
    EXPECT_EQ(core.fetchNextEventId(), 2u);
    core.resetNextEventId();
    EXPECT_EQ(core.fetchNextEventId(), 0u);
}

} // namespace
} // namespace F2
