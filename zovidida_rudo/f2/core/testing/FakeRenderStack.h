#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "f2/core/FrameInterfaces.h"
#include "f2/core/IApplication.h"
#include "f2/renderer/api/CommandBuffers.h"
#include "f2/renderer/api/SwapChain.h"
#include "f2/renderer/testing/RecordingDevice.h"
#include "f2/renderer/testing/StubSwapChain.h"
#include "f2/renderer/api/IDevice.h"

// Recording stand-ins for the swap chain, application, views and keyboard, so
// the frame loop runs without a window. Each appends one line per call to a shared trace
// when it has one; with no trace they record nothing and allocate nothing per call.
namespace F2::testing {

using Trace = renderer::testing::Trace;

// The GPU side is the renderer's recording device; these names are what the frame loop's
// tests were written against.
using FakeCommandBuffer = renderer::testing::RecordingCommandBuffer;
using FakeBuilder = renderer::testing::RecordingBuilder;
using FakeQueue = renderer::testing::RecordingQueue;
using FakeDevice = renderer::testing::RecordingDevice;

class FakeSwapChain : public renderer::testing::StubSwapChain {
public:
    FakeSwapChain(Trace* trace, const renderer::api::SwapChainRequestDescription& request)
        : request(request), swapInterval(request.swapInterval), m_trace(trace), m_device(trace)
    {
    }

    renderer::api::IDevice* getDevice() const override { return &m_device; }
    unsigned long getBuffersCount() const override { return request.bufferCount; }
    // Records every value asked for, so tests see what the core asked.
    bool setSwapInterval(int interval) override
    {
        swapInterval = interval;
        return true;
    }
    int getSwapInterval() const override { return swapInterval; }
    void setVSyncDelayFunction(std::function<std::chrono::microseconds()> function) override
    {
        vsyncDelay = std::move(function);
    }
    bool present(renderer::api::PresentFlags flags) override;

    std::function<std::chrono::microseconds()> vsyncDelay;

    renderer::api::SwapChainRequestDescription request;
    std::int32_t swapInterval;

private:
    Trace* m_trace;
    mutable FakeDevice m_device;
};

class FakeView : public IView {
public:
    FakeView(Trace* trace, std::string name) : name(std::move(name)), m_trace(trace) {}
    void update() override;
    void render(renderer::Canvas* canvas) override;
    bool showsBeneath() const override { return beneath != nullptr; }
    IView* viewBeneath() const override { return beneath; }
    bool touch(float x, float y, UI_TOUCH_ACTION action, unsigned long pointer) override;

    std::string name;
    IView* beneath = nullptr;
    std::vector<UI_TOUCH_ACTION> touches;

private:
    Trace* m_trace;
};

class FakeViewManager : public IViewManager {
public:
    explicit FakeViewManager(Trace* trace) : m_trace(trace) {}
    IView* currentView() const override { return current; }
    bool isFrameBlocked() const override { return blocked; }
    void updateAllLayouts() override;
    void processDelayedHandlers() override;

    IView* current = nullptr;
    bool blocked = false;

private:
    Trace* m_trace;
};

class FakeApplication : public IApplication {
public:
    explicit FakeApplication(Trace* trace) : m_trace(trace), viewManager(trace) {}
    void stop() override;
    void init() override;
    void run() override;
    void exit() override;
    void backgroundWorker() override;
    void getLoadingThemeData(std::string& image, float& scale, Color& background) override;
    void drawOverlays(renderer::api::ICommandBufferBuilder* builder) override;
    IViewManager* getViewManager() const override { return hasViewManager ? &viewManager : nullptr; }

    Color loadingBackground{255, 255, 255, 255};
    bool hasViewManager = true;
    int exits = 0;
    // Called from backgroundWorker when set.
    std::function<void()> onBackgroundWork;

private:
    Trace* m_trace;

public:
    mutable FakeViewManager viewManager;
};

class FakeFrameCanvas : public IFrameCanvas {
public:
    explicit FakeFrameCanvas(Trace* trace) : m_trace(trace) {}
    void clear() override;
    void pushTransformation() override;
    void translate(float x, float y) override;
    void popTransformation() override;
    unsigned flush(renderer::api::ICommandBufferBuilder* builder,
                   const renderer::api::IFramebuffer* framebuffer) override;

    float offsetY = 0.0f;

private:
    Trace* m_trace;
};

class FakeVirtualKeyboard : public IVirtualKeyboard {
public:
    void show() override
    {
        visible = true;
        ++shows;
    }
    void hide() override { visible = false; }
    void setType(int inputType) override { type = inputType; }
    void* getPlatformIme() override { return this; }
    bool isKeyboardVisible() const override { return visible; }
    bool isAnimation() const override { return animating; }
    int getPadType() const override { return type == 1 ? 1 : 0; }
    bool isKeyboardSticky() const override { return sticky; }
    float getCurrentHeightOnScreen() const override { return height; }
    float getPadWidth() const override { return padWidth; }
    bool isVisible() const override { return visible; }
    rect_t<float> getAbsoluteRect() const override { return rect; }
    void pushEvents() override {}
    void updateLayoutIfNeeded() override {}
    void setFullscreenWidthBackground(bool) override {}
    void updateKeyboard() override {}
    void setStickSide(StickSide value) override { side = value; }
    void invalidateLayout() override {}
    void render(renderer::Canvas*) override {}
    bool touch(float x, float y, UI_TOUCH_ACTION, unsigned long) override
    {
        return visible && rect.contains({x, y});
    }

    bool visible = false;
    bool animating = false;
    bool sticky = false;
    int type = 0;
    int shows = 0;
    float height = 200.0f;
    float padWidth = 150.0f;
    rect_t<float> rect{};
    StickSide side = StickNone;
};

} // namespace F2::testing
