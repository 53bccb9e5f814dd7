#include "f2/core/SecondaryWindowManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace F2 {
namespace {

using renderer::api::ISystemWindow;

constexpr unsigned kAlive = 0xA11CE;

class FakeWindow final : public ISystemWindow {
public:
    FakeWindow(WindowsManager& manager, std::atomic<int>& destroyed) : m_manager(manager), m_destroyed(destroyed) {}
    ~FakeWindow() override
    {
        m_manager.deleteWindow(this);
        m_magic = 0;
        ++m_destroyed;
    }
    bool isFocused() const override { return alive() && m_focused; }
    bool isHidden() const override { return m_hidden; }
    renderer::api::ISwapChain* getSwapChain() const override { return nullptr; }
    float getScale() const override { return 1.0f; }
    bool alive() const { return m_magic == kAlive; }

    bool m_focused = false;
    bool m_hidden = false;

private:
    WindowsManager& m_manager;
    std::atomic<int>& m_destroyed;
    volatile unsigned m_magic = kAlive;
};

class FakeContent final : public IWindowContent {
public:
    explicit FakeContent(float height, std::atomic<int>& released) : m_height(height), m_released(released) {}
    void placeAt(float x, float y) override { m_x = x, m_y = y; }
    WindowRect absoluteRect() const override { return {m_x, m_y, m_x + 200.0f, m_y + m_height}; }
    void release() override { ++m_released; }

private:
    float m_height;
    float m_x = 0, m_y = 0;
    std::atomic<int>& m_released;
};

class WindowsManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ISystemWindow::setSupportCheck([] { return true; });
        manager = std::make_unique<WindowsManager>();
        manager->setWindowFactory([this](const std::string&, int, int, unsigned, unsigned) {
            return std::make_unique<FakeWindow>(*manager, destroyed);
        });
        manager->setContentFactory([this] { return std::make_unique<FakeContent>(contentHeight, released); });
    }
    void TearDown() override
    {
        manager.reset();
        ISystemWindow::setSupportCheck(nullptr);
    }

    std::unique_ptr<WindowsManager> manager;
    std::atomic<int> destroyed{0};
    std::atomic<int> released{0};
    float contentHeight = 50.25f;
};

TEST_F(WindowsManagerTest, CreatesNothingWhenUnsupported)
{
    ISystemWindow::setSupportCheck(nullptr);
    EXPECT_EQ(manager->createWindow(0, 0, 640, 480), nullptr);
    EXPECT_TRUE(manager->getWindows().empty());
    EXPECT_FALSE(manager->isSupported());
}

TEST_F(WindowsManagerTest, CreatesListsAndClosesWindows)
{
    manager->setViewHeightSource([] { return std::optional<float>(100.5f); });
    ISystemWindow* first = manager->createWindow(0, 0, 640, 480);
    ISystemWindow* second = manager->createWindow(10, 10, 640, 480);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(manager->size(), 2u);

    // Windows stack below the current view, each at a whole-unit offset.
    const auto order = manager->getWindows();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_FLOAT_EQ(manager->getWindowBounds(order[0])->top, 100.5f);
    EXPECT_FLOAT_EQ(manager->getWindowBounds(order[1])->top, 151.0f);
    EXPECT_EQ(manager->findWindow(100.0f, 100.5f), order[0]);
    EXPECT_EQ(manager->findWindow(200.0f, 151.0f + 50.25f), order[1]);
    EXPECT_EQ(manager->findWindow(201.0f, 120.0f), nullptr);

    int closes = 0;
    auto connection = first->onClose.connect([&](ISystemWindow* window) {
        EXPECT_EQ(window, first);
        ++closes;
    });
    EXPECT_TRUE(manager->deleteWindow(first));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(released.load(), 1);
    EXPECT_FALSE(manager->deleteWindow(first));
    EXPECT_EQ(closes, 1);
    EXPECT_FLOAT_EQ(manager->getWindowBounds(second)->top, 100.5f);
    // deleteWindow leaves the object to its owner; the destructor's own call finds nothing.
    delete first;
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(closes, 1);

    // Destroying the window object is how code closes it.
    delete second;
    EXPECT_TRUE(manager->getWindows().empty());
    EXPECT_EQ(released.load(), 2);
}

TEST_F(WindowsManagerTest, StartsAtTheTopWithoutAShownView)
{
    manager->setViewHeightSource([] { return std::optional<float>(); });
    ISystemWindow* window = manager->createWindow(0, 0, 640, 480);
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(manager->getWindowBounds(window)->top, 0.0f);
}

TEST_F(WindowsManagerTest, FocusAndHiddenSummaries)
{
    EXPECT_TRUE(manager->allHidden());
    auto* a = static_cast<FakeWindow*>(manager->createWindow(0, 0, 640, 480));
    auto* b = static_cast<FakeWindow*>(manager->createWindow(0, 0, 640, 480));
    EXPECT_FALSE(manager->anyFocused());
    b->m_focused = true;
    EXPECT_TRUE(manager->anyFocused());
    a->m_hidden = true;
    EXPECT_FALSE(manager->allHidden());
    b->m_hidden = true;
    EXPECT_TRUE(manager->allHidden());
}

TEST_F(WindowsManagerTest, ClosingDuringIterationSkipsTheClosedWindow)
{
    std::vector<ISystemWindow*> created;
    for (int i = 0; i < 4; ++i)
        created.push_back(manager->createWindow(0, 0, 640, 480));
    const auto order = manager->getWindows();
    int visits = 0;
    manager->forEachWindow([&](ISystemWindow& window, const WindowsManager::Views&) {
        ++visits;
        EXPECT_TRUE(static_cast<FakeWindow&>(window).alive());
        if (&window == order[0]) {
            delete order[1];
            delete order[2];
        }
    });
    EXPECT_EQ(visits, 2);
    EXPECT_EQ(manager->size(), 2u);
}

TEST_F(WindowsManagerTest, WindowsClosedOnAnotherThreadAreNeverVisitedAfterFree)
{
    std::atomic<bool> stop{false};
    std::atomic<bool> walking{false};
    std::atomic<int> deadVisits{0};
    std::atomic<int> visits{0};
    std::thread frameThread([&] {
        while (!walking)
            std::this_thread::yield();
        // Keep a few windows listed and keep closing the oldest, until the walker has seen plenty.
        for (int i = 0; i < 5000 || visits < 1000; ++i) {
            manager->createWindow(0, 0, 640, 480);
            if (auto windows = manager->getWindows(); windows.size() > 4)
                delete windows.front();
        }
        stop = true;
    });
    while (!stop) {
        walking = true;
        manager->forEachWindow([&](ISystemWindow& window, const WindowsManager::Views& views) {
            ++visits;
            // Give the other thread every chance to close this window under us.
            std::this_thread::yield();
            if (!static_cast<FakeWindow&>(window).alive() || !views.content)
                ++deadVisits;
        });
        (void)manager->findWindow(10.0f, 10.0f);
        (void)manager->anyFocused();
    }
    frameThread.join();
    EXPECT_GT(visits.load(), 0);
    EXPECT_EQ(deadVisits.load(), 0);
}

TEST_F(WindowsManagerTest, DestroyingTheManagerDeletesItsWindowsOnce)
{
    int closes = 0;
    ISystemWindow* window = manager->createWindow(0, 0, 640, 480);
    auto connection = window->onClose.connect([&](ISystemWindow*) { ++closes; });
    manager->createWindow(0, 0, 640, 480);
    manager.reset();
    EXPECT_EQ(destroyed.load(), 2);
    // The window destructors re-enter a manager that no longer lists them.
    EXPECT_EQ(closes, 0);
}

TEST(WindowsManagerInstance, IsOneProcessWideObject)
{
    std::atomic<WindowsManager*> seen[2] = {nullptr, nullptr};
    std::thread other([&] { seen[1] = &WindowsManager::instance(); });
    seen[0] = &WindowsManager::instance();
    other.join();
    EXPECT_EQ(seen[0].load(), seen[1].load());
}

} // namespace
} // namespace F2
