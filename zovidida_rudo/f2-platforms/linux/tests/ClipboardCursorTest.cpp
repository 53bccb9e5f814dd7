#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "f2-platforms/linux/AppCoreLinux.h"

namespace F2 {
namespace {

// A stand-in for the shell's main thread: runs queued work in order until stopped.
class MainThread {
public:
    MainThread()
        : m_thread([this] {
              for (;;) {
                  std::function<void()> work;
                  {
                      std::unique_lock<std::mutex> lock(m_mutex);
                      m_changed.wait(lock, [&] { return m_stop || !m_work.empty(); });
                      if (m_work.empty())
                          return;
                      work = std::move(m_work.front());
                      m_work.pop_front();
                  }
                  work();
              }
          })
    {
    }
    ~MainThread()
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    void post(std::function<void()> work)
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_work.push_back(std::move(work));
        }
        m_changed.notify_all();
    }
    std::thread::id id() const { return m_thread.get_id(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_work;
    bool m_stop = false;
    std::thread m_thread;
};

class ClipboardCursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/clipboard-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_options.dataPath = m_root + "/data";
        m_options.tempPath = m_root + "/cache";
        m_options.archivePath = m_root + "/none.store";
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    std::string m_root;
    AppCoreLinux::Options m_options;
};

TEST_F(ClipboardCursorTest, ClipboardTextGoesThroughTheMainThread)
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 0); // headless unless the run chose a driver
    AppCoreLinux core(m_options);
    EXPECT_EQ(core.getClipboardText(), ""); // no main thread yet
    {
        MainThread main;
        bool initialised = false;
        std::promise<bool> ready;
        main.post([&] { ready.set_value(SDL_Init(SDL_INIT_VIDEO) == 0); });
        initialised = ready.get_future().get();
        if (!initialised)
            GTEST_SKIP() << "no SDL video: " << SDL_GetError();
        core.setMainThread(main.id(), [&](std::function<void()> work) { main.post(std::move(work)); });

        core.setClipboardText("Kestrel \xe2\x82\xac 1.2345");
        EXPECT_EQ(core.getClipboardText(), "Kestrel \xe2\x82\xac 1.2345");
        // On the main thread itself the text is read directly; queueing there would wait on itself.
        std::promise<std::string> direct;
        main.post([&] { direct.set_value(core.getClipboardText()); });
        EXPECT_EQ(direct.get_future().get(), "Kestrel \xe2\x82\xac 1.2345");

        std::promise<void> done;
        main.post([&] {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            done.set_value();
        });
        done.get_future().get();
    }
    core.setMainThread({}, nullptr);
}

TEST_F(ClipboardCursorTest, BusyMainThreadDoesNotStallTheCaller)
{
    AppCoreLinux core(m_options);
    core.setMainThread({}, [](std::function<void()>) {}); // a queue that never runs the work
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(core.getClipboardText(), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(ClipboardCursorTest, CursorChangesReachTheMainThreadOnce)
{
    AppCoreLinux core(m_options);
    int posted = 0;
    core.setMainThread({}, [&](std::function<void()>) { ++posted; });

    core.applyCursor(); // arrow is already shown
    EXPECT_EQ(posted, 0);
    core.setCursor(AppCoreCommon::CursorType(3));
    core.applyCursor();
    core.applyCursor();
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(core.isCursorLocked());
    core.setCursor(AppCoreCommon::CursorType(9)); // unknown: logged, nothing shown
    core.applyCursor();
    EXPECT_EQ(posted, 1);
    core.setCursor(AppCoreCommon::CursorArrow);
    core.applyCursor();
    EXPECT_EQ(posted, 2);
    EXPECT_FALSE(core.isCursorLocked());

    struct Case {
        std::uint32_t type;
        int cursor;
    };
    const Case cases[] = {{0, SDL_SYSTEM_CURSOR_ARROW},  {1, SDL_SYSTEM_CURSOR_HAND},      {2, SDL_SYSTEM_CURSOR_HAND},
                          {3, SDL_SYSTEM_CURSOR_HAND},   {4, SDL_SYSTEM_CURSOR_SIZEWE},    {5, SDL_SYSTEM_CURSOR_SIZENS},
                          {6, SDL_SYSTEM_CURSOR_CROSSHAIR}, {7, SDL_SYSTEM_CURSOR_IBEAM}, {8, SDL_SYSTEM_CURSOR_NO},
                          {9, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(AppCoreLinux::systemCursorFor(c.type), c.cursor) << c.type;
}

} // namespace
} // namespace F2
