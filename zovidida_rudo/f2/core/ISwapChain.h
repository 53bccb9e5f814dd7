#pragma once

#include <cstdint>

#include "f2/renderer/api/CommandBuffers.h"

namespace F2::renderer::api {

class IDevice;
class IFramebuffer;

// What the platform core asks of a new swap chain.
struct SwapChainRequestDescription {
    std::uint32_t buffersCount = 0;
    // 0 presents unsynchronised; n waits for n display refreshes.
    std::int32_t swapInterval = 0;
    std::uint32_t colorBufferFormat = 0;
    std::uint32_t depthBufferFormat = 0;
    std::uint32_t stencilBufferFormat = 0;
    std::uint32_t samplesCount = 1;
    std::uint32_t reservedA = 0;
    bool reservedB = false;
};

// The presentation surface and the clock of the frame loop. It owns the device and the
// default framebuffers it hands out.
class ISwapChain : public IPresentable {
public:
    virtual ~ISwapChain() = default;

    virtual IDevice* getDevice() const = 0;
    virtual std::uint32_t getBuffersCount() const = 0;
    virtual const IFramebuffer* getFramebuffer(std::uint32_t index) const = 0;
    // The framebuffer the next frame draws into.
    virtual const IFramebuffer* getCurrentFramebuffer() const = 0;
    virtual void setSwapInterval(std::int32_t interval) = 0;
};

} // namespace F2::renderer::api
