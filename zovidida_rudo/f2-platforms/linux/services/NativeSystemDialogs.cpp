#include "f2-platforms/linux/services/NativeSystemDialogs.h"

#include <atomic>
#include <future>
#include <memory>
#include <vector>

#include "f2-platforms/linux/services/DialogHost.h"
#include "f2-platforms/linux/services/OpenFilePanel.h"
#include "f2/core/http/curl/MVNetwork.h"
#include "mv/arch/VSingletonHolder.h"
#include "mv/utils/MVStringUtils.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {
// Set while a save dialog is open. A flag, not a mutex: it is raised on the caller's thread
// and lowered on the dialog thread.
std::atomic<bool> g_saveDialogOpen{false};

std::string textOf(const char* text)
{
    return text ? std::string(text) : std::string();
}

std::vector<std::string> patternList(const std::string& patterns)
{
    if (patterns.empty())
        return {};
    return MVStringUtils::split(patterns, ';');
}
} // namespace

void NativeSystemDialogs::OpenFile(const char* title, const char* filterPatterns,
                                   std::function<void(std::string)> onSelected)
{
    _tinyfd_openFileDialog(textOf(title), textOf(filterPatterns), std::move(onSelected));
}

void NativeSystemDialogs::SaveFile(const char* title, const char* filterPatterns, const char* defaultPathAndFile,
                                   std::function<void(std::string)> onSelected)
{
    bool expected = false;
    if (!g_saveDialogOpen.compare_exchange_strong(expected, true))
        return;
    // A job that is refused or dropped before it runs lowers the flag when it is destroyed.
    struct Ticket {
        std::atomic<bool> ran{false};
        ~Ticket()
        {
            if (!ran.load())
                g_saveDialogOpen.store(false);
        }
    };
    auto ticket = std::make_shared<Ticket>();
    auto job = [ticket, title = textOf(title), patterns = patternList(textOf(filterPatterns)),
                defaultPath = textOf(defaultPathAndFile), onSelected = std::move(onSelected)] {
        ticket->ran.store(true);
        const auto chosen = DialogHost::dialogs()->saveFile(title, defaultPath, patterns);
        g_saveDialogOpen.store(false);
        if (chosen && !chosen->empty() && onSelected)
            DialogHost::deliver([onSelected, path = *chosen] { onSelected(path); });
    };
    ticket.reset();
    if (!DialogHost::post(std::move(job)))
        F2::GetLogger()->error("The save-file dialog could not be scheduled");
}

void NativeSystemDialogs::OpenFileAndUpload(const char* title, const char* filterPatterns, const char* url,
                                            std::function<void(std::string)> onSelected,
                                            std::function<void(int, std::string)> onDone,
                                            std::function<void(long long, long long)> onProgress)
{
    OpenFile(title, filterPatterns,
             [url = textOf(url), onSelected = std::move(onSelected), onDone = std::move(onDone),
              onProgress = std::move(onProgress)](std::string path) {
                 if (onSelected)
                     onSelected(path);
                 VSingletonHolder<MVNetwork>::Instance().postFile(url, path, onDone, onProgress);
             });
}

std::string NativeSystemDialogs::SelectFolderDialog(const std::string& title)
{
    if (DialogHost::onFrameThread()) {
        F2::GetLogger()->error("SelectFolderDialog would block the frame thread; use SelectFolder");
        return {};
    }
    auto answer = std::make_shared<std::promise<std::string>>();
    auto result = answer->get_future();
    const bool queued = DialogHost::post([title, answer] {
        answer->set_value(DialogHost::dialogs()->selectFolder(title).value_or(std::string()));
    });
    if (!queued)
        return {};
    try {
        return result.get();
    } catch (const std::future_error&) {
        // The host dropped the job at shutdown.
        return {};
    }
}

void NativeSystemDialogs::SelectFolder(const std::string& title, std::function<void(std::string)> onSelected)
{
    const bool queued = DialogHost::post([title, onSelected = std::move(onSelected)] {
        const auto chosen = DialogHost::dialogs()->selectFolder(title);
        if (chosen && !chosen->empty() && onSelected)
            DialogHost::deliver([onSelected, path = *chosen] { onSelected(path); });
    });
    if (!queued)
        F2::GetLogger()->error("The folder dialog could not be scheduled");
}

void NativeSystemDialogs::ShowAlert(const std::string& title, const std::string& message)
{
    if (!DialogHost::post([title, message] { DialogHost::dialogs()->alert(title, message); }))
        F2::GetLogger()->warn("Alert '{}': {}", title, message);
}

void NativeSystemDialogs::SaveTextFileContents(const char*, const char*) {}

void NativeSystemDialogs::GetTextFileContents(const char*, unsigned long, std::function<void(int, std::string)>) {}

} // namespace F2
