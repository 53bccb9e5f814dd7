#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

namespace F2 {

// A fixed pool of worker threads running jobs from one first-in, first-out queue; each
// job hands its result (or its exception) back through a future.
//
// Threads: any thread may submit; jobs run on the workers, in parallel, in queue order.
// Callers that need a result on the frame thread hand it over themselves.
class MVThreadManager {
public:
    // count 0: as many workers as hardware threads, at most 4 and at least 1.
    explicit MVThreadManager(unsigned long count = 0);
    // Stops the pool; jobs still queued are discarded (their futures report a broken promise).
    ~MVThreadManager();

    MVThreadManager(const MVThreadManager&) = delete;
    MVThreadManager& operator=(const MVThreadManager&) = delete;

    // Queues function(arguments...). Once the pool has stopped the job is dropped and the
    // returned future is not valid.
    template <class Function, class... Arguments>
    auto start(Function&& function, Arguments&&... arguments)
        -> std::future<std::invoke_result_t<std::decay_t<Function>, std::decay_t<Arguments>...>>;

    // Rejects new jobs, lets each worker finish the job it is running and joins the
    // workers; queued jobs are not run. A second call returns at once.
    void stop();

    std::size_t threadCount() const { return threads.size(); }

    // The worker count that count 0 gives for a machine reporting this many hardware threads.
    static unsigned long automaticThreadCount(unsigned hardwareThreads);

private:
    void workerLoop();

    std::deque<std::thread> threads;
    std::deque<std::function<void()>> jobs;
    std::mutex mutex;
    std::condition_variable condition;
    bool running = true;
};

template <class Function, class... Arguments>
auto MVThreadManager::start(Function&& function, Arguments&&... arguments)
    -> std::future<std::invoke_result_t<std::decay_t<Function>, std::decay_t<Arguments>...>>
{
    using Result = std::invoke_result_t<std::decay_t<Function>, std::decay_t<Arguments>...>;

    // std::function needs a copyable target, the task is move-only: share it.
    auto task = std::make_shared<std::packaged_task<Result()>>(
        [function = std::forward<Function>(function),
         ... arguments = std::forward<Arguments>(arguments)]() mutable -> Result {
            return std::invoke(std::move(function), std::move(arguments)...);
        });
    std::future<Result> result = task->get_future();
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!running)
            return {};
        jobs.emplace_back([task] { (*task)(); });
    }
    condition.notify_one();
    return result;
}

} // namespace F2
