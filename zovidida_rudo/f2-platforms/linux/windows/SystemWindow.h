#pragma once

#include <SDL.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "f2/core/ISystemWindow.h"
#include "f2/core/SecondaryWindowManager.h"

namespace F2::renderer::sdl {

// A secondary window over an SDL window. The object lives on the frame thread; its native
// window is created, driven and destroyed on the process main thread, the only thread that
// calls SDL video functions. The two sides share a reference-counted state, so a creation
// task that runs after its window is gone finds out and does nothing.
class SystemWindow final : public api::ISystemWindow {
public:
    using Task = std::function<void()>;
    using Poster = std::function<void(Task)>;
    // Main thread: the swap chain of a new native window, or null.
    using SwapChainFactory = std::function<std::unique_ptr<api::ISwapChain>(SDL_Window* native, int pixelWidth, int pixelHeight)>;
    // Main thread: the new pixel size of a window's swap chain.
    using SwapChainResizer = std::function<void(api::ISwapChain& swapChain, int pixelWidth, int pixelHeight)>;
    enum class Pointer { Move, ButtonDown, ButtonUp, Wheel };
    // Main thread: a mouse event in window pixels (origin top left); button 0, 1, 2. The window
    // is only a key for the manager's lookups (the frame thread may be destroying it): never
    // dereference it here.
    using PointerSink = std::function<void(const api::ISystemWindow* window, Pointer kind, float x, float y, int button,
                                           float wheel)>;

    struct Hooks {
        // Empty posters fall back to the queues drained by runMainThreadTasks/runFrameStartTasks.
        Poster mainThread;
        Poster frameStart;
        SwapChainFactory swapChain;
        SwapChainResizer resize;
        PointerSink pointer;
        // Main thread, when a secondary window becomes key: reset the core's keyboard state.
        Task focusGained;
        // Null means WindowsManager::instance().
        WindowsManager* manager = nullptr;
    };

    static void setHooks(Hooks hooks);
    // Makes the manager build windows of this class.
    static void installFactory(WindowsManager& manager);

    static std::size_t runMainThreadTasks();
    static std::size_t runFrameStartTasks();
    // Main thread. True when the event belonged to a listed secondary window.
    static bool handleEvent(const SDL_Event& event);
    // Native windows currently live (created and not closed or destroyed).
    static std::size_t listedCount();

    SystemWindow(const std::string& title, int x, int y, unsigned width, unsigned height);
    ~SystemWindow() override;

    bool isFocused() const override;
    bool isHidden() const override;
    api::ISwapChain* getSwapChain() const override;
    // UI scale of the window: the inverse of its backing scale.
    float getScale() const override;

    // Null until the main thread has created it.
    SDL_Window* getNative() const;
    void storeFocus(bool focused);
    void storeHiddenState(bool hidden);
    void storeScreenScale(float scale);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace F2::renderer::sdl
