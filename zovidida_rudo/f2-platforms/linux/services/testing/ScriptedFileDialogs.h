#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "f2-platforms/linux/services/FileDialogs.h"

namespace F2::testing {

// File dialogs that answer from a script and record what they were asked. With hold(), each
// dialog stays "open" until release() so tests can act while one is showing.
class ScriptedFileDialogs : public IFileDialogs {
public:
    struct Call {
        std::string kind; // "open", "save", "folder", "alert"
        std::string title;
        std::vector<std::string> filters; // types for open, patterns for save
        std::string defaultPath;
    };

    // The next dialog's answer; nullopt is a cancel. Without a scripted answer, cancel.
    void answer(std::optional<std::string> path);
    void hold();
    void release();
    // Waits until count calls have been made (a held dialog counts once it has opened).
    bool waitForCalls(std::size_t count, int timeoutMs = 5000);
    std::vector<Call> calls() const;

    std::optional<std::string> openFile(const std::string& message, const std::vector<std::string>& types) override;
    std::optional<std::string> saveFile(const std::string& title, const std::string& defaultPath,
                                        const std::vector<std::string>& patterns) override;
    std::optional<std::string> selectFolder(const std::string& title) override;
    void alert(const std::string& title, const std::string& message) override;

private:
    std::optional<std::string> respond(Call call);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::optional<std::string>> m_answers;
    std::vector<Call> m_calls;
    bool m_held = false;
};

} // namespace F2::testing
