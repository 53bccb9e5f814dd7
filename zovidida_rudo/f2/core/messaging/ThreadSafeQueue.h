#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace F2 {

// A locked first-in, first-out queue. push and pop are for producer and consumer threads;
// try_pop never waits, not even for the lock, so the frame thread can drain it without
// stalling behind a producer.
template <typename T>
class ThreadSafeQueue {
public:
    ThreadSafeQueue() = default;
    virtual ~ThreadSafeQueue() = default;

    ThreadSafeQueue(const ThreadSafeQueue&) = delete;
    ThreadSafeQueue& operator=(const ThreadSafeQueue&) = delete;

    void push(T item)
    {
        std::lock_guard<std::mutex> lock(mutex);
        items.push_back(std::move(item));
        condition.notify_one();
    }

    // False when the queue is empty or another thread holds its lock right now.
    bool try_pop(T& item)
    {
        std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
        if (!lock.owns_lock() || items.empty())
            return false;
        item = std::move(items.front());
        items.pop_front();
        return true;
    }

    // Waits until an item is there.
    T pop()
    {
        std::unique_lock<std::mutex> lock(mutex);
        condition.wait(lock, [this] { return !items.empty(); });
        T item = std::move(items.front());
        items.pop_front();
        return item;
    }

    void clear()
    {
        std::deque<T> dropped;
        {
            std::lock_guard<std::mutex> lock(mutex);
            dropped.swap(items);
        }
        // Items are destroyed outside the lock: their destructors may push again.
    }

    bool empty() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return items.empty();
    }

private:
    std::deque<T> items;
    mutable std::mutex mutex;
    std::condition_variable condition;
};

} // namespace F2
