#pragma once

#include <string>

#include "f2/core/Color.h"

namespace F2::renderer::api {
class ICommandBufferBuilder;
}

namespace F2 {

class IViewManager;

// The running application object as the platform core sees it. Every call comes from the
// core; the defaults let an application implement only what it needs.
class IApplication {
public:
    using Factory = IApplication* (*)();

    virtual ~IApplication() = default;

    virtual void stop() {}
    virtual void init() {}
    virtual void run() {}
    virtual void exit() {}
    // Once per frame, on the frame thread.
    virtual void backgroundWorker() {}
    // May leave the defaults the core passes in (no image, scale 1, white).
    virtual void getLoadingThemeData(std::string& image, float& scale, Color& background)
    {
        (void)image;
        (void)scale;
        (void)background;
    }
    virtual void drawOverlays(renderer::api::ICommandBufferBuilder* builder) { (void)builder; }
    // May be null; a frame draws nothing without one.
    virtual IViewManager* getViewManager() const { return nullptr; }

    // The application object of this program, owned by the caller; null when none can be made.
    // The program installs its factory at start-up; without one this answers null.
    static IApplication* createInstance();
    static void setFactory(Factory factory);
};

} // namespace F2
