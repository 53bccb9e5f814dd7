#include "f2-platforms/linux/services/testing/ScriptedFileDialogs.h"

#include <chrono>

namespace F2::testing {

void ScriptedFileDialogs::answer(std::optional<std::string> path)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(std::move(path));
}

void ScriptedFileDialogs::hold()
{
    std::lock_guard lock(m_mutex);
    m_held = true;
}

void ScriptedFileDialogs::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_held = false;
    }
    m_changed.notify_all();
}

bool ScriptedFileDialogs::waitForCalls(std::size_t count, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_calls.size() >= count; });
}

std::vector<ScriptedFileDialogs::Call> ScriptedFileDialogs::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::optional<std::string> ScriptedFileDialogs::respond(Call call)
{
    std::unique_lock lock(m_mutex);
    m_calls.push_back(std::move(call));
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return !m_held; });
    if (m_answers.empty())
        return std::nullopt;
    auto result = std::move(m_answers.front());
    m_answers.pop_front();
    return result;
}

std::optional<std::string> ScriptedFileDialogs::openFile(const std::string& message,
                                                         const std::vector<std::string>& types)
{
    return respond({"open", message, types, {}});
}

std::optional<std::string> ScriptedFileDialogs::saveFile(const std::string& title, const std::string& defaultPath,
                                                         const std::vector<std::string>& patterns)
{
    return respond({"save", title, patterns, defaultPath});
}

std::optional<std::string> ScriptedFileDialogs::selectFolder(const std::string& title)
{
    return respond({"folder", title, {}, {}});
}

void ScriptedFileDialogs::alert(const std::string& title, const std::string& message)
{
    respond({"alert", title, {message}, {}});
}

} // namespace F2::testing
