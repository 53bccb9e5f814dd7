#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace F2 {

// Named tasks reachable from anywhere in the process (the user's answers to the update
// service travel through them). One instance, created on first use, never destroyed.
//
// A task runs with the registry's mutex held: it must not call add or execute.
class MVGlobalTasks {
public:
    using Task = std::function<void(std::string)>;

    static MVGlobalTasks& instance();

    // Registers task under name, replacing any task of that name; returns true.
    bool add(std::string name, Task task);
    // Runs the task of that name with a copy of argument; nothing when none is registered.
    // done is not called.
    void execute(std::string name, std::string argument, std::function<void(bool)> done = nullptr);

private:
    std::mutex m_mutex;
    std::map<std::string, Task> m_tasks;
};

} // namespace F2
