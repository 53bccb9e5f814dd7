#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "f2-platforms/renderer/GL/GLCommandBuffer.h"
#include "f2/core/Color.h"
#include "mv/utils/MVGeometry.h"

namespace F2::renderer::GL {

class BaseGLDevice;
class GLBlendState;
class GLBuffer;
class GLDepthStencilState;
class GLEffectPass;
class GLFramebuffer;
class GLImage;
class GLRasterizerState;
class GLSamplerState;
class GLVertexArrayObject;

// Records lazily: setters keep the latest value and a draw writes one command per value that
// changed since the previous draw. Recording never calls GL.
//
// Threads: the render thread.
class GLCommandBufferBuilder final : public api::ICommandBufferBuilder {
public:
    explicit GLCommandBufferBuilder(const BaseGLDevice* device);
    ~GLCommandBufferBuilder() override;
    GLCommandBufferBuilder(const GLCommandBufferBuilder&) = delete;
    GLCommandBufferBuilder& operator=(const GLCommandBufferBuilder&) = delete;

    bool isInRecordingState() const override { return m_buffer != nullptr; }
    bool startNewBuffer(bool secondary) override;
    api::ICommandBuffer* buildBuffer(bool releaseAfterExecution) override;
    GLCommandBufferBuilder& bindFramebuffer(const api::IFramebuffer* framebuffer) override;
    GLCommandBufferBuilder& setViewport(unsigned x, unsigned y, unsigned width, unsigned height) override;
    GLCommandBufferBuilder& setViewport(const api::IFramebuffer* framebuffer) override;
    GLCommandBufferBuilder& setBlendState(const api::IBlendState* state) override;
    GLCommandBufferBuilder& setDepthStencilState(const api::IDepthStencilState* state) override;
    GLCommandBufferBuilder& setStencilReferenceValue(unsigned value, api::Face face) override;
    GLCommandBufferBuilder& setRasterizerState(const api::IRasterizerState* state) override;
    GLCommandBufferBuilder& setSamplerState(std::size_t slot, const api::ISamplerState* state) override;
    GLCommandBufferBuilder& clearColorBuffer(F2::Color color) override;
    GLCommandBufferBuilder& clearDepthStencilBuffer(float depth, int stencil) override;
    GLCommandBufferBuilder& issueMemoryBarrier(api::BarrierDirection) override { return *this; }
    GLCommandBufferBuilder& issueBufferBarrier(const api::IBuffer*, api::BarrierDirection) override { return *this; }
    GLCommandBufferBuilder& issueImageBarrier(const api::IImage*, api::BarrierDirection) override { return *this; }
    GLCommandBufferBuilder& bindImage(std::size_t slot, const api::IImage* image,
                                      const api::ImageSubresourceRange& range) override;
    GLCommandBufferBuilder& updateMipMaps(const api::IImage* image) override;
    GLCommandBufferBuilder& bindIndexBuffer(const api::IBuffer* buffer, api::DataType type) override;
    GLCommandBufferBuilder& bindConstantBuffer(std::size_t slot, const api::IBuffer* buffer) override;
    GLCommandBufferBuilder& updateBufferData(api::IBuffer* buffer, std::size_t offset, std::size_t size,
                                             const void* data) override;
    GLCommandBufferBuilder& setStreamSource(const api::IStreamSource* source) override;
    GLCommandBufferBuilder& resolveMultisampleFramebuffer(const api::IFramebuffer* source,
                                                          const api::IFramebuffer* destination,
                                                          bool colorOnly) override;
    GLCommandBufferBuilder& setEffectPass(const api::IEffectPass* pass) override;
    GLCommandBufferBuilder& addCommandBuffer(const api::ICommandBuffer* buffer) override;
    GLCommandBufferBuilder& setScissorsRect(unsigned left, unsigned top, unsigned right, unsigned bottom) override;
    GLCommandBufferBuilder& setTopology(api::Topology topology) override;
    GLCommandBufferBuilder& draw(unsigned first, unsigned count) override;
    GLCommandBufferBuilder& drawIndexed(unsigned firstIndex, unsigned indexCount) override;

    void applyPendingState();
    GLCommandBuffer* currentBuffer() const { return m_buffer; }

private:
    struct PendingResourceBindings {
        std::vector<GLImage*> images;
        GLBuffer* indexBuffer = nullptr;
        std::vector<GLBuffer*> constantBuffers;
    };

    void writeGlobalState();
    void writeRenderState();
    void writeResourceBindings();
    void resetPendingState();
    void releasePendingResources();

    const BaseGLDevice* m_device;
    GLCommandBuffer* m_buffer = nullptr;
    F2::rect_t<unsigned> m_viewport;
    bool m_viewportChanged = false;
    GLFramebuffer* m_framebuffer = nullptr;
    F2::Color m_clearColor;
    float m_clearDepth = 0.0f;
    int m_clearStencil = 0;
    bool m_clearColorFlag = false;
    bool m_clearDepthStencilFlag = false;
    F2::rect_t<unsigned> m_scissor;
    bool m_scissorChanged = false;
    GLBlendState* m_blendState = nullptr;
    GLDepthStencilState* m_depthStencilState = nullptr;
    GLRasterizerState* m_rasterizerState = nullptr;
    unsigned m_frontReference = 0;
    unsigned m_backReference = 0;
    bool m_depthStencilChanged = false;
    bool m_backReferenceChanged = false;
    std::vector<GLSamplerState*> m_samplerStates;
    GLEffectPass* m_effectPass = nullptr;
    GLVertexArrayObject* m_streamSource = nullptr;
    api::Topology m_topology = api::TopologyTriangleList;
    PendingResourceBindings m_bindings;
    GLEffectPass* m_currentEffectPass = nullptr;
    api::DataType m_indexType = api::DataTypeUnsignedShort;
};

// Executes command buffers against the device's context and presents the swap chain.
class GLDeviceQueue final : public api::IDeviceQueue {
public:
    explicit GLDeviceQueue(BaseGLDevice* device) : m_device(device) {}

    bool submit(std::initializer_list<api::ICommandBuffer*> buffers) override;
    const api::FrameStatistics* present(api::ISwapChain* swapChain) override;

private:
    BaseGLDevice* m_device;
    api::FrameStatistics m_statistics;
    std::uint64_t m_submitTime = 0;
};

} // namespace F2::renderer::GL
