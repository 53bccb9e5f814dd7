#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "f2-platforms/renderer/METAL/MetalCommandBuffer.h"
#include "f2-platforms/renderer/METAL/MetalObjects.h"
#include "f2/core/Color.h"
#include "mv/utils/MVGeometry.h"

namespace F2::renderer::Metal {

class MetalDevice;
class MetalBlendState;
class MetalBuffer;
class MetalDepthStencilState;
class MetalRasterizerState;
class MetalSamplerState;

// Records lazily: setters keep the latest value and a draw writes one command per value that
// changed since the previous draw. Recording never calls the GPU.
//
// Threads: the render thread.
class MetalCommandBufferBuilder final : public api::ICommandBufferBuilder {
public:
    explicit MetalCommandBufferBuilder(const MetalDevice* device);
    ~MetalCommandBufferBuilder() override;
    MetalCommandBufferBuilder(const MetalCommandBufferBuilder&) = delete;
    MetalCommandBufferBuilder& operator=(const MetalCommandBufferBuilder&) = delete;

    bool isInRecordingState() const override { return m_buffer != nullptr; }
    bool startNewBuffer(bool secondary) override;
    api::ICommandBuffer* buildBuffer(bool releaseAfterExecution) override;
    MetalCommandBufferBuilder& bindFramebuffer(const api::IFramebuffer* framebuffer) override;
    MetalCommandBufferBuilder& setViewport(unsigned x, unsigned y, unsigned width, unsigned height) override;
    MetalCommandBufferBuilder& setViewport(const api::IFramebuffer* framebuffer) override;
    MetalCommandBufferBuilder& setBlendState(const api::IBlendState* state) override;
    MetalCommandBufferBuilder& setDepthStencilState(const api::IDepthStencilState* state) override;
    MetalCommandBufferBuilder& setStencilReferenceValue(unsigned value, api::Face face) override;
    MetalCommandBufferBuilder& setRasterizerState(const api::IRasterizerState* state) override;
    MetalCommandBufferBuilder& setSamplerState(std::size_t slot, const api::ISamplerState* state) override;
    MetalCommandBufferBuilder& clearColorBuffer(F2::Color color) override;
    MetalCommandBufferBuilder& clearDepthStencilBuffer(float depth, int stencil) override;
    MetalCommandBufferBuilder& issueMemoryBarrier(api::BarrierDirection) override { return *this; }
    MetalCommandBufferBuilder& issueBufferBarrier(const api::IBuffer*, api::BarrierDirection) override { return *this; }
    MetalCommandBufferBuilder& issueImageBarrier(const api::IImage*, api::BarrierDirection) override { return *this; }
    MetalCommandBufferBuilder& bindImage(std::size_t slot, const api::IImage* image,
                                      const api::ImageSubresourceRange& range) override;
    MetalCommandBufferBuilder& updateMipMaps(const api::IImage* image) override;
    MetalCommandBufferBuilder& bindIndexBuffer(const api::IBuffer* buffer, api::DataType type) override;
    MetalCommandBufferBuilder& bindConstantBuffer(std::size_t slot, const api::IBuffer* buffer) override;
    MetalCommandBufferBuilder& updateBufferData(api::IBuffer* buffer, std::size_t offset, std::size_t size,
                                             const void* data) override;
    MetalCommandBufferBuilder& setStreamSource(const api::IStreamSource* source) override;
    MetalCommandBufferBuilder& resolveMultisampleFramebuffer(const api::IFramebuffer* source,
                                                          const api::IFramebuffer* destination,
                                                          bool colorOnly) override;
    MetalCommandBufferBuilder& setEffectPass(const api::IEffectPass* pass) override;
    MetalCommandBufferBuilder& addCommandBuffer(const api::ICommandBuffer* buffer) override;
    MetalCommandBufferBuilder& setScissorsRect(unsigned left, unsigned bottom, unsigned right, unsigned top) override;
    MetalCommandBufferBuilder& setTopology(api::Topology topology) override;
    MetalCommandBufferBuilder& draw(unsigned first, unsigned count) override;
    MetalCommandBufferBuilder& drawIndexed(unsigned firstIndex, unsigned indexCount) override;

    void applyPendingState();
    MetalCommandBuffer* currentBuffer() const { return m_buffer; }
    bool isRecordingSecondary() const { return m_recordingSecondary; }

private:
    struct PendingResourceBindings {
        std::vector<MetalTexture2D*> images;
        MetalBuffer* indexBuffer = nullptr;
        std::vector<MetalBuffer*> constantBuffers;
    };

    void writeGlobalState();
    void writeRenderState();
    void writeResourceBindings();
    void resetPendingState();
    void releasePendingResources();

    const MetalDevice* m_device;
    MetalCommandBuffer* m_buffer = nullptr;
    F2::rect_t<unsigned> m_viewport;
    bool m_viewportChanged = false;
    MetalFramebuffer* m_framebuffer = nullptr;
    F2::Color m_clearColor;
    float m_clearDepth = 0.0f;
    int m_clearStencil = 0;
    bool m_clearColorFlag = false;
    bool m_clearDepthStencilFlag = false;
    F2::rect_t<unsigned> m_scissor;
    bool m_scissorChanged = false;
    MetalBlendState* m_blendState = nullptr;
    MetalDepthStencilState* m_depthStencilState = nullptr;
    MetalRasterizerState* m_rasterizerState = nullptr;
    unsigned m_frontReference = 0;
    unsigned m_backReference = 0;
    bool m_depthStencilChanged = false;
    bool m_backReferenceChanged = false;
    std::vector<MetalSamplerState*> m_samplerStates;
    MetalEffectPass* m_effectPass = nullptr;
    MetalVertexArrayObject* m_streamSource = nullptr;
    api::Topology m_topology = api::TopologyTriangleList;
    PendingResourceBindings m_bindings;
    MetalEffectPass* m_currentEffectPass = nullptr;
    api::DataType m_indexType = api::DataTypeUnsignedShort;
    bool m_recordingSecondary = false;
};

// Executes command buffers against the device's context and presents the swap chain.
class MetalDeviceQueue final : public api::IDeviceQueue {
public:
    explicit MetalDeviceQueue(MetalDevice* device) : m_device(device) {}

    bool submit(std::initializer_list<api::ICommandBuffer*> buffers) override;
    const api::FrameStatistics* present(api::ISwapChain* swapChain) override;

private:
    MetalDevice* m_device;
    api::FrameStatistics m_statistics;
    std::uint64_t m_submitTime = 0;
};

} // namespace F2::renderer::Metal
