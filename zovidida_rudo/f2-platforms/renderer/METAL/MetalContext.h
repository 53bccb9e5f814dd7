#pragma once

#include <array>
#include <memory>
#include <semaphore>
#include <vector>

#include "f2-platforms/linux/metal/Metal.h"
#include "f2-platforms/renderer/METAL/MetalObjects.h"
#include "f2/core/Color.h"
#include "f2/renderer/api/CommandBuffers.h"
#include "mv/utils/MVGeometry.h"

namespace F2::renderer::Metal {

class MetalBlendState;
class MetalBuffer;
class MetalDepthStencilState;
class MetalDevice;
class MetalRasterizerState;
class MetalSamplerState;

// The immediate context: keeps the state of the next draw and turns draws into render
// encoder calls. At most one native command buffer is in flight; the next one begins only
// when the previous one has completed, which is what lets constant buffers recycle versions.
//
// Threads: the frame thread.
class MetalContext final {
public:
    static constexpr unsigned SamplerSlots = 4;
    static constexpr unsigned TextureSlots = 8;

    explicit MetalContext(MetalDevice* device);
    ~MetalContext();
    MetalContext(const MetalContext&) = delete;
    MetalContext& operator=(const MetalContext&) = delete;

    void bindDrawFramebuffer(MetalFramebuffer* framebuffer);
    void presentDrawable();
    void clearRenderTargets(F2::Color color, float depth, int stencil, bool clearColor, bool clearDepthStencil);
    void setViewport(const F2::rect_t<unsigned>& rect);
    void setScissorsRect(const F2::rect_t<unsigned>& rect);
    void setBlendState(MetalBlendState* state);
    void setDepthStencilState(MetalDepthStencilState* state);
    void setRasterizerState(MetalRasterizerState* state);
    void setSamplerState(unsigned slot, MetalSamplerState* state);
    void setStreamSource(MetalVertexArrayObject* source);
    void bindProgram(const MetalProgram& program);
    // A stream source is gone: it is unbound when bound.
    void streamSourceDeleted(const MetalVertexArrayObject* source)
    {
        if (source == m_streamSource)
            m_streamSource = nullptr;
    }
    // A texture is gone: every slot holding it becomes empty.
    void textureDeleted(const MetalTexture2D* texture)
    {
        for (const MetalTexture2D*& slot : m_textures) {
            if (slot == texture)
                slot = nullptr;
        }
    }
    // A pass's functions are gone: a bound program of theirs is unbound.
    void programWasDeleted(const MetalProgram& program)
    {
        if (program == m_program)
            m_program = MetalProgram{};
    }
    void bindElementsBuffer(api::IBuffer* buffer);
    void bindConstantBuffer(unsigned slot, api::IBuffer* buffer);
    void bindTexture(unsigned slot, const MetalTexture2D* texture);
    void pushBoundTexture();
    void popBoundTexture();
    void bufferWasDeleted(api::IBuffer* buffer);
    void resolveMultisampleFramebuffer(const MetalFramebuffer*, const MetalFramebuffer*, bool) {}
    void resetStates(bool resetConstantBuffers);
    // False, counting nothing, for a topology Metal has not or a draw that could not be encoded.
    bool draw(api::Topology topology, unsigned first, unsigned count);
    bool drawIndexed(api::Topology topology, api::DataType type, unsigned first, unsigned count);

    // Blocks until the native command buffer in flight, if any, has completed.
    void waitForIdle();

    MetalFramebuffer* getDrawFramebuffer() const { return m_framebuffer; }
    MetalBlendState* getBlendState() const { return m_blendState; }
    MetalDepthStencilState* getDepthStencilState() const { return m_depthStencilState; }
    MetalRasterizerState* getRasterizerState() const { return m_rasterizerState; }
    MetalSamplerState* getSamplerState(unsigned slot) const { return slot < SamplerSlots ? m_samplers[slot] : nullptr; }
    MetalVertexArrayObject* getStreamSource() const { return m_streamSource; }
    const MetalProgram& getProgram() const { return m_program; }
    const F2::rect_t<unsigned>& getViewport() const { return m_viewport; }
    const F2::rect_t<unsigned>& getScissorsRect() const { return m_scissor; }
    const MetalTexture2D* getBoundTexture(unsigned slot) const { return slot < TextureSlots ? m_textures[slot] : nullptr; }
    api::IBuffer* getElementsBuffer() const { return m_elementsBuffer; }
    api::IBuffer* getConstantBuffer(unsigned slot) const;
    bool hasPendingClear() const { return m_clearColorFlag || m_clearDepthStencilFlag; }
    F2::Color pendingClearColor() const { return m_clearColor; }
    // The native objects of the frame being recorded (null between frames).
    const std::shared_ptr<mtl::CommandBuffer>& currentCommandBuffer() const { return m_commandBuffer; }
    const std::shared_ptr<mtl::RenderCommandEncoder>& currentEncoder() const { return m_encoder; }
    api::FrameStatistics& statistics() { return m_statistics; }

private:
    void beginCommandBuffer();
    void beginRenderPass();
    void endRenderPass();
    bool prepareEncoder();

    MetalDevice* m_device;
    std::shared_ptr<mtl::CommandQueue> m_queue;
    std::shared_ptr<mtl::CommandBuffer> m_commandBuffer;
    std::shared_ptr<mtl::RenderCommandEncoder> m_encoder;
    std::shared_ptr<mtl::Drawable> m_drawable;
    // Shared with the completion handlers, which may run after the context is gone.
    std::shared_ptr<std::binary_semaphore> m_inFlight;

    MetalFramebuffer* m_framebuffer = nullptr;
    F2::Color m_clearColor;
    float m_clearDepth = 1.0f;
    int m_clearStencil = 0;
    bool m_clearColorFlag = false;
    bool m_clearDepthStencilFlag = false;
    F2::rect_t<unsigned> m_viewport{};
    bool m_viewportDirty = false;
    F2::rect_t<unsigned> m_scissor{};
    bool m_scissorDirty = false;
    MetalBlendState* m_blendState = nullptr;
    MetalDepthStencilState* m_depthStencilState = nullptr;
    MetalRasterizerState* m_rasterizerState = nullptr;
    std::array<MetalSamplerState*, SamplerSlots> m_samplers{};
    MetalVertexArrayObject* m_streamSource = nullptr;
    MetalProgram m_program;
    std::size_t m_targetWidth = 0; // the colour target of the current pass
    std::size_t m_targetHeight = 0;
    bool m_nilPipelineLogged = false;
    bool m_pipelineDirty = true;
    bool m_depthStencilDirty = true;
    api::IBuffer* m_elementsBuffer = nullptr;
    struct ConstantSlot {
        api::IBuffer* buffer = nullptr;
        bool changed = false;
    };
    std::vector<ConstantSlot> m_constantBuffers;
    std::array<const MetalTexture2D*, TextureSlots> m_textures{};
    std::array<bool, TextureSlots> m_texturesDirty{};
    std::vector<const MetalTexture2D*> m_textureStack;
    api::FrameStatistics m_statistics;
};

} // namespace F2::renderer::Metal
