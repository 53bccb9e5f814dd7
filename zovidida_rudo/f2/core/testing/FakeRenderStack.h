#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "f2/core/FrameInterfaces.h"
#include "f2/core/IApplication.h"
#include "f2/renderer/api/CommandBuffers.h"
#include "f2/renderer/api/SwapChain.h"
#include "f2/renderer/testing/StubSwapChain.h"
#include "f2/renderer/api/IDevice.h"

// Recording stand-ins for the swap chain, GPU device, application, views and keyboard, so
// the frame loop runs without a window. Each appends one line per call to a shared trace
// when it has one; with no trace they record nothing and allocate nothing per call.
namespace F2::testing {

using Trace = std::vector<std::string>;

class FakeCommandBuffer : public renderer::api::ICommandBuffer {
public:
    bool isSecondary() const override { return false; }
    bool isValid() const override { return true; }
    void reset() override {}
    std::string label;
};

class FakeBuilder : public renderer::api::ICommandBufferBuilder {
public:
    explicit FakeBuilder(Trace* trace, std::string name) : m_trace(trace), m_name(std::move(name)) {}

    bool isInRecordingState() const override { return m_recording; }
    bool startNewBuffer(bool secondary) override;
    renderer::api::ICommandBuffer* buildBuffer(bool releaseAfterExecution) override;
    FakeBuilder& bindFramebuffer(const renderer::api::IFramebuffer* framebuffer) override;
    FakeBuilder& setViewport(unsigned x, unsigned y, unsigned width, unsigned height) override;
    FakeBuilder& setViewport(const renderer::api::IFramebuffer* framebuffer) override;
    FakeBuilder& setBlendState(const renderer::api::IBlendState*) override { return *this; }
    FakeBuilder& setDepthStencilState(const renderer::api::IDepthStencilState*) override { return *this; }
    FakeBuilder& setStencilReferenceValue(unsigned, renderer::api::Face) override { return *this; }
    FakeBuilder& setRasterizerState(const renderer::api::IRasterizerState*) override { return *this; }
    FakeBuilder& setSamplerState(std::size_t, const renderer::api::ISamplerState*) override { return *this; }
    FakeBuilder& clearColorBuffer(Color color) override;
    FakeBuilder& clearDepthStencilBuffer(float, int) override { return *this; }
    FakeBuilder& issueMemoryBarrier(renderer::api::BarrierDirection) override { return *this; }
    FakeBuilder& issueBufferBarrier(const renderer::api::IBuffer*, renderer::api::BarrierDirection) override
    {
        return *this;
    }
    FakeBuilder& issueImageBarrier(const renderer::api::IImage*, renderer::api::BarrierDirection) override
    {
        return *this;
    }
    FakeBuilder& bindImage(std::size_t, const renderer::api::IImage*,
                           const renderer::api::ImageSubresourceRange&) override;
    FakeBuilder& updateMipMaps(const renderer::api::IImage*) override { return *this; }
    FakeBuilder& bindIndexBuffer(const renderer::api::IBuffer*, renderer::api::DataType) override { return *this; }
    FakeBuilder& bindConstantBuffer(std::size_t, const renderer::api::IBuffer*) override { return *this; }
    FakeBuilder& updateBufferData(renderer::api::IBuffer*, std::size_t, std::size_t, const void*) override
    {
        return *this;
    }
    FakeBuilder& setStreamSource(const renderer::api::IStreamSource*) override { return *this; }
    FakeBuilder& resolveMultisampleFramebuffer(const renderer::api::IFramebuffer*, const renderer::api::IFramebuffer*,
                                               bool) override
    {
        return *this;
    }
    FakeBuilder& setEffectPass(const renderer::api::IEffectPass*) override { return *this; }
    FakeBuilder& addCommandBuffer(const renderer::api::ICommandBuffer*) override { return *this; }
    FakeBuilder& setScissorsRect(unsigned, unsigned, unsigned, unsigned) override { return *this; }
    FakeBuilder& setTopology(renderer::api::Topology) override { return *this; }
    FakeBuilder& draw(unsigned first, unsigned count) override;
    FakeBuilder& drawIndexed(unsigned, unsigned) override { return *this; }

private:
    void record(const char* what);

    Trace* m_trace;
    std::string m_name;
    bool m_recording = false;
    // Two buffers used in turn, so a built buffer stays valid until the next build.
    FakeCommandBuffer m_buffers[2];
    int m_next = 0;
};

class FakeQueue : public renderer::api::IDeviceQueue {
public:
    explicit FakeQueue(Trace* trace) : m_trace(trace) {}
    bool submit(std::initializer_list<renderer::api::ICommandBuffer*> buffers) override;
    const renderer::api::FrameStatistics& present(renderer::api::ISwapChain* swapChain) override;

private:
    Trace* m_trace;
    renderer::api::FrameStatistics m_statistics;
};

// A device that makes builders and the queue; every other object it is asked for is null.
class FakeDevice : public renderer::api::IDevice {
public:
    explicit FakeDevice(Trace* trace) : m_trace(trace), m_queue(trace) {}

    const renderer::api::DeviceFeatures& getDeviceFeatures() const override { return m_features; }
    const renderer::api::DeviceCapabilities& getDeviceCapabilities() const override { return m_capabilities; }
    bool isTextureFormatSupported(renderer::api::TextureFormat) const override { return false; }
    renderer::api::DeviceMetrics getDeviceMetrics() const override { return {}; }
    renderer::api::IBlendState* getBlendState(const renderer::api::BlendStateDescription&) const override
    {
        return nullptr;
    }
    renderer::api::IDepthStencilState*
    getDepthStencilState(const renderer::api::DepthStencilStateDescription&) const override
    {
        return nullptr;
    }
    renderer::api::IRasterizerState*
    getRasterizerState(const renderer::api::RasterizerStateDescription&) const override
    {
        return nullptr;
    }
    renderer::api::ISamplerState* getSamplerState(const renderer::api::SamplerStateDescription&) const override
    {
        return nullptr;
    }
    renderer::api::IBuffer* createBuffer(const renderer::api::BufferDescription&) const override { return nullptr; }
    void destroyBuffer(renderer::api::IBuffer*) const override {}
    renderer::api::ITexture2D* createTexture2D(const renderer::api::Texture2DDescription&) const override
    {
        return nullptr;
    }
    void destroyTexture2D(renderer::api::ITexture2D*) const override {}
    renderer::api::IImage* createMultisampledRenderTarget(const renderer::api::Texture2DDescription&,
                                                          std::size_t) const override
    {
        return nullptr;
    }
    renderer::api::IImage* createRenderTarget(const renderer::api::Texture2DDescription&) const override
    {
        return nullptr;
    }
    void destroyRenderTarget(renderer::api::IImage*) const override {}
    renderer::api::IFramebuffer* createFramebuffer(const renderer::api::FramebufferDescription&) const override
    {
        return nullptr;
    }
    void destroyFramebuffer(renderer::api::IFramebuffer*) const override {}
    renderer::api::IEffect* createEffect(const std::string&, const renderer::api::EffectDefinitions&) const override
    {
        return nullptr;
    }
    void destroyEffect(renderer::api::IEffect*) const override {}
    renderer::api::IVertexLayout* createVertexLayout(const renderer::api::VertexLayoutElement*, std::size_t,
                                                     const renderer::api::IEffectPass*) const override
    {
        return nullptr;
    }
    void destroyVertexLayout(renderer::api::IVertexLayout*) const override {}
    renderer::api::IStreamSource* createStreamSource(const renderer::api::IVertexLayout*,
                                                     const renderer::api::IBuffer* const*, std::size_t) const override
    {
        return nullptr;
    }
    void destroyStreamSource(renderer::api::IStreamSource*) const override {}
    renderer::api::IDeviceQueue* createRenderQueue() const override;
    void destroyRenderQueue() const override {}
    renderer::api::ICommandBufferBuilder* createCommandBufferBuilder() const override;
    void destroyCommandBufferBuilder(renderer::api::ICommandBufferBuilder* builder) const override;
    renderer::api::IDebugInterface* getDebugInterface() const override { return nullptr; }
    void registerDeviceStateListener(renderer::api::IDeviceStateListener*) override {}
    void removeDeviceStateListener(renderer::api::IDeviceStateListener*) override {}
    ImageData readImageData(const renderer::api::ITexture2D*) const override { return {}; }
    ImageData readFramebufferData(const renderer::api::IFramebuffer*) const override { return {}; }

private:
    Trace* m_trace;
    mutable FakeQueue m_queue;
    mutable int m_builders = 0;
    renderer::api::DeviceFeatures m_features{};
    renderer::api::DeviceCapabilities m_capabilities{};
};

class FakeSwapChain : public renderer::testing::StubSwapChain {
public:
    FakeSwapChain(Trace* trace, const renderer::api::SwapChainRequestDescription& request)
        : request(request), swapInterval(request.swapInterval), m_trace(trace), m_device(trace)
    {
    }

    renderer::api::IDevice* getDevice() const override { return &m_device; }
    unsigned getBuffersCount() const override { return request.bufferCount; }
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
