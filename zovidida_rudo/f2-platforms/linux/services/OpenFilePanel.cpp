#include "f2-platforms/linux/services/OpenFilePanel.h"

#include <mutex>

#include "f2-platforms/linux/services/DialogHost.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {
std::mutex g_requestMutex;
std::string g_title;
std::string g_filesMask;
std::function<void(std::string)> g_onSelected;

void runPanel()
{
    std::string message;
    std::string mask;
    {
        std::lock_guard lock(g_requestMutex);
        message = g_title;
        mask = g_filesMask;
    }
    const auto chosen = DialogHost::dialogs()->openFile(message, openPanelFileTypes(mask));
    if (!chosen || chosen->empty())
        return;
    std::function<void(std::string)> callback;
    {
        std::lock_guard lock(g_requestMutex);
        callback = std::move(g_onSelected);
        g_onSelected = nullptr;
    }
    if (!callback)
        return;
    DialogHost::deliver([callback = std::move(callback), path = *chosen] { callback(path); });
}
} // namespace

std::vector<std::string> openPanelFileTypes(const std::string& filter)
{
    std::vector<std::string> types;
    if (filter.empty())
        return types;
    std::string token;
    auto flush = [&] {
        if (token.rfind("*.", 0) == 0)
            token.erase(0, 2);
        types.push_back(token);
        token.clear();
    };
    for (const char c : filter) {
        if (c == ',' || c == ';')
            flush();
        else
            token += c;
    }
    flush();
    return types;
}

void _tinyfd_openFileDialog(const std::string& message, const std::string& filter,
                            std::function<void(std::string)> onSelected)
{
    {
        std::lock_guard lock(g_requestMutex);
        g_title = message;
        g_filesMask = filter;
        g_onSelected = std::move(onSelected);
    }
    if (!DialogHost::post(runPanel))
        F2::GetLogger()->error("The open-file dialog could not be scheduled");
}

} // namespace F2
