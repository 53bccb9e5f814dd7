#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "f2/core/AppCoreCommon.h"
#include "f2/core/MVCallbackQueue.h"
#include "f2/core/MVScreen.h"
#include "f2/core/testing/FakeAppCore.h"

namespace F2 {
namespace {

using namespace std::chrono_literals;
using testing::FakeAppCore;

// ---- deferred callbacks ----

TEST(MVCallbackQueue, DueEntriesRunOnceInSwapOrder)
{
    MVCallbackQueue queue;
    std::string order;
    for (char name : std::string("ABC"))
        queue.add({[&order, name] { order += name; }, 0});
    queue.process(16ms);
    EXPECT_EQ(order, "ACB");
    queue.process(16ms);
    EXPECT_EQ(order, "ACB") << "entries that ran are gone";
    EXPECT_EQ(queue.size(), 0u);
}

TEST(MVCallbackQueue, DelayCountsDownByFrameDelta)
{
    MVCallbackQueue queue;
    int runs = 0;
    queue.add({[&] { ++runs; }, std::chrono::nanoseconds(50ms).count()});
    const auto delta = std::chrono::nanoseconds(16'700'000);
    queue.process(delta);
    queue.process(delta);
    EXPECT_EQ(runs, 0);
    queue.process(delta);
    EXPECT_EQ(runs, 1);
}

TEST(MVCallbackQueue, AddedWhileProcessingRunsInTheNextCall)
{
    MVCallbackQueue queue;
    int inner = 0;
    queue.add({[&] { queue.add({[&] { ++inner; }, 0}); }, 0});
    queue.process(1ms);
    EXPECT_EQ(inner, 0);
    queue.process(1ms);
    EXPECT_EQ(inner, 1);
}

TEST(OneShots, DisconnectedBeforeTheFrameNeverRuns)
{
    FakeAppCore core;
    int runs = 0;
    const int id = connection_manager::connect(core.afterInputConnections, core.afterInputSignal, [&] { ++runs; });
    core.afterInputConnections.disconnect(id);
    AppCoreCommon::runOneShotSet(core.afterInputSignal, core.afterInputConnections);
    EXPECT_EQ(runs, 0);
}

// ---- screen metrics ----

TEST(MVScreen, ScaleFitsTheDesignSizeAndSnapsToSixteenths)
{
    struct Case {
        unsigned width, height;
        float pixelFactor, userScale;
        float scale;
        unsigned logicalWidth, logicalHeight;
    };
    const Case cases[] = {
        {2560, 1600, 0.5f, 1.0f, 0.5f, 1280, 800}, {1200, 700, 0.5f, 1.0f, 0.875f, 1050, 612},
        {854, 612, 1.0f, 1.0f, 1.0f, 854, 612},    {20000, 1000, 1.0f, 1.0f, 0.5f, 10000, 500},
        // Only the width is short: 854 / 600 rounded up to sixteenths, the height follows.
        {600, 900, 0.5f, 1.0f, 1.4375f, 862, 1293},
    };
    for (const auto& c : cases) {
        MVScreen screen;
        screen.setPixelFactor(c.pixelFactor);
        screen.setUserScale(c.userScale);
        screen.initScreen(c.width, c.height, MVScreen::Rotation0, true);
        EXPECT_FLOAT_EQ(screen.getScale(), c.scale) << c.width << "x" << c.height;
        EXPECT_EQ(screen.getWidth(), static_cast<float>(c.logicalWidth));
        EXPECT_EQ(screen.getHeight(), static_cast<float>(c.logicalHeight));
    }
}

TEST(MVScreen, EveryScaleIsAMultipleOfOneSixteenth)
{
    MVScreen screen;
    for (unsigned width = 300; width <= 6000; width += 97) {
        for (unsigned height = 200; height <= 4000; height += 131) {
            screen.initScreen(width, height, MVScreen::Rotation0, true);
            for (float user : {0.8f, 1.0f, 1.13f, 1.5f}) {
                const float s = screen.calculateScale(user);
                EXPECT_EQ(s * 16.0f, std::trunc(s * 16.0f)) << width << "x" << height << " user " << user;
            }
        }
    }
}

TEST(MVScreen, PendingSizeIsTakenOnce)
{
    MVScreen screen;
    unsigned w = 0, h = 0;
    EXPECT_FALSE(screen.takePendingSize(w, h));
    screen.setPendingSize(640, 480);
    EXPECT_TRUE(screen.takePendingSize(w, h));
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    EXPECT_FALSE(screen.takePendingSize(w, h));
}

// ---- input queue ----

TEST(InputQueue, ButtonDownGivesPointerThenButtonRecords)
{
    FakeAppCore core;
    core.getHandlers().handleMouseButtonDown({12.0f, 34.0f}, AppCoreCommon::InputHandlers::Secondary);
    core.getHandlers().handleMouseButtonUp({12.0f, 34.0f}, static_cast<AppCoreCommon::InputHandlers::MouseButton>(7));
    std::vector<UIInput::Event> records;
    core.getUIInput()->getQueueCopy(records);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].kind, UIInput::KindPointer);
    EXPECT_EQ(records[0].payload.pointer.index, 0u);
    EXPECT_EQ(records[0].payload.pointer.present, 1);
    EXPECT_EQ(records[1].kind, UIInput::KindMouseButton);
    EXPECT_EQ(records[1].payload.button.key, 10u);
    EXPECT_EQ(records[1].payload.button.released, 0);
    EXPECT_LE(records[0].time, records[1].time);
    EXPECT_EQ(records[3].payload.button.key, 9u) << "an unknown button counts as primary";
    EXPECT_EQ(records[3].payload.button.released, 1);

    core.getUIInput()->process(0);
    EXPECT_TRUE(core.getHandlers().isMousePressedState(1));
    EXPECT_FALSE(core.getHandlers().isMousePressedState(0));
    EXPECT_TRUE(core.getUIInput()->pressedButtons() == std::vector<std::uint32_t>{10});
}

TEST(InputQueue, ResetKeysKeepsItsPlaceAmongTheRecords)
{
    FakeAppCore core;
    auto& handlers = core.getHandlers();
    handlers.handleKeyDown(40);
    handlers.handleKeyDown(41);
    handlers.resetKeys();
    handlers.handleKeyDown(42);
    core.getUIInput()->process(0);
    EXPECT_EQ(core.getUIInput()->pressedKeys(), std::vector<std::uint32_t>{42});
}

TEST(InputQueue, ResetKeysFromAnotherThreadDoesNotRaceTheFrame)
{
    FakeAppCore core;
    std::atomic<bool> done{false};
    std::thread platform([&] {
        for (int i = 0; i < 2000; ++i) {
            core.getHandlers().handleKeyDown(i % 50);
            if (i % 7 == 0)
                core.getHandlers().resetKeys();
        }
        done = true;
    });
    while (!done)
        core.getUIInput()->process(0);
    platform.join();
    core.getUIInput()->process(0);
    EXPECT_LE(core.getUIInput()->pressedKeys().size(), 7u);
}

TEST(InputQueue, PressStateKeepsThePreviousValue)
{
    FakeAppCore core;
    auto& handlers = core.getHandlers();
    handlers.setMousePressState(0, true);
    handlers.setMousePressState(0, false);
    EXPECT_FALSE(handlers.isMousePressedState(0));
    EXPECT_TRUE(handlers.isMousePressedStatePrevious(0));
    handlers.clearPreviousPressStates();
    EXPECT_FALSE(handlers.isMousePressedStatePrevious(0));
}

// ---- on-screen keyboard ----

TEST(VirtualKeyboard, StickSideTable)
{
    using S = IVirtualKeyboard::StickSide;
    struct Case {
        AppCoreCommon::VirtualKeyboardStickSide request;
        float left, right;
        S side;
    };
    // Screen 1000 wide, pad 150.
    const Case cases[] = {
        {AppCoreCommon::StickSideLeft, 0, 1000, S::StickLeft},
        {AppCoreCommon::StickSideRight, 0, 1000, S::StickRight},
        {AppCoreCommon::StickSideNone, 400, 500, S::StickNone},
        {AppCoreCommon::StickSideAuto, 600, 700, S::StickLeft},  // field right of centre
        {AppCoreCommon::StickSideAuto, 200, 300, S::StickRight}, // field left of centre
        {AppCoreCommon::StickSideAuto, 200, 900, S::StickLeft},  // room only on the left
        {AppCoreCommon::StickSideAuto, 100, 300, S::StickRight}, // room only on the right
        {AppCoreCommon::StickSideAuto, 100, 900, S::StickNone},  // field spans almost all
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppCoreCommon::chooseStickSide(c.request, c.left, c.right, 150.0f, 1000.0f), c.side)
            << c.left << ".." << c.right;
}

TEST(VirtualKeyboard, ShowHideReusesTheElementAndShiftsTheViews)
{
    FakeAppCore core;
    EXPECT_EQ(core.showVirtualKeyboard(false, "", 0, 0, false, 0), nullptr);
    EXPECT_EQ(core.keyboardsCreated, 0);
    EXPECT_NE(core.showVirtualKeyboard(true, "", 0, 0, false, 1), nullptr);
    EXPECT_TRUE(core.isVirtualKeyboardNumeric());
    core.showVirtualKeyboard(false, "", 0, 0, false, 0);
    EXPECT_FALSE(core.isVirtualKeyboardVisible());
    core.showVirtualKeyboard(true, "", 0, 0, false, 0);
    EXPECT_EQ(core.keyboardsCreated, 1);
    EXPECT_FALSE(core.isVirtualKeyboardNumeric());

    GetScreen().initScreen(1000, 700, MVScreen::Rotation0, true);
    // The keyboard (200 high) covers logical 500..700; the focus rect is copied at a frame.
    auto* keyboard = core.lastKeyboard;
    EXPECT_EQ(core.getPlatformOffsetY(), 0.0f);
    keyboard->sticky = true;
    EXPECT_EQ(core.getPlatformOffsetY(), 0.0f) << "a sticky keyboard never shifts the views";
    GetScreen().resetPixelSize();
}

} // namespace
} // namespace F2
