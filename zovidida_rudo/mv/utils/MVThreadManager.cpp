#include "mv/utils/MVThreadManager.h"

#include <algorithm>
#include <system_error>

#include "mv/utils/log/Logger.h"

namespace F2 {

unsigned long MVThreadManager::automaticThreadCount(unsigned hardwareThreads)
{
    // A machine that does not report its thread count still gets one worker: with none,
    // every queued job would wait forever.
    return std::clamp<unsigned long>(hardwareThreads, 1, 4);
}

MVThreadManager::MVThreadManager(unsigned long count)
{
    if (count == 0)
        count = automaticThreadCount(std::thread::hardware_concurrency());

    try {
        for (unsigned long i = 0; i < count; ++i)
            threads.emplace_back([this] { workerLoop(); });
    } catch (const std::system_error& error) {
        // Joinable threads must not be left behind when construction fails.
        F2::GetLogger()->error("Can't start a worker thread: {}", error.what());
        stop();
        throw;
    }
}

MVThreadManager::~MVThreadManager()
{
    stop();
}

void MVThreadManager::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!running)
            return;
        running = false;
    }
    condition.notify_all();
    for (std::thread& thread : threads) {
        if (thread.joinable())
            thread.join();
    }

    // Dropping the queued tasks breaks their promises, so a caller waiting on one of their
    // futures gets an error instead of waiting forever.
    std::deque<std::function<void()>> discarded;
    {
        std::lock_guard<std::mutex> lock(mutex);
        discarded.swap(jobs);
    }
}

void MVThreadManager::workerLoop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex);
            condition.wait(lock, [this] { return !running || !jobs.empty(); });
            if (!running)
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        // The packaged task keeps any exception for its future.
        job();
    }
}

} // namespace F2
