#pragma once

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace F2 {

// Starts the update task as a process of its own: the file is run directly with an argument
// vector (no shell), in a session of its own, and at most one copy runs at a time. Each
// child is waited for by a small thread of its own, so none is left as a zombie.
class UpdateTaskLauncher {
public:
    static UpdateTaskLauncher& instance();

    // Starts path with no arguments; false when the previous task still runs or the start
    // failed (logged).
    bool launch(const std::string& path);
    bool isRunning() const;
    // The number of tasks this launcher started.
    int launchCount() const { return m_launches.load(); }

private:
    mutable std::mutex m_mutex;
    // Shared with the waiting thread, which clears it when the child has ended.
    std::shared_ptr<std::atomic<bool>> m_running;
    std::atomic<int> m_launches{0};
};

} // namespace F2
