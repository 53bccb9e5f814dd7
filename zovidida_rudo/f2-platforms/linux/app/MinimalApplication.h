#pragma once

#include "f2/core/FrameInterfaces.h"
#include "f2/core/IApplication.h"

namespace F2::shell {

// The background of the loading screen this program shows.
inline constexpr unsigned char kLoadingBackground[3] = {0x1C, 0x2B, 0x3D};
// The image of the archive the loading screen shows, centred at its own size.
inline constexpr const char* kLoadingImage = "logobig.png";

// A view manager with no views yet: frames run all their steps (timers, the message bus,
// input, storage, hooks) and draw nothing of their own.
class EmptyViewManager final : public IViewManager {
public:
    IView* currentView() const override { return nullptr; }
    bool isFrameBlocked() const override { return false; }
    void updateAllLayouts() override {}
    void processDelayedHandlers() override {}
};

// Stands in for the client's application object until it exists: it has no views, so the
// window shows the black frame and then the loading screen while the frame loop runs.
class MinimalApplication final : public IApplication {
public:
    static IApplication* Create() { return new MinimalApplication(); }
    void getLoadingThemeData(std::string& image, float& scale, Color& background) override;
    IViewManager* getViewManager() const override { return &m_views; }

private:
    mutable EmptyViewManager m_views;
};

} // namespace F2::shell
