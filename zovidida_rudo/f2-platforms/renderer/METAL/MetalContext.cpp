#include "f2-platforms/renderer/METAL/MetalContext.h"

#include <algorithm>

#include "mv/utils/log/Logger.h"

#include "f2-platforms/renderer/METAL/MetalBuffer.h"
#include "f2-platforms/renderer/METAL/MetalDevice.h"
#include "f2-platforms/renderer/METAL/MetalRenderStates.h"

namespace F2::renderer::Metal {

namespace {

MetalBuffer* asMetal(api::IBuffer* buffer)
{
    return dynamic_cast<MetalBuffer*>(buffer);
}

std::uint64_t primitivesOf(api::Topology topology, unsigned count)
{
    if (topology == api::TopologyTriangleList)
        return count / 3;
    if (topology == api::TopologyTriangleStrip)
        return count >= 3 ? count - 2 : 0;
    return 0;
}

} // namespace

MetalContext::MetalContext(MetalDevice* device)
    : m_device(device), m_inFlight(std::make_shared<std::binary_semaphore>(1))
{
    if (const auto& native = device->getNative())
        m_queue = native->newCommandQueue();
}

MetalContext::~MetalContext()
{
    endRenderPass();
    if (m_commandBuffer)
        m_commandBuffer->commit();
    waitForIdle();
}

void MetalContext::waitForIdle()
{
    m_inFlight->acquire();
    m_inFlight->release();
}

void MetalContext::beginCommandBuffer()
{
    if (m_commandBuffer || !m_queue)
        return;
    m_inFlight->acquire();
    m_commandBuffer = m_queue->commandBuffer();
    m_commandBuffer->addCompletedHandler([inFlight = m_inFlight](mtl::CommandBuffer&) { inFlight->release(); });
}

void MetalContext::beginRenderPass()
{
    if (!m_commandBuffer || !m_framebuffer)
        return;
    mtl::RenderPassDescriptor pass;
    mtl::RenderPassColorAttachment& color = pass.colorAttachments[0];
    if (m_framebuffer->isDefault()) {
        if (!m_drawable)
            m_drawable = m_framebuffer->layer()->nextDrawable();
        if (!m_drawable)
            return;
        m_targetWidth = m_drawable->texture() ? m_drawable->texture()->width() : 0;
        m_targetHeight = m_drawable->texture() ? m_drawable->texture()->height() : 0;
        if (m_framebuffer->multisampleTexture()) {
            color.texture = m_framebuffer->multisampleTexture();
            color.resolveTexture = m_drawable->texture();
        } else {
            color.texture = m_drawable->texture();
        }
    }
    if (m_clearColorFlag) {
        color.loadAction = mtl::LoadActionClear;
        color.clearColor = {m_clearColor.r / 255.0, m_clearColor.g / 255.0, m_clearColor.b / 255.0,
                            m_clearColor.a / 255.0};
    }
    if (m_clearDepthStencilFlag) {
        pass.depthLoadAction = mtl::LoadActionClear;
        pass.clearDepth = m_clearDepth;
        pass.stencilLoadAction = mtl::LoadActionClear;
        pass.clearStencil = static_cast<std::uint32_t>(m_clearStencil);
    }
    m_clearColorFlag = false;
    m_clearDepthStencilFlag = false;
    m_encoder = m_commandBuffer->renderCommandEncoder(pass);
    // A new encoder knows nothing of the state set on the previous one.
    m_pipelineDirty = true;
    m_depthStencilDirty = true;
    m_viewportDirty = true;
    m_scissorDirty = true;
    for (ConstantSlot& slot : m_constantBuffers)
        slot.changed = slot.buffer != nullptr;
    m_texturesDirty.fill(true);
    ++m_statistics.framebufferBinds;
}

void MetalContext::endRenderPass()
{
    if (m_encoder) {
        m_encoder->endEncoding();
        m_encoder.reset();
    }
}

void MetalContext::bindDrawFramebuffer(MetalFramebuffer* framebuffer)
{
    if (framebuffer == m_framebuffer)
        return;
    resetStates(framebuffer == nullptr);
    const bool wasBound = m_framebuffer != nullptr;
    if (wasBound)
        endRenderPass();
    m_framebuffer = framebuffer;
    if (!framebuffer) {
        // A frame that took no drawable is never presented: its command buffer is committed
        // here, or the next frame would wait for it for ever.
        if (m_commandBuffer && !m_drawable) {
            m_commandBuffer->commit();
            m_commandBuffer.reset();
        }
        return;
    }
    if (!wasBound) {
        // A frame starts: resources released on other threads go now.
        m_device->processCleanupQueueu();
        beginCommandBuffer();
    }
    beginRenderPass();
}

void MetalContext::presentDrawable()
{
    if (!m_drawable)
        return;
    bindDrawFramebuffer(nullptr);
    if (m_commandBuffer) {
        m_commandBuffer->presentDrawable(m_drawable);
        m_commandBuffer->commit();
        m_commandBuffer.reset();
    }
    m_drawable.reset();
}

void MetalContext::clearRenderTargets(F2::Color color, float depth, int stencil, bool clearColor,
                                      bool clearDepthStencil)
{
    if (clearColor) {
        m_clearColor = color;
        m_clearColorFlag = true;
    }
    if (clearDepthStencil) {
        m_clearDepth = depth;
        m_clearStencil = stencil;
        m_clearDepthStencilFlag = true;
    }
}

void MetalContext::setViewport(const F2::rect_t<unsigned>& rect)
{
    m_viewport = rect;
    m_viewportDirty = true;
}

void MetalContext::setScissorsRect(const F2::rect_t<unsigned>& rect)
{
    m_scissor = rect;
    m_scissorDirty = true;
}

void MetalContext::setBlendState(MetalBlendState* state)
{
    if (state == m_blendState)
        return;
    m_blendState = state;
    m_pipelineDirty = true;
    ++m_statistics.blendStateChanges;
}

void MetalContext::setDepthStencilState(MetalDepthStencilState* state)
{
    // References may have changed on the same object, so it is always applied again.
    m_depthStencilDirty = true;
    if (state == m_depthStencilState)
        return;
    m_depthStencilState = state;
    ++m_statistics.depthStencilStateChanges;
}

void MetalContext::setRasterizerState(MetalRasterizerState* state)
{
    if (state == m_rasterizerState)
        return;
    m_rasterizerState = state;
    // The scissor test is the rasterizer's flag: the encoder's rectangle follows it.
    m_scissorDirty = true;
    ++m_statistics.rasterizerStateChanges;
}

void MetalContext::setSamplerState(unsigned slot, MetalSamplerState* state)
{
    if (slot >= SamplerSlots || m_samplers[slot] == state)
        return;
    m_samplers[slot] = state;
    ++m_statistics.samplerStateChanges;
}

void MetalContext::setStreamSource(MetalVertexArrayObject* source)
{
    if (source == m_streamSource)
        return;
    m_streamSource = source;
    ++m_statistics.streamSourceChanges;
    // Constant buffers sit after the vertex buffers, so their indices may have moved.
    for (ConstantSlot& slot : m_constantBuffers)
        slot.changed = slot.buffer != nullptr;
}

void MetalContext::bindProgram(const MetalProgram& program)
{
    if (program == m_program)
        return;
    m_program = program;
    m_pipelineDirty = true;
    ++m_statistics.programChanges;
}

void MetalContext::bindElementsBuffer(api::IBuffer* buffer)
{
    if (buffer != m_elementsBuffer)
        m_elementsBuffer = buffer;
}

void MetalContext::bindConstantBuffer(unsigned slot, api::IBuffer* buffer)
{
    if (m_constantBuffers.size() <= slot)
        m_constantBuffers.resize(slot + 1);
    m_constantBuffers[slot] = ConstantSlot{buffer, true};
}

api::IBuffer* MetalContext::getConstantBuffer(unsigned slot) const
{
    return slot < m_constantBuffers.size() ? m_constantBuffers[slot].buffer : nullptr;
}

void MetalContext::bindTexture(unsigned slot, const MetalTexture2D* texture)
{
    if (slot >= TextureSlots || m_textures[slot] == texture)
        return;
    m_textures[slot] = texture;
    m_texturesDirty[slot] = true;
    ++m_statistics.textureBinds;
}

void MetalContext::pushBoundTexture()
{
    m_textureStack.push_back(m_textures[4]);
}

void MetalContext::popBoundTexture()
{
    if (m_textureStack.empty())
        return;
    bindTexture(4, m_textureStack.back());
    m_textureStack.pop_back();
}

void MetalContext::bufferWasDeleted(api::IBuffer* buffer)
{
    if (m_elementsBuffer == buffer)
        m_elementsBuffer = nullptr;
    for (ConstantSlot& slot : m_constantBuffers) {
        if (slot.buffer == buffer)
            slot = ConstantSlot{};
    }
}

void MetalContext::resetStates(bool resetConstantBuffers)
{
    m_blendState = nullptr;
    m_depthStencilState = nullptr;
    m_rasterizerState = nullptr;
    m_samplers.fill(nullptr);
    m_streamSource = nullptr;
    m_program = MetalProgram{};
    m_pipelineDirty = true;
    m_depthStencilDirty = true;
    if (resetConstantBuffers) {
        for (ConstantSlot& slot : m_constantBuffers) {
            if (MetalBuffer* buffer = asMetal(slot.buffer))
                buffer->resetConstantBufferIndex();
        }
    }
}

bool MetalContext::prepareEncoder()
{
    if (!m_encoder) {
        if (!m_framebuffer)
            return false;
        beginCommandBuffer();
        beginRenderPass();
        if (!m_encoder)
            return false;
    } else if (m_clearColorFlag || m_clearDepthStencilFlag) {
        // A clear recorded mid-pass starts a new pass that loads with the clear.
        endRenderPass();
        beginRenderPass();
        if (!m_encoder)
            return false;
    }
    mtl::RenderCommandEncoder& encoder = *m_encoder;
    if (m_pipelineDirty) {
        mtl::RenderPipelineDescriptor descriptor;
        descriptor.vertexFunction = m_program.vertexFunction;
        descriptor.fragmentFunction = m_program.fragmentFunction;
        descriptor.colorAttachment(0).pixelFormat = mtl::PixelFormatBGRA8Unorm;
        if (m_framebuffer && m_framebuffer->multisampleTexture())
            descriptor.sampleCount = m_framebuffer->multisampleTexture()->sampleCount();
        if (m_blendState)
            m_blendState->applyState(&descriptor);
        std::shared_ptr<mtl::RenderPipelineState> state = m_device->getPipelineState(descriptor);
        if (!state) {
            // Drawing without a pipeline state is not allowed: the draw is skipped.
            if (!m_nilPipelineLogged)
                GetLogger()->error("Metal pipeline state could not be made; draws are skipped");
            m_nilPipelineLogged = true;
            return false;
        }
        encoder.setRenderPipelineState(state);
        m_pipelineDirty = false;
    }
    if (m_depthStencilDirty) {
        if (m_depthStencilState)
            m_depthStencilState->applyState(encoder);
        m_depthStencilDirty = false;
    }
    if (m_viewportDirty) {
        encoder.setViewport({double(m_viewport.left), double(m_viewport.top), double(m_viewport.width()),
                             double(m_viewport.height()), 0.0, 1.0});
        m_viewportDirty = false;
    }
    if (m_scissorDirty) {
        // The rectangle counts y from the target's bottom: `bottom` holds the upper edge, so the
        // top row in Metal's terms is the target height less it. Without the scissor-test flag
        // the whole target is set, so an earlier rectangle does not linger on the encoder. Metal
        // refuses a scissor reaching outside the colour target: the rectangle is clamped to it.
        const std::size_t width = m_targetWidth;
        const std::size_t height = m_targetHeight;
        const bool scissorTest =
            m_rasterizerState && (m_rasterizerState->getDescription().flags & api::RasterizerScissors) != 0;
        if (!scissorTest) {
            encoder.setScissorRect({0, 0, width, height});
        } else {
            const std::size_t left = std::min<std::size_t>(m_scissor.left, width);
            const std::size_t right = std::min<std::size_t>(std::max(m_scissor.right, m_scissor.left), width);
            const std::size_t lower = std::min<std::size_t>(m_scissor.top, height);
            const std::size_t upper = std::min<std::size_t>(std::max(m_scissor.bottom, m_scissor.top), height);
            encoder.setScissorRect({left, height - upper, right - left, upper - lower});
        }
        m_scissorDirty = false;
    }
    std::size_t vertexBuffers = 0;
    if (m_streamSource) {
        const auto& buffers = m_streamSource->getBuffers();
        vertexBuffers = buffers.size();
        for (std::size_t index = 0; index < buffers.size(); ++index) {
            if (auto* buffer = asMetal(const_cast<api::IBuffer*>(buffers[index])))
                encoder.setVertexBuffer(buffer->getNative(), 0, index);
        }
    }
    for (std::size_t slot = 0; slot < m_constantBuffers.size(); ++slot) {
        ConstantSlot& binding = m_constantBuffers[slot];
        MetalBuffer* buffer = asMetal(binding.buffer);
        if (!buffer || !(binding.changed || buffer->isConstantBufferDirty()))
            continue;
        const auto native = buffer->getNative();
        encoder.setVertexBuffer(native, 0, vertexBuffers + slot);
        encoder.setFragmentBuffer(native, 0, slot);
        binding.changed = false;
        ++m_statistics.bufferBinds;
    }
    for (unsigned slot = 0; slot < TextureSlots; ++slot) {
        if (m_texturesDirty[slot] && m_textures[slot])
            encoder.setFragmentTexture(m_textures[slot]->getNative(), slot);
        m_texturesDirty[slot] = false;
    }
    return true;
}

bool MetalContext::draw(api::Topology topology, unsigned first, unsigned count)
{
    if (topology > api::TopologyTriangleStrip || !prepareEncoder())
        return false;
    m_encoder->drawPrimitives(static_cast<mtl::PrimitiveType>(topology), first, count);
    ++m_statistics.drawCalls;
    m_statistics.vertices += count;
    m_statistics.triangles += primitivesOf(topology, count);
    return true;
}

bool MetalContext::drawIndexed(api::Topology topology, api::DataType type, unsigned first, unsigned count)
{
    if (topology > api::TopologyTriangleStrip)
        return false;
    if (type != api::DataTypeUnsignedShort && type != api::DataTypeUnsignedInt)
        return false;
    MetalBuffer* indices = asMetal(m_elementsBuffer);
    if (!indices || !indices->getNative() || !prepareEncoder())
        return false;
    const bool wide = type == api::DataTypeUnsignedInt;
    m_encoder->drawIndexedPrimitives(static_cast<mtl::PrimitiveType>(topology), count,
                                     wide ? mtl::IndexTypeUInt32 : mtl::IndexTypeUInt16, indices->getNative(),
                                     std::size_t(first) * (wide ? 4 : 2));
    ++m_statistics.drawCalls;
    m_statistics.vertices += count;
    m_statistics.triangles += primitivesOf(topology, count);
    return true;
}

} // namespace F2::renderer::Metal
