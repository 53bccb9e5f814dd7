#pragma once

#include <atomic>
#include <mutex>

// Holds the one process-wide instance of T. The instance is created with T's default
// constructor on first use and never destroyed, so it stays usable from other statics'
// destructors and from threads still running at exit.
//
// Callers either go through Instance() or read pInstance_ directly; a caller that stores
// into pInstance_ itself must do so before any other thread can ask for the instance.
template <class T>
class VSingletonHolder {
public:
    VSingletonHolder() = delete;

    static T& Instance()
    {
        if (T* existing = std::atomic_ref<T*>(pInstance_).load(std::memory_order_acquire))
            return *existing;

        // Two threads reaching first use together must not both construct: the second
        // one waits here and then finds the first one's instance.
        std::lock_guard<std::mutex> lock(creationMutex_);
        T* instance = std::atomic_ref<T*>(pInstance_).load(std::memory_order_relaxed);
        if (!instance) {
            instance = new T();
            std::atomic_ref<T*>(pInstance_).store(instance, std::memory_order_release);
        }
        return *instance;
    }

    static inline T* pInstance_ = nullptr;

private:
    static inline std::mutex creationMutex_;
};
