#include "f2-platforms/linux/windows/SystemWindow.h"
#include "f2/renderer/testing/StubSwapChain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace F2::renderer::sdl {
namespace {

// Records every call; a secondary window's swap chain must only be driven from outside.
class CountingSwapChain final : public testing::StubSwapChain {
public:
    explicit CountingSwapChain(std::atomic<int>& live) : m_live(live) { ++m_live; }
    ~CountingSwapChain() override { --m_live; }
    bool present(api::PresentFlags) override
    {
        ++presents;
        return true;
    }
    bool setSwapInterval(int) override
    {
        ++intervalChanges;
        return true;
    }

    std::atomic<int> presents{0};
    std::atomic<int> intervalChanges{0};
    int resizes = 0;

private:
    std::atomic<int>& m_live;
};

class SystemWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        }
    }
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    void SetUp() override
    {
        api::ISystemWindow::setSupportCheck([] { return true; });
        SystemWindow::Hooks hooks;
        hooks.manager = &manager;
        hooks.swapChain = [this](SDL_Window*, int, int) {
            ++swapChainsMade;
            return std::make_unique<CountingSwapChain>(liveSwapChains);
        };
        hooks.resize = [](api::ISwapChain& chain, int, int) { ++static_cast<CountingSwapChain&>(chain).resizes; };
        hooks.focusGained = [this] { ++keyResets; };
        SystemWindow::setHooks(hooks);
        SystemWindow::installFactory(manager);
    }

    void TearDown() override
    {
        for (auto* window : manager.getWindows())
            delete window;
        drain();
        EXPECT_EQ(SystemWindow::listedCount(), 0u);
        EXPECT_EQ(liveSwapChains.load(), 0);
        SystemWindow::setHooks({});
        api::ISystemWindow::setSupportCheck(nullptr);
    }

    static void drain()
    {
        while (SystemWindow::runMainThreadTasks() + SystemWindow::runFrameStartTasks() > 0) {
        }
    }

    static SDL_Event windowEvent(SDL_Window* native, SDL_WindowEventID id)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(native);
        event.window.event = static_cast<Uint8>(id);
        return event;
    }

    WindowsManager manager;
    std::atomic<int> swapChainsMade{0};
    std::atomic<int> liveSwapChains{0};
    int keyResets = 0;
};

TEST_F(SystemWindowTest, NativeWindowAppearsOnTheMainThreadAndNeverTicksOnItsOwn)
{
    auto* window = static_cast<SystemWindow*>(manager.createWindow(20, 20, 800, 600));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getNative(), nullptr);
    EXPECT_EQ(window->getSwapChain(), nullptr);

    SystemWindow::runMainThreadTasks();
    ASSERT_NE(window->getNative(), nullptr);
    EXPECT_EQ(SystemWindow::listedCount(), 1u);
    auto* chain = static_cast<CountingSwapChain*>(window->getSwapChain());
    ASSERT_NE(chain, nullptr);
    EXPECT_FLOAT_EQ(window->getScale(), 1.0f);
    EXPECT_TRUE(window->isFocused());

    // Pump the event loop for a while: nothing presents or reclocks the window's swap chain.
    const Uint32 until = SDL_GetTicks() + 100;
    while (SDL_GetTicks() < until) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            SystemWindow::handleEvent(event);
        SystemWindow::runMainThreadTasks();
        SystemWindow::runFrameStartTasks();
        SDL_Delay(5);
    }
    EXPECT_EQ(chain->presents.load(), 0);
    EXPECT_EQ(chain->intervalChanges.load(), 0);
    EXPECT_EQ(manager.getWindows(), std::vector<api::ISystemWindow*>{window});
}

TEST_F(SystemWindowTest, WindowEventsUpdateFocusHiddenAndSize)
{
    auto* window = static_cast<SystemWindow*>(manager.createWindow(0, 0, 640, 480));
    SystemWindow::runMainThreadTasks();
    SDL_Window* native = window->getNative();
    ASSERT_NE(native, nullptr);

    EXPECT_TRUE(SystemWindow::handleEvent(windowEvent(native, SDL_WINDOWEVENT_FOCUS_LOST)));
    EXPECT_FALSE(window->isFocused());
    EXPECT_FALSE(manager.anyFocused());
    SystemWindow::handleEvent(windowEvent(native, SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(window->isFocused());
    EXPECT_EQ(keyResets, 1);

    SystemWindow::handleEvent(windowEvent(native, SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(window->isHidden());
    EXPECT_TRUE(manager.allHidden());
    SystemWindow::handleEvent(windowEvent(native, SDL_WINDOWEVENT_RESTORED));
    EXPECT_FALSE(window->isHidden());

    SystemWindow::handleEvent(windowEvent(native, SDL_WINDOWEVENT_SIZE_CHANGED));
    EXPECT_EQ(static_cast<CountingSwapChain*>(window->getSwapChain())->resizes, 1);
}

TEST_F(SystemWindowTest, UserCloseDestroysTheWindowOnceAtTheNextFrameStart)
{
    auto* window = static_cast<SystemWindow*>(manager.createWindow(0, 0, 640, 480));
    SystemWindow::runMainThreadTasks();
    SDL_Window* native = window->getNative();
    int closes = 0;
    auto connection = window->onClose.connect([&](api::ISystemWindow*) { ++closes; });

    const SDL_Event close = windowEvent(native, SDL_WINDOWEVENT_CLOSE);
    EXPECT_TRUE(SystemWindow::handleEvent(close));
    EXPECT_EQ(SystemWindow::listedCount(), 0u);
    EXPECT_EQ(manager.size(), 1u);
    // A repeated close finds no entry.
    EXPECT_FALSE(SystemWindow::handleEvent(close));

    SystemWindow::runFrameStartTasks();
    EXPECT_EQ(manager.size(), 0u);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(liveSwapChains.load(), 0);
    drain();
    EXPECT_EQ(SDL_GetWindowFromID(SDL_GetWindowID(native)), nullptr);
}

TEST_F(SystemWindowTest, DestroyingInCodeClosesTheNativeWindowAsynchronously)
{
    auto* window = static_cast<SystemWindow*>(manager.createWindow(0, 0, 640, 480));
    SystemWindow::runMainThreadTasks();
    SDL_Window* native = window->getNative();
    const Uint32 id = SDL_GetWindowID(native);
    delete window;
    EXPECT_EQ(manager.size(), 0u);
    EXPECT_EQ(SystemWindow::listedCount(), 0u);
    EXPECT_NE(SDL_GetWindowFromID(id), nullptr);
    drain();
    EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
}

TEST_F(SystemWindowTest, LateCreationTaskIsDropped)
{
    api::ISystemWindow* window = manager.createWindow(0, 0, 640, 480);
    delete window;
    EXPECT_EQ(SystemWindow::runMainThreadTasks(), 1u);
    EXPECT_EQ(swapChainsMade.load(), 0);
    EXPECT_EQ(SystemWindow::listedCount(), 0u);
}

TEST_F(SystemWindowTest, UnsupportedWindowNeverGetsANativeWindow)
{
    api::ISystemWindow::setSupportCheck(nullptr);
    SystemWindow window("Kestrel", 0, 0, 640, 480);
    EXPECT_EQ(SystemWindow::runMainThreadTasks(), 0u);
    EXPECT_EQ(window.getNative(), nullptr);
    EXPECT_EQ(window.getSwapChain(), nullptr);
}

// The frame thread creates and destroys windows while the main thread runs creation tasks and
// window events at the same time; every swap chain made is freed and no task touches a
// destroyed window.
TEST_F(SystemWindowTest, CreationAndDestructionRaceAcrossThreads)
{
    std::atomic<bool> done{false};
    std::thread frameThread([&] {
        for (int i = 0; i < 150; ++i) {
            api::ISystemWindow* window = manager.createWindow(0, 0, 640, 480);
            if (i % 3 == 0)
                std::this_thread::yield();
            if (i % 2 == 0)
                delete window;
            SystemWindow::runFrameStartTasks();
            manager.forEachWindow([](api::ISystemWindow& listed, const WindowsManager::Views&) {
                (void)listed.getSwapChain();
            });
        }
        done = true;
    });
    while (!done) {
        SystemWindow::runMainThreadTasks();
        SDL_Event event;
        while (SDL_PollEvent(&event))
            SystemWindow::handleEvent(event);
    }
    frameThread.join();
    drain();
    EXPECT_EQ(manager.size(), 75u);
    EXPECT_LE(swapChainsMade.load(), 150);
    EXPECT_EQ(liveSwapChains.load(), static_cast<int>(SystemWindow::listedCount()));
}

} // namespace
} // namespace F2::renderer::sdl
