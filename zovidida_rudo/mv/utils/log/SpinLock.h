#pragma once

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace F2 {

// Guards the memory and file sinks: each critical section is one format and one append,
// too short to be worth a sleeping mutex.
class SpinLock {
public:
    void lock() noexcept
    {
        while (m_locked.exchange(1, std::memory_order_acquire) != 0) {
#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();
#endif
        }
    }

    bool try_lock() noexcept { return m_locked.exchange(1, std::memory_order_acquire) == 0; }

    void unlock() noexcept { m_locked.store(0, std::memory_order_release); }

private:
    std::atomic<int> m_locked{0};
};

} // namespace F2
