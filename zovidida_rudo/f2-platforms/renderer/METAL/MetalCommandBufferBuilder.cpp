#include "f2-platforms/renderer/METAL/MetalCommandBufferBuilder.h"

#include <algorithm>
#include <cstring>

#include "f2-platforms/renderer/METAL/MetalDevice.h"
#include "f2-platforms/renderer/METAL/MetalBuffer.h"
#include "f2-platforms/renderer/METAL/MetalContext.h"
#include "f2-platforms/renderer/METAL/MetalObjects.h"
#include "f2-platforms/renderer/METAL/MetalRenderStates.h"
#include "f2/renderer/api/SwapChain.h"

namespace F2::renderer::Metal {

namespace {

constexpr unsigned AllBits = 0xFFFFFFFFu;
constexpr F2::rect_t<unsigned> InitialRect{AllBits, AllBits, 0, 0};
// The largest payload one temporary block holds at 16-byte alignment; larger updates are
// split into several commands.
constexpr std::size_t MaxUpdateChunk = MetalCommandBuffer::TemporaryBlockBytes - 16;

struct SetFramebufferCommand {
    MetalFramebuffer* framebuffer;
    void execute(MetalDevice* device) const { device->getImmediateContext()->bindDrawFramebuffer(framebuffer); }
};

struct SetVieportCommand {
    F2::rect_t<unsigned> rect;
    void execute(MetalDevice* device) const { device->getImmediateContext()->setViewport(rect); }
};

struct SetScissorsRectCommand {
    F2::rect_t<unsigned> rect;
    void execute(MetalDevice* device) const { device->getImmediateContext()->setScissorsRect(rect); }
};

struct ClearRenderTargetCommand {
    std::uint32_t color;
    float depth;
    int stencil;
    bool clearColor;
    bool clearDepthStencil;
    void execute(MetalDevice* device) const
    {
        device->getImmediateContext()->clearRenderTargets(F2::Color::FromPacked(color), depth, stencil, clearColor,
                                                          clearDepthStencil);
    }
};

struct SetBlendStateCommand {
    MetalBlendState* state;
    void execute(MetalDevice* device) const { device->getImmediateContext()->setBlendState(state); }
};

struct SetDepthStencilStateCommand {
    MetalDepthStencilState* state;
    unsigned frontReference;
    unsigned backReference;
    bool frontChanged;
    bool backChanged;
    void execute(MetalDevice* device) const
    {
        MetalContext* context = device->getImmediateContext();
        // Metal applies references through a state object: a command that only changes the
        // references applies them to the state in use.
        MetalDepthStencilState* target = state ? state : context->getDepthStencilState();
        if (!target)
            return;
        if (frontChanged)
            target->setReferenceValue(frontReference, api::FaceFront);
        if (backChanged)
            target->setReferenceValue(backReference, api::FaceBack);
        context->setDepthStencilState(target);
    }
};

struct SetRasterizerStateCommand {
    MetalRasterizerState* state;
    void execute(MetalDevice* device) const { device->getImmediateContext()->setRasterizerState(state); }
};

struct SetSamplerStateCommand {
    MetalSamplerState* state;
    unsigned slot;
    void execute(MetalDevice* device) const { device->getImmediateContext()->setSamplerState(slot, state); }
};

struct SetEffectPassCommand {
    MetalEffectPass* pass;
    void execute(MetalDevice* device) const { device->getImmediateContext()->bindProgram(pass->getProgram()); }
};

struct SetStreamSourceCommand {
    MetalVertexArrayObject* source;
    void execute(MetalDevice* device) const { device->getImmediateContext()->setStreamSource(source); }
};

struct BindImageCommand {
    MetalTexture2D* image;
    unsigned slot;
    void execute(MetalDevice*) const { image->bindAsReadTarget(slot); }
};

struct BindIndexBufferCommand {
    MetalBuffer* buffer;
    void execute(MetalDevice* device) const { device->getImmediateContext()->bindElementsBuffer(buffer); }
};

struct BindConstantBufferCommand {
    MetalEffectPass* pass;
    MetalBuffer* buffer;
    unsigned slot;
    void execute(MetalDevice* device) const { device->getImmediateContext()->bindConstantBuffer(slot, buffer); }
};

struct DrawCommand {
    api::Topology topology;
    unsigned first;
    unsigned count;
    void execute(MetalDevice* device) const { device->getImmediateContext()->draw(topology, first, count); }
};

struct DrawIndexedCommand {
    api::Topology topology;
    api::DataType type;
    unsigned first;
    unsigned count;
    void execute(MetalDevice* device) const
    {
        device->getImmediateContext()->drawIndexed(topology, type, first, count);
    }
};

struct UpdateBufferData {
    MetalBuffer* buffer;
    const void* payload;
    std::size_t offset;
    std::size_t size;
    void execute(MetalDevice*) const { buffer->updateSubresource(offset, size, payload); }
};

struct GenerateMipmapsCommand {
    MetalTexture2D* image;
    void execute(MetalDevice* device) const
    {
        MetalContext* context = device->getImmediateContext();
        context->pushBoundTexture();
        if (image->bindAsReadTarget(0))
            image->AutoGenerateMipLevels();
        context->popBoundTexture();
    }
};

struct ResolveMultisampledFramebufferCommand {
    MetalFramebuffer* source;
    MetalFramebuffer* destination;
    bool colorOnly;
    void execute(MetalDevice* device) const
    {
        device->getImmediateContext()->resolveMultisampleFramebuffer(source, destination, colorOnly);
    }
};

MetalFramebuffer* asMetal(const api::IFramebuffer* framebuffer)
{
    return const_cast<MetalFramebuffer*>(dynamic_cast<const MetalFramebuffer*>(framebuffer));
}

MetalBuffer* asMetal(const api::IBuffer* buffer)
{
    return const_cast<MetalBuffer*>(dynamic_cast<const MetalBuffer*>(buffer));
}

MetalTexture2D* asMetal(const api::IImage* image)
{
    return const_cast<MetalTexture2D*>(dynamic_cast<const MetalTexture2D*>(image));
}

template <typename T>
void retainInto(T*& slot, T* value)
{
    if (value)
        value->retain();
    if (slot)
        slot->release();
    slot = value;
}

} // namespace

MetalCommandBufferBuilder::MetalCommandBufferBuilder(const MetalDevice* device) : m_device(device)
{
    resetPendingState();
}

MetalCommandBufferBuilder::~MetalCommandBufferBuilder()
{
    releasePendingResources();
}

void MetalCommandBufferBuilder::releasePendingResources()
{
    retainInto(m_streamSource, static_cast<MetalVertexArrayObject*>(nullptr));
    for (MetalTexture2D*& image : m_bindings.images)
        retainInto(image, static_cast<MetalTexture2D*>(nullptr));
    m_bindings.images.clear();
    retainInto(m_bindings.indexBuffer, static_cast<MetalBuffer*>(nullptr));
    for (MetalBuffer*& buffer : m_bindings.constantBuffers)
        retainInto(buffer, static_cast<MetalBuffer*>(nullptr));
    m_bindings.constantBuffers.clear();
}

void MetalCommandBufferBuilder::resetPendingState()
{
    releasePendingResources();
    m_buffer = nullptr;
    m_viewport = InitialRect;
    m_viewportChanged = false;
    m_framebuffer = nullptr;
    m_clearColor = F2::Color::FromPacked(0);
    m_clearDepth = 0.0f;
    m_clearStencil = 0;
    m_clearColorFlag = false;
    m_clearDepthStencilFlag = false;
    m_scissor = InitialRect;
    m_scissorChanged = false;
    m_blendState = nullptr;
    m_depthStencilState = nullptr;
    m_rasterizerState = nullptr;
    m_frontReference = 0;
    m_backReference = 0;
    m_depthStencilChanged = false;
    m_backReferenceChanged = false;
    m_samplerStates.clear();
    m_effectPass = nullptr;
    m_topology = api::TopologyTriangleList;
}

bool MetalCommandBufferBuilder::startNewBuffer(bool secondary)
{
    if (m_buffer)
        return false;
    m_buffer = m_device->allocateCommandBuffer();
    if (!m_buffer)
        return false;
    m_buffer->setSecondary(secondary);
    m_recordingSecondary = secondary;
    return true;
}

api::ICommandBuffer* MetalCommandBufferBuilder::buildBuffer(bool releaseAfterExecution)
{
    if (!m_buffer)
        return nullptr;
    writeGlobalState();
    MetalCommandBuffer* built = m_buffer;
    built->setReleaseAfterExecution(releaseAfterExecution);
    resetPendingState();
    return built;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::bindFramebuffer(const api::IFramebuffer* framebuffer)
{
    m_framebuffer = asMetal(framebuffer);
    if (m_buffer)
        m_buffer->addUsedResource(m_framebuffer);
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::setViewport(unsigned x, unsigned y, unsigned width, unsigned height)
{
    const F2::rect_t<unsigned> rect{x, y, x + width, y + height};
    if (rect != m_viewport) {
        m_viewport = rect;
        m_viewportChanged = true;
    }
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::setViewport(const api::IFramebuffer* framebuffer)
{
    const api::FramebufferDescription& description = framebuffer->getDescription();
    return setViewport(0, 0, description.width, description.height);
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::setBlendState(const api::IBlendState* state)
{
    m_blendState = const_cast<MetalBlendState*>(dynamic_cast<const MetalBlendState*>(state));
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::setDepthStencilState(const api::IDepthStencilState* state)
{
    m_depthStencilState = const_cast<MetalDepthStencilState*>(dynamic_cast<const MetalDepthStencilState*>(state));
    m_depthStencilChanged = true;
    m_backReferenceChanged = true;
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::setStencilReferenceValue(unsigned value, api::Face face)
{
    if ((face == api::FaceFront || face == api::FaceFrontAndBack) && value != m_frontReference) {
        m_frontReference = value;
        m_depthStencilChanged = true;
    }
    if ((face == api::FaceBack || face == api::FaceFrontAndBack) && value != m_backReference) {
        m_backReference = value;
        m_backReferenceChanged = true;
    }
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::setRasterizerState(const api::IRasterizerState* state)
{
    m_rasterizerState = const_cast<MetalRasterizerState*>(dynamic_cast<const MetalRasterizerState*>(state));
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::setSamplerState(std::size_t slot, const api::ISamplerState* state)
{
    if (m_samplerStates.size() < slot + 1)
        m_samplerStates.resize(slot + 1, m_device->getMetalSamplerState(api::SamplerStateDescription{}));
    m_samplerStates[slot] = const_cast<MetalSamplerState*>(dynamic_cast<const MetalSamplerState*>(state));
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::clearColorBuffer(F2::Color color)
{
    m_clearColor = color;
    m_clearColorFlag = true;
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::clearDepthStencilBuffer(float depth, int stencil)
{
    m_clearDepth = depth;
    m_clearStencil = stencil;
    m_clearDepthStencilFlag = true;
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::bindImage(std::size_t slot, const api::IImage* image,
                                                          const api::ImageSubresourceRange&)
{
    if (m_bindings.images.size() < slot + 1)
        m_bindings.images.resize(slot + 1, nullptr);
    retainInto(m_bindings.images[slot], asMetal(image));
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::updateMipMaps(const api::IImage* image)
{
    MetalTexture2D* metalImage = asMetal(image);
    if (m_buffer && metalImage) {
        m_buffer->addUsedResource(metalImage);
        m_buffer->write(GenerateMipmapsCommand{metalImage});
    }
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::bindIndexBuffer(const api::IBuffer* buffer, api::DataType type)
{
    retainInto(m_bindings.indexBuffer, asMetal(buffer));
    m_indexType = type;
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::bindConstantBuffer(std::size_t slot, const api::IBuffer* buffer)
{
    if (m_bindings.constantBuffers.size() < slot + 1)
        m_bindings.constantBuffers.resize(slot + 1, nullptr);
    retainInto(m_bindings.constantBuffers[slot], asMetal(buffer));
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::updateBufferData(api::IBuffer* buffer, std::size_t offset,
                                                                 std::size_t size, const void* data)
{
    MetalBuffer* metalBuffer = asMetal(buffer);
    if (!m_buffer || !metalBuffer || !data)
        return *this;
    m_buffer->addUsedResource(metalBuffer);
    // Payloads beyond one temporary block go as consecutive updates of block-sized pieces.
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    do {
        const std::size_t piece = std::min(size - done, MaxUpdateChunk);
        void* copy = m_buffer->allocateTemporary(piece);
        if (!copy)
            return *this;
        std::memcpy(copy, bytes + done, piece);
        m_buffer->write(UpdateBufferData{metalBuffer, copy, offset + done, piece});
        done += piece;
    } while (done < size);
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::setStreamSource(const api::IStreamSource* source)
{
    retainInto(m_streamSource,
               const_cast<MetalVertexArrayObject*>(dynamic_cast<const MetalVertexArrayObject*>(source)));
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::resolveMultisampleFramebuffer(const api::IFramebuffer* source,
                                                                              const api::IFramebuffer* destination,
                                                                              bool colorOnly)
{
    if (!m_buffer)
        return *this;
    m_buffer->write(ResolveMultisampledFramebufferCommand{asMetal(source), asMetal(destination), colorOnly});
    m_buffer->addUsedResource(asMetal(source));
    m_buffer->addUsedResource(asMetal(destination));
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::setEffectPass(const api::IEffectPass* pass)
{
    auto* metalPass = const_cast<MetalEffectPass*>(dynamic_cast<const MetalEffectPass*>(pass));
    if (!metalPass)
        return *this;
    m_effectPass = metalPass;
    m_blendState = dynamic_cast<MetalBlendState*>(metalPass->getBlendState());
    m_depthStencilState = dynamic_cast<MetalDepthStencilState*>(metalPass->getDepthStencilState());
    m_rasterizerState = dynamic_cast<MetalRasterizerState*>(metalPass->getRasterizerState());
    const std::size_t count = metalPass->getSamplerStatesCount();
    if (m_samplerStates.size() < count)
        m_samplerStates.resize(count, m_device->getMetalSamplerState(api::SamplerStateDescription{}));
    for (std::size_t slot = 0; slot < count; ++slot)
        m_samplerStates[slot] = dynamic_cast<MetalSamplerState*>(metalPass->getSamplerState(static_cast<unsigned>(slot)));
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::addCommandBuffer(const api::ICommandBuffer* buffer)
{
    if (!m_buffer)
        return *this;
    writeGlobalState();
    m_buffer->append(dynamic_cast<const MetalCommandBuffer*>(buffer));
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::setScissorsRect(unsigned left, unsigned bottom, unsigned right,
                                                                unsigned top)
{
    // Counted from the bottom-left corner: the context turns it against the target's height.
    m_scissor = {left, bottom, right, top};
    m_scissorChanged = true;
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::setTopology(api::Topology topology)
{
    m_topology = topology;
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::draw(unsigned first, unsigned count)
{
    if (!m_buffer)
        return *this;
    applyPendingState();
    m_buffer->write(DrawCommand{m_topology, first, count});
    return *this;
}

MetalCommandBufferBuilder& MetalCommandBufferBuilder::drawIndexed(unsigned firstIndex, unsigned indexCount)
{
    if (!m_buffer)
        return *this;
    applyPendingState();
    m_buffer->write(DrawIndexedCommand{m_topology, m_indexType, firstIndex, indexCount});
    return *this;
}

void MetalCommandBufferBuilder::applyPendingState()
{
    if (!m_buffer)
        return;
    writeGlobalState();
    writeRenderState();
    writeResourceBindings();
}

void MetalCommandBufferBuilder::writeGlobalState()
{
    // The clear goes first: the context only records it and applies it when it next begins a
    // render pass, which the framebuffer bind below does.
    if (m_clearColorFlag || m_clearDepthStencilFlag) {
        m_buffer->write(ClearRenderTargetCommand{m_clearColor.packed(), m_clearDepth, m_clearStencil,
                                                 m_clearColorFlag, m_clearDepthStencilFlag});
        m_clearColorFlag = false;
        m_clearDepthStencilFlag = false;
    }
    if (m_framebuffer) {
        m_buffer->write(SetFramebufferCommand{m_framebuffer});
        m_framebuffer = nullptr;
    }
    if (m_viewportChanged) {
        m_buffer->write(SetVieportCommand{m_viewport});
        m_viewportChanged = false;
    }
    if (m_scissorChanged) {
        m_buffer->write(SetScissorsRectCommand{m_scissor});
        m_scissorChanged = false;
    }
}

void MetalCommandBufferBuilder::writeRenderState()
{
    if (m_blendState) {
        m_buffer->write(SetBlendStateCommand{m_blendState});
        m_blendState = nullptr;
    }
    if (m_depthStencilState || m_depthStencilChanged || m_backReferenceChanged) {
        m_buffer->write(SetDepthStencilStateCommand{m_depthStencilState, m_frontReference, m_backReference,
                                                    m_depthStencilChanged, m_backReferenceChanged});
        m_depthStencilState = nullptr;
        m_depthStencilChanged = false;
        m_backReferenceChanged = false;
    }
    if (m_rasterizerState) {
        m_buffer->write(SetRasterizerStateCommand{m_rasterizerState});
        m_rasterizerState = nullptr;
    }
    for (std::size_t slot = 0; slot < m_samplerStates.size(); ++slot) {
        if (m_samplerStates[slot])
            m_buffer->write(SetSamplerStateCommand{m_samplerStates[slot], static_cast<unsigned>(slot)});
    }
    m_samplerStates.clear();
    if (m_streamSource) {
        m_buffer->addUsedResource(m_streamSource);
        for (const api::IBuffer* buffer : m_streamSource->getBuffers())
            m_buffer->addUsedResource(asMetal(buffer));
        m_buffer->write(SetStreamSourceCommand{m_streamSource});
        retainInto(m_streamSource, static_cast<MetalVertexArrayObject*>(nullptr));
    }
    if (m_effectPass) {
        m_currentEffectPass = m_effectPass;
        m_buffer->write(SetEffectPassCommand{m_effectPass});
        m_effectPass = nullptr;
    }
}

void MetalCommandBufferBuilder::writeResourceBindings()
{
    for (std::size_t slot = 0; slot < m_bindings.images.size(); ++slot) {
        if (MetalTexture2D* image = m_bindings.images[slot]) {
            m_buffer->addUsedResource(image);
            m_buffer->write(BindImageCommand{image, static_cast<unsigned>(slot)});
            retainInto(m_bindings.images[slot], static_cast<MetalTexture2D*>(nullptr));
        }
    }
    m_bindings.images.clear();
    if (m_bindings.indexBuffer) {
        m_buffer->addUsedResource(m_bindings.indexBuffer);
        m_buffer->write(BindIndexBufferCommand{m_bindings.indexBuffer});
        retainInto(m_bindings.indexBuffer, static_cast<MetalBuffer*>(nullptr));
    }
    for (std::size_t slot = 0; slot < m_bindings.constantBuffers.size(); ++slot) {
        if (MetalBuffer* buffer = m_bindings.constantBuffers[slot]) {
            m_buffer->addUsedResource(buffer);
            m_buffer->write(BindConstantBufferCommand{m_currentEffectPass, buffer, static_cast<unsigned>(slot)});
        }
    }
}

bool MetalDeviceQueue::submit(std::initializer_list<api::ICommandBuffer*> buffers)
{
    const auto start = std::chrono::steady_clock::now();
    for (api::ICommandBuffer* buffer : buffers) {
        auto* metalBuffer = dynamic_cast<MetalCommandBuffer*>(buffer);
        if (!metalBuffer || metalBuffer->isSecondary() || !metalBuffer->isValid())
            return false;
        metalBuffer->invoke(m_device);
    }
    m_submitTime += static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    return true;
}

const api::FrameStatistics* MetalDeviceQueue::present(api::ISwapChain* swapChain)
{
    if (MetalContext* context = m_device->getImmediateContext()) {
        api::FrameStatistics& counters = context->statistics();
        m_statistics.drawCalls = counters.drawCalls;
        m_statistics.programChanges = counters.programChanges;
        m_statistics.blendStateChanges = counters.blendStateChanges;
        m_statistics.depthStencilStateChanges = counters.depthStencilStateChanges;
        m_statistics.rasterizerStateChanges = counters.rasterizerStateChanges;
        m_statistics.samplerStateChanges = counters.samplerStateChanges;
        m_statistics.streamSourceChanges = counters.streamSourceChanges;
        m_statistics.bufferBinds = counters.bufferBinds;
        m_statistics.textureBinds = counters.textureBinds;
        m_statistics.framebufferBinds = counters.framebufferBinds;
        m_statistics.vertices = counters.vertices;
        m_statistics.triangles = counters.triangles;
        counters = api::FrameStatistics{};
    }
    const auto start = std::chrono::steady_clock::now();
    if (swapChain)
        swapChain->present(1);
    m_statistics.submitTimeNs = m_submitTime;
    m_submitTime = 0;
    m_statistics.presentTimeNs = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    return &m_statistics;
}

} // namespace F2::renderer::Metal
