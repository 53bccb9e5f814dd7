#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "f2-platforms/linux/renderer/GLWindowContext.h"
#include "f2-platforms/osx/renderer/FrameClock.h"
#include "f2/renderer/api/SwapChain.h"

namespace F2::renderer::GL {
class BaseGLDevice;
class GLFramebuffer;
} // namespace F2::renderer::GL

namespace F2::renderer::sdl {

// The OpenGL swap chain of an SDL window. Frames are driven by a frame thread at the display's
// refresh rate (absolute deadlines), or by a spin thread when the swap interval is 0.
//
// Threads: the frame thread runs each frame with the context lock held and the context current;
// updateViewport, the start-up drawing and the destructor take the same lock on the window's
// thread. The context is released before the lock is, so it is current on one thread at a time.
class GLSwapChain final : public api::ISwapChain, public osx::IOSXSwapChain {
public:
    // A null clock means the steady clock.
    explicit GLSwapChain(std::unique_ptr<IGLWindowContext> context, osx::FrameClock* clock = nullptr);
    ~GLSwapChain() override;
    GLSwapChain(const GLSwapChain&) = delete;
    GLSwapChain& operator=(const GLSwapChain&) = delete;

    // api::ISwapChain
    api::IFramebuffer* getFramebuffer() const override;
    api::IFramebuffer* getFramebuffer(unsigned long) const override { return getFramebuffer(); }
    unsigned long getBuffersCount() const override { return m_buffersCount; }
    unsigned getBufferIndex() const override { return static_cast<unsigned>(m_frameCounter % m_buffersCount); }
    unsigned getWidth() const override { return m_width; }
    unsigned getHeight() const override { return m_height; }
    bool isFullscreen() const override { return false; }
    api::TextureFormat colorBufferFormat() const override { return m_colorFormat; }
    api::TextureFormat depthBufferFormat() const override { return m_depthFormat; }
    api::TextureFormat stencilBufferFormat() const override { return m_stencilFormat; }
    bool hasSharedDepthStencil() const override { return false; }
    void setVSyncDelayFunction(std::function<std::chrono::microseconds()> function) override;
    bool setSwapInterval(int interval) override;
    int getSwapInterval() const override;
    bool requestSwapChainParameters(const api::SwapChainRequestDescription& request) override;
    // The context attributes of a request for one profile; false for formats it refuses.
    static bool contextAttributes(const api::SwapChainRequestDescription& request, bool core,
                                  GLContextAttributes& attributes);
    // Not supported by OpenGL: secondary windows have swap chains of their own.
    bool requestAdditionalSwapChain(const api::ISwapChain*) override { return false; }
    api::IDevice* getDevice() const override;
    bool present(api::PresentFlags flags) override;
    const char* getBackingRendererIdentifier() const override { return m_backingIdentifier.c_str(); }
    const char* getRenderingHarwareIdentifier() const override { return m_hardwareIdentifier.c_str(); }
    GL::BaseGLDevice* getGLDevice() const { return m_device.get(); }

    // Records the window's pixel size without drawing (start-up, before the first frame).
    void setInitialSize(unsigned width, unsigned height);

    // osx::IOSXSwapChain
    void updateViewport(unsigned width, unsigned height, bool flag) override;
    void setFrameCallback(void (*callback)(void*), void* user) override;
    void start() override;
    void stop() override;

    // One frame tick; true when the frame callback ran. The frame thread calls it; tests call it
    // directly with an injected clock.
    bool tick();

    // Takes the context lock and makes the context current on this thread for a scope; nested
    // scopes on the same thread keep it current until the outermost one ends, which releases
    // the context and then the lock, on the thread that took it.
    class ScopedContext {
    public:
        explicit ScopedContext(GLSwapChain& swapChain);
        ~ScopedContext();
        ScopedContext(const ScopedContext&) = delete;
        ScopedContext& operator=(const ScopedContext&) = delete;
        bool isCurrent() const;

    private:
        GLSwapChain& m_swapChain;
    };

    IGLWindowContext* context() const { return m_context.get(); }

    // For tests of the running program: keep a copy of each frame as it is presented (RGB, top
    // row first). Costs a read-back per frame, so it is off unless asked for.
    void setCapturePresentedFrames(bool on) { m_capture = on; }
    std::vector<unsigned char> lastPresentedFrame(unsigned& width, unsigned& height);

private:
    bool attempt(const api::SwapChainRequestDescription& request, bool core, int colorSize, int alphaSize,
                 int depthSize, int stencilSize);
    void releaseContext();
    void captureBackBuffer();

    std::unique_ptr<IGLWindowContext> m_context;
    osx::SteadyFrameClock m_steadyClock;
    osx::FrameClock& m_clock;
    std::unique_ptr<osx::DisplayLink> m_displayLink;
    // Held for a whole frame; others take it to draw into the window between frames.
    std::recursive_mutex m_contextLock;
    // Under m_contextLock: the nesting of ScopedContext and whether it made the context current.
    int m_currentDepth = 0;
    bool m_isCurrent = false;

    unsigned m_width = 0;
    unsigned m_height = 0;
    bool m_viewportFlag = false;
    // The pacing function, set from any thread and called by the frame thread after each frame.
    std::mutex m_pacingMutex;
    std::function<std::chrono::microseconds()> m_vsyncDelay;
    std::atomic<bool> m_pacing{false};
    int m_swapInterval = 1;
    osx::FrameClock::TimePoint m_lastTick{};
    std::uint64_t m_frameCounter = 0;
    std::uint32_t m_buffersCount = 2;
    api::TextureFormat m_colorFormat = api::TextureFormatNone;
    api::TextureFormat m_depthFormat = api::TextureFormatNone;
    api::TextureFormat m_stencilFormat = api::TextureFormatNone;
    std::unique_ptr<GL::BaseGLDevice> m_device;
    std::unique_ptr<GL::GLFramebuffer> m_framebuffer;
    void* m_user = nullptr;
    void (*m_callback)(void*) = nullptr;
    std::thread m_spinThread;
    std::atomic<bool> m_running{false};
    std::string m_backingIdentifier;
    std::string m_hardwareIdentifier;
    std::atomic<bool> m_capture{false};
    std::vector<unsigned char> m_captured;
    unsigned m_capturedWidth = 0;
    unsigned m_capturedHeight = 0;
};

} // namespace F2::renderer::sdl
