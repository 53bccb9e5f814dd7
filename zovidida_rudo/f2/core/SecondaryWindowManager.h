#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "f2/core/ISystemWindow.h"

namespace F2 {

// Left, top, right, bottom in the shared element tree's coordinates. The default rectangle
// is inverted so that it contains no point.
struct WindowRect {
    float left = std::numeric_limits<float>::infinity();
    float top = std::numeric_limits<float>::infinity();
    float right = -std::numeric_limits<float>::infinity();
    float bottom = -std::numeric_limits<float>::infinity();

    bool contains(float x, float y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    float height() const { return bottom - top; }
};

// The UI subtree a secondary window shows, hung under the shared element tree.
class IWindowContent {
public:
    virtual ~IWindowContent() = default;
    // Moves the subtree's root.
    virtual void placeAt(float x, float y) = 0;
    // Absolute rectangle of the element the window renders.
    virtual WindowRect absoluteRect() const = 0;
    // Detaches popups and hints so they outlive the window, then schedules the subtree's deletion.
    virtual void release() = 0;
};

// Keeps the secondary windows and where their content lies. One per process (instance());
// every operation is serialised by one recursive lock, so the main thread may read while the
// frame thread creates and deletes windows.
class WindowsManager {
public:
    using WindowFactory = std::function<std::unique_ptr<renderer::api::ISystemWindow>(
        const std::string& title, int x, int y, unsigned width, unsigned height)>;
    using ContentFactory = std::function<std::unique_ptr<IWindowContent>()>;
    // Height of the view last shown; nullopt while no view is shown.
    using ViewHeightSource = std::function<std::optional<float>()>;

    struct Views {
        WindowRect bounds;
        std::unique_ptr<IWindowContent> content;
    };

    WindowsManager();
    ~WindowsManager();
    WindowsManager(const WindowsManager&) = delete;
    WindowsManager& operator=(const WindowsManager&) = delete;

    // The process-wide manager, created on first use (thread-safe) and never destroyed.
    static WindowsManager& instance();

    void setWindowFactory(WindowFactory factory);
    void setContentFactory(ContentFactory factory);
    void setViewHeightSource(ViewHeightSource source);
    void setTitle(std::string title);

    // Null when secondary windows are unsupported or the platform gave no window.
    renderer::api::ISystemWindow* createWindow(int x, int y, unsigned width, unsigned height);
    // Forgets the window (raising its onClose first); does not delete the window object.
    bool deleteWindow(renderer::api::ISystemWindow* window);
    void arrangeWindows();

    // Frame thread only: the pointers stay valid only while no window is destroyed.
    std::vector<renderer::api::ISystemWindow*> getWindows() const;
    Views* getWindowViews(renderer::api::ISystemWindow* window) const;

    // Safe from any thread.
    bool contains(const renderer::api::ISystemWindow* window) const;
    std::optional<WindowRect> getWindowBounds(const renderer::api::ISystemWindow* window) const;
    renderer::api::ISystemWindow* findWindow(float x, float y) const;
    std::size_t size() const;
    bool anyFocused() const;
    // True when there is no window, or every window is hidden.
    bool allHidden() const;
    // Calls visit for each window still listed when its turn comes, under the manager's lock,
    // so a window closed meanwhile (on any thread) is skipped, never touched.
    void forEachWindow(const std::function<void(renderer::api::ISystemWindow&, const Views&)>& visit) const;

    void startProcessInput();
    void stopProcessInput();
    bool isProcessingInput() const;
    bool isSupported() const { return renderer::api::ISystemWindow::isSupported(); }

private:
    mutable std::recursive_mutex m_mutex;
    std::unordered_map<renderer::api::ISystemWindow*, std::unique_ptr<Views>> m_windows;
    WindowFactory m_windowFactory;
    ContentFactory m_contentFactory;
    ViewHeightSource m_viewHeight;
    std::string m_title = "Kestrel";
    bool m_containerVisible = false;
    bool m_tearingDown = false;
};

} // namespace F2
