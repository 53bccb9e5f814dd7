#pragma once

#include <functional>

#include "f2/renderer/api/SwapChain.h"
#include "f2/core/Signal.h"

namespace F2::renderer::api {

// A top-level OS window beside the main one, drawn through a swap chain of its own. Its swap
// chain never clocks the frame loop: the window rendering pass presents it explicitly.
//
// Implementations must call WindowsManager::deleteWindow at the very start of their
// destructor, so that nobody walking the manager's list can reach a half-destroyed window.
class ISystemWindow {
public:
    ISystemWindow() = default;
    ISystemWindow(const ISystemWindow&) = delete;
    ISystemWindow& operator=(const ISystemWindow&) = delete;
    virtual ~ISystemWindow() = default;

    virtual bool isFocused() const = 0;
    virtual bool isHidden() const = 0;
    // Null while the window has none.
    virtual ISwapChain* getSwapChain() const = 0;
    virtual float getScale() const = 0;

    // Whether the running back end can give secondary windows a swap chain.
    static bool isSupported();
    // Installed by the platform once it knows its back end; an empty check means unsupported.
    static void setSupportCheck(std::function<bool()> check);

    signal<void(ISystemWindow*)> onResize;
    signal<void(ISystemWindow*)> onClose;
};

} // namespace F2::renderer::api
