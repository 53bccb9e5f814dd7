#include "utils/updater/MVGlobalTasks.h"

#include "mv/arch/VSingletonHolder.h"

namespace F2 {

MVGlobalTasks& MVGlobalTasks::instance()
{
    return VSingletonHolder<MVGlobalTasks>::Instance();
}

bool MVGlobalTasks::add(std::string name, Task task)
{
    Task replaced;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto& slot = m_tasks[std::move(name)];
    replaced = std::move(slot);
    slot = std::move(task);
    return true;
}

void MVGlobalTasks::execute(std::string name, std::string argument, std::function<void(bool)>)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_tasks.find(name);
    if (it != m_tasks.end() && it->second)
        it->second(argument);
}

} // namespace F2
