#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "f2/renderer/api/Enums.h"

namespace F2::renderer::api {

class IDevice;
class IFramebuffer;

// What the application asks of a new swap chain.
struct SwapChainRequestDescription {
    std::uint32_t bufferCount = 2;
    std::uint32_t reserved = 0;
    // Display refreshes per frame; 0 or less means a free-running frame thread.
    std::int32_t swapInterval = 1;
    TextureFormat colorFormat = TextureFormatRGBA8;
    TextureFormat depthFormat = TextureFormatNone;
    TextureFormat stencilFormat = TextureFormatNone;
    std::uint32_t sampleCount = 1;
    bool reserved2 = false; // callers write false; no back end reads it
};

using PresentFlags = std::uint32_t;

// The longest a pacing function may hold the frame thread per tick. A pacing value from
// settings or the server can be huge; the frame thread must still come back to stop().
inline constexpr std::chrono::microseconds MaxPacingDelay{1'000'000};

// The sleep for a pacing value: nothing for 0 or less, never more than MaxPacingDelay.
constexpr std::chrono::nanoseconds pacingSleep(std::chrono::microseconds delay)
{
    if (delay.count() <= 0)
        return std::chrono::nanoseconds(0);
    return std::chrono::nanoseconds(delay < MaxPacingDelay ? delay : MaxPacingDelay);
}

// The presentable surface of a window with its device, default framebuffer and frame clock.
// It owns the device (unless it was made an additional chain of another) and the framebuffer.
class ISwapChain {
public:
    virtual ~ISwapChain() = default;
    virtual IFramebuffer* getFramebuffer() const = 0;
    virtual IFramebuffer* getFramebuffer(unsigned long index) const = 0;
    virtual unsigned long getBuffersCount() const = 0;
    virtual unsigned getBufferIndex() const = 0;
    virtual unsigned getWidth() const = 0;
    virtual unsigned getHeight() const = 0;
    virtual bool isFullscreen() const = 0;
    virtual TextureFormat colorBufferFormat() const = 0;
    virtual TextureFormat depthBufferFormat() const = 0;
    virtual TextureFormat stencilBufferFormat() const = 0;
    virtual bool hasSharedDepthStencil() const = 0;
    // While a pacing function is installed, every tick runs the frame and then sleeps what it
    // returns; an empty function removes it.
    virtual void setVSyncDelayFunction(std::function<std::chrono::microseconds()> function) = 0;
    // Changes the interval only when both the current and the new one are above 0.
    virtual bool setSwapInterval(int interval) = 0;
    // 0 while a pacing function is installed.
    virtual int getSwapInterval() const = 0;
    virtual bool requestSwapChainParameters(const SwapChainRequestDescription& request) = 0;
    virtual bool requestAdditionalSwapChain(const ISwapChain* main) = 0;
    virtual IDevice* getDevice() const = 0;
    virtual bool present(PresentFlags flags) = 0;
    // Both texts live as long as the chain.
    virtual const char* getBackingRendererIdentifier() const = 0;
    virtual const char* getRenderingHarwareIdentifier() const = 0;
};

} // namespace F2::renderer::api

namespace F2::renderer::osx {

// The frame-driving side of a desktop swap chain: viewport changes from the window's thread,
// the per-frame callback, and the clock.
class IOSXSwapChain {
public:
    virtual void updateViewport(unsigned width, unsigned height, bool flag) = 0;
    virtual void setFrameCallback(void (*callback)(void*), void* user) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;

protected:
    ~IOSXSwapChain() = default;
};

} // namespace F2::renderer::osx
