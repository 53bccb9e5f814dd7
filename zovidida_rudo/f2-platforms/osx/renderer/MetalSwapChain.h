#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "f2-platforms/linux/metal/Metal.h"
#include "f2-platforms/osx/renderer/FrameClock.h"
#include "f2/renderer/api/IDevice.h"
#include "f2/renderer/api/SwapChain.h"

namespace F2::renderer::Metal {
class MetalDevice;
class MetalFramebuffer;
} // namespace F2::renderer::Metal

namespace F2::renderer::osx {

// Presents into a Metal layer the view has configured. A secondary swap chain shares the
// main one's device and is never ticked by its own clock.
//
// Threads: frames run on the display-link or spin thread; updateViewport on the main thread,
// serialised with the frame by the frame mutex.
class MetalSwapChain final : public api::ISwapChain, public IOSXSwapChain {
public:
    // clock may be null for the steady clock; it must outlive the swap chain.
    explicit MetalSwapChain(mtl::MetalLayer* layer, FrameClock* clock = nullptr);
    ~MetalSwapChain() override;
    MetalSwapChain(const MetalSwapChain&) = delete;
    MetalSwapChain& operator=(const MetalSwapChain&) = delete;

    api::IFramebuffer* getFramebuffer() const override;
    api::IFramebuffer* getFramebuffer(unsigned long) const override { return getFramebuffer(); }
    unsigned long getBuffersCount() const override { return 3; }
    unsigned getBufferIndex() const override { return m_frameCounter % 3; }
    unsigned getWidth() const override { return m_width; }
    unsigned getHeight() const override { return m_height; }
    bool isFullscreen() const override { return false; }
    api::TextureFormat colorBufferFormat() const override { return api::TextureFormatRGBA8; }
    api::TextureFormat depthBufferFormat() const override { return api::TextureFormatNone; }
    api::TextureFormat stencilBufferFormat() const override { return api::TextureFormatNone; }
    bool hasSharedDepthStencil() const override { return false; }
    void setVSyncDelayFunction(std::function<std::chrono::microseconds()> function) override;
    bool setSwapInterval(int interval) override;
    int getSwapInterval() const override;
    bool requestSwapChainParameters(const api::SwapChainRequestDescription& request) override;
    bool requestAdditionalSwapChain(const api::ISwapChain* main) override;
    api::IDevice* getDevice() const override;
    bool present(api::PresentFlags flags) override;
    const char* getBackingRendererIdentifier() const override { return m_backingIdentifier.c_str(); }
    const char* getRenderingHarwareIdentifier() const override { return m_hardwareIdentifier.c_str(); }

    void updateViewport(unsigned width, unsigned height, bool flag) override;
    void setFrameCallback(void (*callback)(void*), void* user) override;
    void start() override;
    void stop() override;

    mtl::MetalLayer* getMetalLayer() const { return m_layer; }
    void updateDefaultFramebufferGeometry(unsigned width, unsigned height);
    Metal::MetalDevice* getMetalDevice() const { return m_device; }
    bool isAdditional() const { return m_additional; }
    // One turn of the frame clock: the display link's output callback.
    void frameTick();

private:
    mtl::MetalLayer* m_layer;
    SteadyFrameClock m_steadyClock;
    FrameClock& m_clock;
    DisplayLink m_displayLink;
    unsigned m_width = 0;
    unsigned m_height = 0;
    unsigned m_sampleCount = 1;
    std::function<std::chrono::microseconds()> m_vsyncDelay;
    int m_swapInterval = 0;
    FrameClock::TimePoint m_lastTick{};
    unsigned m_frameCounter = 0;
    bool m_additional = false;
    Metal::MetalDevice* m_device = nullptr;
    Metal::MetalFramebuffer* m_framebuffer = nullptr;
    std::string m_hardwareIdentifier;
    std::string m_backingIdentifier;
    void* m_user = nullptr;
    void (*m_callback)(void*) = nullptr;
    std::thread m_spinThread;
    bool m_viewportFlag = false;
    std::atomic<bool> m_running{false};
    std::mutex m_frameMutex;
};

} // namespace F2::renderer::osx
