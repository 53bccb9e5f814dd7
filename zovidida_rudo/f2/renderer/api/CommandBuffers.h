#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "f2/core/Color.h"
#include "f2/renderer/api/Enums.h"

namespace F2::renderer::api {

class IBlendState;
class IBuffer;
class IDepthStencilState;
class IEffectPass;
class IFramebuffer;
class IImage;
class IRasterizerState;
class ISamplerState;
class ISwapChain;
class IStreamSource;

enum BarrierDirection : std::uint32_t {
    BarrierDirectionRead = 0,
    BarrierDirectionWrite,
    BarrierDirectionReadWrite,
};

// Which levels and layers of an image a binding covers; a count of AllRemaining covers the
// rest. Both back ends bind the whole image whatever the range says.
struct ImageSubresourceRange {
    static constexpr std::uint32_t AllRemaining = 0xFFFFFFFF;
    std::uint32_t baseMipLevel = 0;
    std::uint32_t mipLevelCount = AllRemaining;
    std::uint32_t baseArrayLayer = 0;
    std::uint32_t arrayLayerCount = AllRemaining;
};

// Recorded commands, executed in order each time the buffer is submitted.
class ICommandBuffer {
public:
    virtual ~ICommandBuffer() = default;
    // A secondary buffer reaches the GPU only by being appended to a primary one.
    virtual bool isSecondary() const = 0;
    virtual bool isValid() const = 0;
    virtual void reset() = 0;
};

// Records into one buffer at a time. Setters only remember the latest value; a draw writes a
// command for each value that changed since the previous draw.
class ICommandBufferBuilder {
public:
    virtual ~ICommandBufferBuilder() = default;
    virtual bool isInRecordingState() const = 0;
    virtual bool startNewBuffer(bool secondary) = 0;
    // oneShot: the buffer resets itself after its first execution.
    virtual ICommandBuffer* buildBuffer(bool oneShot) = 0;
    virtual ICommandBufferBuilder& bindFramebuffer(const IFramebuffer* framebuffer) = 0;
    virtual ICommandBufferBuilder& setViewport(unsigned x, unsigned y, unsigned width, unsigned height) = 0;
    virtual ICommandBufferBuilder& setViewport(const IFramebuffer* framebuffer) = 0;
    virtual ICommandBufferBuilder& setBlendState(const IBlendState* state) = 0;
    virtual ICommandBufferBuilder& setDepthStencilState(const IDepthStencilState* state) = 0;
    virtual ICommandBufferBuilder& setStencilReferenceValue(unsigned value, Face face) = 0;
    virtual ICommandBufferBuilder& setRasterizerState(const IRasterizerState* state) = 0;
    virtual ICommandBufferBuilder& setSamplerState(std::size_t slot, const ISamplerState* state) = 0;
    virtual ICommandBufferBuilder& clearColorBuffer(F2::Color color) = 0;
    virtual ICommandBufferBuilder& clearDepthStencilBuffer(float depth, int stencil) = 0;
    virtual ICommandBufferBuilder& issueMemoryBarrier(BarrierDirection direction) = 0;
    virtual ICommandBufferBuilder& issueBufferBarrier(const IBuffer* buffer, BarrierDirection direction) = 0;
    virtual ICommandBufferBuilder& issueImageBarrier(const IImage* image, BarrierDirection direction) = 0;
    virtual ICommandBufferBuilder& bindImage(std::size_t slot, const IImage* image,
                                             const ImageSubresourceRange& range) = 0;
    virtual ICommandBufferBuilder& updateMipMaps(const IImage* image) = 0;
    virtual ICommandBufferBuilder& bindIndexBuffer(const IBuffer* buffer, DataType type) = 0;
    virtual ICommandBufferBuilder& bindConstantBuffer(std::size_t slot, const IBuffer* buffer) = 0;
    // The data is copied at once: the caller may change it right after the call.
    virtual ICommandBufferBuilder& updateBufferData(IBuffer* buffer, std::size_t offset, std::size_t size,
                                                    const void* data) = 0;
    virtual ICommandBufferBuilder& setStreamSource(const IStreamSource* source) = 0;
    virtual ICommandBufferBuilder& resolveMultisampleFramebuffer(const IFramebuffer* source,
                                                                 const IFramebuffer* destination,
                                                                 bool colorOnly) = 0;
    virtual ICommandBufferBuilder& setEffectPass(const IEffectPass* pass) = 0;
    virtual ICommandBufferBuilder& addCommandBuffer(const ICommandBuffer* buffer) = 0;
    virtual ICommandBufferBuilder& setScissorsRect(unsigned left, unsigned bottom, unsigned right,
                                                   unsigned top) = 0;
    virtual ICommandBufferBuilder& setTopology(Topology topology) = 0;
    virtual ICommandBufferBuilder& draw(unsigned first, unsigned count) = 0;
    virtual ICommandBufferBuilder& drawIndexed(unsigned firstIndex, unsigned indexCount) = 0;
};

// What one frame cost: the back end's counters, then the time spent submitting and presenting.
struct FrameStatistics {
    std::uint32_t drawCalls = 0;
    std::uint32_t programChanges = 0;
    std::uint32_t blendStateChanges = 0;
    std::uint32_t depthStencilStateChanges = 0;
    std::uint32_t rasterizerStateChanges = 0;
    std::uint32_t samplerStateChanges = 0;
    std::uint32_t streamSourceChanges = 0;
    std::uint32_t bufferBinds = 0;
    std::uint32_t textureBinds = 0;
    std::uint32_t framebufferBinds = 0;
    std::uint64_t vertices = 0;
    std::uint64_t triangles = 0;
    std::uint64_t submitTimeNs = 0;  // time in submit since the previous present
    std::uint64_t presentTimeNs = 0; // time the last swap-chain present took
};

class IDeviceQueue {
public:
    virtual ~IDeviceQueue() = default;
    // Executes the buffers in order; false at the first secondary or empty one (the buffers
    // before it have executed, none after it).
    virtual bool submit(std::initializer_list<ICommandBuffer*> buffers) = 0;
    // Presents the chain with flags 1; the record stays valid, and unchanged, until the next
    // present.
    virtual const FrameStatistics* present(ISwapChain* swapChain) = 0;
};

} // namespace F2::renderer::api
