#include "f2-platforms/linux/windows/SystemWindow.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "mv/utils/log/Logger.h"

namespace F2::renderer::sdl {

struct SystemWindow::State {
    // Guards native, windowId, swapChain and destroyed. Taken after the list lock.
    std::mutex mutex;
    SDL_Window* native = nullptr;
    Uint32 windowId = 0;
    std::unique_ptr<api::ISwapChain> swapChain;
    bool destroyed = false;
    // Frame-thread view of the swap chain; only the frame thread clears it and frees the chain.
    std::atomic<api::ISwapChain*> swapChainView{nullptr};
    std::atomic<bool> focused{true};
    std::atomic<bool> hidden{false};
    std::atomic<float> scale{1.0f};
    // Valid while destroyed is false; dereferenced on the frame thread only.
    SystemWindow* owner = nullptr;
};

namespace {

std::mutex g_hooksMutex;
SystemWindow::Hooks g_hooks;

SystemWindow::Hooks hooks()
{
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    return g_hooks;
}

// Native window id -> state, for windows between creation and close or destruction.
std::mutex g_listMutex;
std::unordered_map<Uint32, std::shared_ptr<SystemWindow::State>> g_windowsList;

struct TaskQueue {
    std::mutex mutex;
    std::deque<SystemWindow::Task> tasks;

    void post(SystemWindow::Task task)
    {
        std::lock_guard<std::mutex> lock(mutex);
        tasks.push_back(std::move(task));
    }

    std::size_t run()
    {
        std::deque<SystemWindow::Task> pending;
        {
            std::lock_guard<std::mutex> lock(mutex);
            pending.swap(tasks);
        }
        for (auto& task : pending)
            task();
        return pending.size();
    }
};

TaskQueue g_mainQueue;
TaskQueue g_frameStartQueue;

void postMain(SystemWindow::Task task)
{
    if (auto poster = hooks().mainThread)
        poster(std::move(task));
    else
        g_mainQueue.post(std::move(task));
}

void postFrameStart(SystemWindow::Task task)
{
    if (auto poster = hooks().frameStart)
        poster(std::move(task));
    else
        g_frameStartQueue.post(std::move(task));
}

WindowsManager& manager()
{
    WindowsManager* manager = hooks().manager;
    return manager ? *manager : WindowsManager::instance();
}

std::shared_ptr<SystemWindow::State> listed(Uint32 windowId)
{
    std::lock_guard<std::mutex> lock(g_listMutex);
    auto it = g_windowsList.find(windowId);
    return it == g_windowsList.end() ? nullptr : it->second;
}

void pixelSize(SDL_Window* native, int& width, int& height)
{
    SDL_GetWindowSizeInPixels(native, &width, &height);
}

float backingScale(SDL_Window* native)
{
    int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(native, &width, &height);
    pixelSize(native, pixelWidth, pixelHeight);
    return width > 0 && pixelWidth > 0 ? static_cast<float>(pixelWidth) / static_cast<float>(width) : 1.0f;
}

// Main thread: builds the native window unless its SystemWindow has gone meanwhile.
void createNative(const std::weak_ptr<SystemWindow::State>& weak, const std::string& title, int x, int y,
                  unsigned width, unsigned height)
{
    auto state = weak.lock();
    if (!state)
        return;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->destroyed)
            return;
    }
    SDL_Window* native = SDL_CreateWindow(title.c_str(), x, y, static_cast<int>(width), static_cast<int>(height),
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!native) {
        F2::GetLogger()->error("Can't create a secondary window: {}", SDL_GetError());
        return;
    }
    SDL_SetWindowMinimumSize(native, 640, 480);
    const float scale = backingScale(native);
    int pixelWidth = 0, pixelHeight = 0;
    pixelSize(native, pixelWidth, pixelHeight);
    std::unique_ptr<api::ISwapChain> swapChain;
    if (auto factory = hooks().swapChain)
        swapChain = factory(native, pixelWidth, pixelHeight);

    {
        std::lock_guard<std::mutex> listLock(g_listMutex);
        std::lock_guard<std::mutex> lock(state->mutex);
        if (!state->destroyed) {
            state->native = native;
            state->windowId = SDL_GetWindowID(native);
            state->scale = scale;
            state->swapChainView = swapChain.get();
            state->swapChain = std::move(swapChain);
            g_windowsList[state->windowId] = state;
            return;
        }
    }
    // Destroyed while the native window was being built.
    swapChain.reset();
    SDL_DestroyWindow(native);
}

// Main thread: the user closed the window. The object goes at the next frame start.
void closedByUser(const std::shared_ptr<SystemWindow::State>& state)
{
    {
        std::lock_guard<std::mutex> listLock(g_listMutex);
        g_windowsList.erase(state->windowId);
    }
    std::weak_ptr<SystemWindow::State> weak = state;
    postFrameStart([weak] {
        auto alive = weak.lock();
        if (!alive)
            return;
        SystemWindow* owner = nullptr;
        {
            std::lock_guard<std::mutex> lock(alive->mutex);
            if (alive->destroyed)
                return;
            owner = alive->owner;
        }
        delete owner;
    });
}

void forwardPointer(const std::shared_ptr<SystemWindow::State>& state, SystemWindow::Pointer kind, int x, int y,
                    int button, float wheel)
{
    auto sink = hooks().pointer;
    if (!sink)
        return;
    const api::ISystemWindow* identity = nullptr;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->destroyed)
            return;
        identity = state->owner;
    }
    const float backing = state->scale.load();
    sink(identity, kind, backing * static_cast<float>(x), backing * static_cast<float>(y), button, wheel);
}

int buttonIndex(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    default:
        return 2;
    }
}

} // namespace

void SystemWindow::setHooks(Hooks newHooks)
{
    std::lock_guard<std::mutex> lock(g_hooksMutex);
    g_hooks = std::move(newHooks);
}

void SystemWindow::installFactory(WindowsManager& target)
{
    target.setWindowFactory([](const std::string& title, int x, int y, unsigned width, unsigned height) {
        return std::unique_ptr<api::ISystemWindow>(std::make_unique<SystemWindow>(title, x, y, width, height));
    });
}

std::size_t SystemWindow::runMainThreadTasks() { return g_mainQueue.run(); }

std::size_t SystemWindow::runFrameStartTasks() { return g_frameStartQueue.run(); }

std::size_t SystemWindow::listedCount()
{
    std::lock_guard<std::mutex> lock(g_listMutex);
    return g_windowsList.size();
}

bool SystemWindow::handleEvent(const SDL_Event& event)
{
    Uint32 windowId = 0;
    switch (event.type) {
    case SDL_WINDOWEVENT:
        windowId = event.window.windowID;
        break;
    case SDL_MOUSEMOTION:
        windowId = event.motion.windowID;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        windowId = event.button.windowID;
        break;
    case SDL_MOUSEWHEEL:
        windowId = event.wheel.windowID;
        break;
    default:
        return false;
    }
    auto state = listed(windowId);
    if (!state)
        return false;

    switch (event.type) {
    case SDL_MOUSEMOTION:
        // Only left-button drags move the pointer, as with plain moves.
        if ((event.motion.state & ~SDL_BUTTON_LMASK) == 0)
            forwardPointer(state, Pointer::Move, event.motion.x, event.motion.y, 0, 0.0f);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        forwardPointer(state, event.type == SDL_MOUSEBUTTONDOWN ? Pointer::ButtonDown : Pointer::ButtonUp, event.button.x,
                       event.button.y, buttonIndex(event.button.button), 0.0f);
        return true;
    case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        forwardPointer(state, Pointer::Wheel, x, y, 0, event.wheel.preciseY);
        return true;
    }
    default:
        break;
    }

    switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        state->focused = true;
        if (auto reset = hooks().focusGained)
            reset();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        state->focused = false;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        state->hidden = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
        state->hidden = false;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (!state->native)
            break;
        state->scale = backingScale(state->native);
        int width = 0, height = 0;
        pixelSize(state->native, width, height);
        if (auto resize = hooks().resize; resize && state->swapChain)
            resize(*state->swapChain, width, height);
        break;
    }
    case SDL_WINDOWEVENT_CLOSE:
        closedByUser(state);
        break;
    default:
        break;
    }
    return true;
}

SystemWindow::SystemWindow(const std::string& title, int x, int y, unsigned width, unsigned height)
    : m_state(std::make_shared<State>())
{
    m_state->owner = this;
    if (!isSupported())
        return;
    std::weak_ptr<State> weak = m_state;
    postMain([weak, title, x, y, width, height] { createNative(weak, title, x, y, width, height); });
}

SystemWindow::~SystemWindow()
{
    // First leave the manager: from here on nobody walking its list can reach this window.
    manager().deleteWindow(this);

    SDL_Window* native = nullptr;
    std::unique_ptr<api::ISwapChain> swapChain;
    {
        std::lock_guard<std::mutex> listLock(g_listMutex);
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->destroyed = true;
        m_state->owner = nullptr;
        native = std::exchange(m_state->native, nullptr);
        m_state->swapChainView = nullptr;
        swapChain = std::move(m_state->swapChain);
        if (native) {
            auto it = g_windowsList.find(m_state->windowId);
            if (it != g_windowsList.end() && it->second == m_state)
                g_windowsList.erase(it);
        }
    }
    // The swap chain goes before its native window.
    swapChain.reset();
    if (native)
        postMain([native] { SDL_DestroyWindow(native); });
}

bool SystemWindow::isFocused() const { return m_state->focused.load(); }

bool SystemWindow::isHidden() const { return m_state->hidden.load(); }

api::ISwapChain* SystemWindow::getSwapChain() const { return m_state->swapChainView.load(); }

float SystemWindow::getScale() const { return 1.0f / m_state->scale.load(); }

SDL_Window* SystemWindow::getNative() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->native;
}

void SystemWindow::storeFocus(bool focused) { m_state->focused = focused; }

void SystemWindow::storeHiddenState(bool hidden) { m_state->hidden = hidden; }

void SystemWindow::storeScreenScale(float scale)
{
    if (scale > 0.0f)
        m_state->scale = scale;
}

} // namespace F2::renderer::sdl
