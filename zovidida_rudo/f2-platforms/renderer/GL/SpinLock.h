#pragma once

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace F2::renderer::GL {

// A byte taken by atomic exchange, pausing between attempts. Guards a few list operations or
// counter updates; never held across a GL call or a resource deletion.
class SpinLock {
public:
    void lock()
    {
        while (m_flag.exchange(true, std::memory_order_acquire)) {
            while (m_flag.load(std::memory_order_relaxed))
                pause();
        }
    }
    bool try_lock() { return !m_flag.exchange(true, std::memory_order_acquire); }
    void unlock() { m_flag.store(false, std::memory_order_release); }

private:
    static void pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
    }

    std::atomic<bool> m_flag{false};
};

} // namespace F2::renderer::GL
