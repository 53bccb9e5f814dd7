#include "f2/core/SecondaryWindowManager.h"

#include <cmath>
#include <utility>

#include "mv/utils/log/Logger.h"

namespace F2 {

using renderer::api::ISystemWindow;

WindowsManager::WindowsManager() = default;

WindowsManager::~WindowsManager()
{
    // Window destructors call back into deleteWindow; they must find an empty map, not the one
    // being torn down.
    std::unordered_map<ISystemWindow*, std::unique_ptr<Views>> windows;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_tearingDown = true;
        windows.swap(m_windows);
    }
    for (auto& [window, views] : windows)
        delete window;
}

WindowsManager& WindowsManager::instance()
{
    // Leaked on purpose: windows may be destroyed during static destruction.
    static WindowsManager* manager = new WindowsManager();
    return *manager;
}

void WindowsManager::setWindowFactory(WindowFactory factory)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_windowFactory = std::move(factory);
}

void WindowsManager::setContentFactory(ContentFactory factory)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_contentFactory = std::move(factory);
}

void WindowsManager::setViewHeightSource(ViewHeightSource source)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_viewHeight = std::move(source);
}

void WindowsManager::setTitle(std::string title)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_title = std::move(title);
}

ISystemWindow* WindowsManager::createWindow(int x, int y, unsigned width, unsigned height)
{
    if (!ISystemWindow::isSupported())
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_tearingDown)
        return nullptr;
    if (!m_windowFactory) {
        F2::GetLogger()->error("No platform window factory for a secondary window");
        return nullptr;
    }
    auto views = std::make_unique<Views>();
    if (m_contentFactory)
        views->content = m_contentFactory();
    std::unique_ptr<ISystemWindow> window = m_windowFactory(m_title, x, y, width, height);
    if (!window) {
        F2::GetLogger()->error("Can't create a secondary window of {}x{}", width, height);
        if (views->content)
            views->content->release();
        return nullptr;
    }
    ISystemWindow* raw = window.release();
    m_windows.emplace(raw, std::move(views));
    arrangeWindows();
    return raw;
}

bool WindowsManager::deleteWindow(ISystemWindow* window)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return false;
    window->onClose(window);
    // A close handler may have deleted the window in turn.
    it = m_windows.find(window);
    if (it == m_windows.end())
        return true;
    std::unique_ptr<Views> views = std::move(it->second);
    m_windows.erase(it);
    if (views->content)
        views->content->release();
    arrangeWindows();
    return true;
}

void WindowsManager::arrangeWindows()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_windows.empty())
        return;
    // Before the first view is shown the windows start at the top of the tree.
    float y = 0.0f;
    if (m_viewHeight) {
        if (auto height = m_viewHeight())
            y = *height;
    }
    for (auto& [window, views] : m_windows) {
        if (!views->content)
            continue;
        views->content->placeAt(0.0f, y);
        views->bounds = views->content->absoluteRect();
        y = std::ceil(y + views->bounds.height());
    }
}

std::vector<ISystemWindow*> WindowsManager::getWindows() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::vector<ISystemWindow*> windows;
    windows.reserve(m_windows.size());
    for (const auto& entry : m_windows)
        windows.push_back(entry.first);
    return windows;
}

WindowsManager::Views* WindowsManager::getWindowViews(ISystemWindow* window) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : it->second.get();
}

bool WindowsManager::contains(const ISystemWindow* window) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_windows.count(const_cast<ISystemWindow*>(window)) != 0;
}

std::optional<WindowRect> WindowsManager::getWindowBounds(const ISystemWindow* window) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_windows.find(const_cast<ISystemWindow*>(window));
    if (it == m_windows.end())
        return std::nullopt;
    return it->second->bounds;
}

ISystemWindow* WindowsManager::findWindow(float x, float y) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& [window, views] : m_windows) {
        if (views->bounds.contains(x, y))
            return window;
    }
    return nullptr;
}

std::size_t WindowsManager::size() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_windows.size();
}

bool WindowsManager::anyFocused() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& entry : m_windows) {
        if (entry.first->isFocused())
            return true;
    }
    return false;
}

bool WindowsManager::allHidden() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& entry : m_windows) {
        if (!entry.first->isHidden())
            return false;
    }
    return true;
}

void WindowsManager::forEachWindow(const std::function<void(ISystemWindow&, const Views&)>& visit) const
{
    for (ISystemWindow* window : getWindows()) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = m_windows.find(window);
        if (it != m_windows.end())
            visit(*window, *it->second);
    }
}

void WindowsManager::startProcessInput()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_containerVisible = true;
}

void WindowsManager::stopProcessInput()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_containerVisible = false;
}

bool WindowsManager::isProcessingInput() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_containerVisible;
}

} // namespace F2
