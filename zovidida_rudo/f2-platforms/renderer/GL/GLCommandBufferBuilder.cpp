#include "f2-platforms/renderer/GL/GLCommandBufferBuilder.h"

#include <algorithm>
#include <cstring>

#include "f2-platforms/renderer/GL/BaseGLDevice.h"
#include "f2-platforms/renderer/GL/GLBuffer.h"
#include "f2-platforms/renderer/GL/GLContext.h"
#include "f2-platforms/renderer/GL/GLEffectPass.h"
#include "f2-platforms/renderer/GL/GLFramebuffer.h"
#include "f2-platforms/renderer/GL/GLImage.h"
#include "f2-platforms/renderer/GL/GLRenderStates.h"
#include "f2-platforms/renderer/GL/GLVertexLayout.h"
#include "f2/renderer/api/SwapChain.h"

namespace F2::renderer::GL {

namespace {

constexpr unsigned AllBits = 0xFFFFFFFFu;
constexpr F2::rect_t<unsigned> InitialRect{AllBits, AllBits, 0, 0};
// The largest payload one temporary block holds at 16-byte alignment; larger updates are
// split into several commands.
constexpr std::size_t MaxUpdateChunk = GLCommandBuffer::TemporaryBlockBytes - 16;

struct SetFramebufferCommand {
    GLFramebuffer* framebuffer;
    void execute(BaseGLDevice* device) const { device->getImmediateContext()->bindDrawFramebuffer(framebuffer); }
};

struct SetVieportCommand {
    F2::rect_t<unsigned> rect;
    void execute(BaseGLDevice* device) const { device->getImmediateContext()->setViewport(rect); }
};

struct SetScissorsRectCommand {
    F2::rect_t<unsigned> rect;
    void execute(BaseGLDevice* device) const { device->getImmediateContext()->setScissorsRect(rect); }
};

struct ClearRenderTargetCommand {
    std::uint32_t color;
    float depth;
    int stencil;
    bool clearColor;
    bool clearDepthStencil;
    void execute(BaseGLDevice* device) const
    {
        device->getImmediateContext()->clearRenderTargets(F2::Color::FromPacked(color), depth, stencil, clearColor,
                                                          clearDepthStencil);
    }
};

struct SetBlendStateCommand {
    GLBlendState* state;
    void execute(BaseGLDevice* device) const { device->getImmediateContext()->setBlendState(state); }
};

struct SetDepthStencilStateCommand {
    GLDepthStencilState* state;
    unsigned frontReference;
    unsigned backReference;
    bool depthStencilChanged;
    bool backReferenceChanged;
    void execute(BaseGLDevice* device) const
    {
        GLContext* context = device->getImmediateContext();
        // References without a state go to the state already applied.
        GLDepthStencilState* target = state ? state : context->getDepthStencilState();
        if (!target)
            return;
        const unsigned oldFront = target->getFrontReference();
        const unsigned oldBack = target->getBackReference();
        if (depthStencilChanged)
            target->setReferenceValue(frontReference, api::FaceFront);
        if (backReferenceChanged)
            target->setReferenceValue(backReference, api::FaceBack);
        if (target != context->getDepthStencilState())
            context->setDepthStencilState(target);
        else if (target->getFrontReference() != oldFront || target->getBackReference() != oldBack)
            target->applyStencilReferences(); // the context skips a state it has applied
    }
};

struct SetRasterizerStateCommand {
    GLRasterizerState* state;
    void execute(BaseGLDevice* device) const { device->getImmediateContext()->setRasterizerState(state); }
};

struct SetSamplerStateCommand {
    GLSamplerState* state;
    unsigned slot;
    void execute(BaseGLDevice* device) const { device->getImmediateContext()->setSamplerState(slot, state); }
};

struct SetEffectPassCommand {
    GLEffectPass* pass;
    void execute(BaseGLDevice* device) const { device->getImmediateContext()->bindProgram(pass->getProgram()); }
};

struct SetStreamSourceCommand {
    GLVertexArrayObject* source;
    void execute(BaseGLDevice* device) const { device->getImmediateContext()->setStreamSource(source); }
};

struct BindImageCommand {
    GLImage* image;
    unsigned slot;
    void execute(BaseGLDevice*) const { image->bindAsReadTarget(slot); }
};

struct BindIndexBufferCommand {
    GLBuffer* buffer;
    void execute(BaseGLDevice* device) const { device->getImmediateContext()->bindElementsBuffer(buffer->getName()); }
};

struct BindConstantBufferCommand {
    GLEffectPass* pass;
    GLBuffer* buffer;
    unsigned slot;
    void execute(BaseGLDevice*) const { pass->setConstantBuffer(slot, buffer); }
};

struct DrawCommand {
    api::Topology topology;
    unsigned first;
    unsigned count;
    void execute(BaseGLDevice* device) const { device->getImmediateContext()->draw(topology, first, count); }
};

struct DrawIndexedCommand {
    api::Topology topology;
    api::DataType type;
    unsigned first;
    unsigned count;
    void execute(BaseGLDevice* device) const
    {
        device->getImmediateContext()->drawIndexed(topology, type, first, count);
    }
};

struct UpdateBufferData {
    GLBuffer* buffer;
    const void* payload;
    std::size_t offset;
    std::size_t size;
    void execute(BaseGLDevice*) const
    {
        buffer->updateSubresource(offset, size, payload);
        buffer->flush();
    }
};

struct GenerateMipmapsCommand {
    GLImage* image;
    void execute(BaseGLDevice* device) const
    {
        GLContext* context = device->getImmediateContext();
        context->pushBoundTexture();
        if (image->bindAsReadTarget(0))
            device->gl().glGenerateMipmap(GL_TEXTURE_2D);
        context->popBoundTexture();
    }
};

struct ResolveMultisampledFramebufferCommand {
    GLFramebuffer* source;
    GLFramebuffer* destination;
    bool colorOnly;
    void execute(BaseGLDevice* device) const
    {
        device->getImmediateContext()->resolveMultisampleFramebuffer(source, destination, colorOnly);
    }
};

GLFramebuffer* asGL(const api::IFramebuffer* framebuffer)
{
    return const_cast<GLFramebuffer*>(dynamic_cast<const GLFramebuffer*>(framebuffer));
}

GLBuffer* asGL(const api::IBuffer* buffer)
{
    return const_cast<GLBuffer*>(dynamic_cast<const GLBuffer*>(buffer));
}

GLImage* asGL(const api::IImage* image)
{
    return const_cast<GLImage*>(dynamic_cast<const GLImage*>(image));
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

GLCommandBufferBuilder::GLCommandBufferBuilder(const BaseGLDevice* device) : m_device(device)
{
    resetPendingState();
}

GLCommandBufferBuilder::~GLCommandBufferBuilder()
{
    releasePendingResources();
}

void GLCommandBufferBuilder::releasePendingResources()
{
    retainInto(m_streamSource, static_cast<GLVertexArrayObject*>(nullptr));
    for (GLImage*& image : m_bindings.images)
        retainInto(image, static_cast<GLImage*>(nullptr));
    m_bindings.images.clear();
    retainInto(m_bindings.indexBuffer, static_cast<GLBuffer*>(nullptr));
    for (GLBuffer*& buffer : m_bindings.constantBuffers)
        retainInto(buffer, static_cast<GLBuffer*>(nullptr));
    m_bindings.constantBuffers.clear();
}

void GLCommandBufferBuilder::resetPendingState()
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

bool GLCommandBufferBuilder::startNewBuffer(bool secondary)
{
    if (m_buffer)
        return false;
    m_buffer = m_device->allocateCommandBuffer();
    m_buffer->setSecondary(secondary);
    return true;
}

api::ICommandBuffer* GLCommandBufferBuilder::buildBuffer(bool releaseAfterExecution)
{
    if (!m_buffer)
        return nullptr;
    writeGlobalState();
    GLCommandBuffer* built = m_buffer;
    built->setReleaseAfterExecution(releaseAfterExecution);
    resetPendingState();
    return built;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::bindFramebuffer(const api::IFramebuffer* framebuffer)
{
    m_framebuffer = asGL(framebuffer);
    if (m_buffer)
        m_buffer->addUsedResource(m_framebuffer);
    return *this;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::setViewport(unsigned x, unsigned y, unsigned width, unsigned height)
{
    const F2::rect_t<unsigned> rect{x, y, x + width, y + height};
    if (rect != m_viewport) {
        m_viewport = rect;
        m_viewportChanged = true;
    }
    return *this;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::setViewport(const api::IFramebuffer* framebuffer)
{
    const api::FramebufferDescription& description = framebuffer->getDescription();
    return setViewport(0, 0, description.width, description.height);
}

GLCommandBufferBuilder& GLCommandBufferBuilder::setBlendState(const api::IBlendState* state)
{
    m_blendState = const_cast<GLBlendState*>(dynamic_cast<const GLBlendState*>(state));
    return *this;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::setDepthStencilState(const api::IDepthStencilState* state)
{
    m_depthStencilState = const_cast<GLDepthStencilState*>(dynamic_cast<const GLDepthStencilState*>(state));
    m_depthStencilChanged = true;
    m_backReferenceChanged = true;
    return *this;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::setStencilReferenceValue(unsigned value, api::Face face)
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

GLCommandBufferBuilder& GLCommandBufferBuilder::setRasterizerState(const api::IRasterizerState* state)
{
    m_rasterizerState = const_cast<GLRasterizerState*>(dynamic_cast<const GLRasterizerState*>(state));
    return *this;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::setSamplerState(std::size_t slot, const api::ISamplerState* state)
{
    if (m_samplerStates.size() < slot + 1)
        m_samplerStates.resize(slot + 1, m_device->getGLSamplerState(api::SamplerStateDescription{}));
    m_samplerStates[slot] = const_cast<GLSamplerState*>(dynamic_cast<const GLSamplerState*>(state));
    return *this;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::clearColorBuffer(F2::Color color)
{
    m_clearColor = color;
    m_clearColorFlag = true;
    return *this;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::clearDepthStencilBuffer(float depth, int stencil)
{
    m_clearDepth = depth;
    m_clearStencil = stencil;
    m_clearDepthStencilFlag = true;
    return *this;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::bindImage(std::size_t slot, const api::IImage* image,
                                                          const api::ImageSubresourceRange&)
{
    if (m_bindings.images.size() < slot + 1)
        m_bindings.images.resize(slot + 1, nullptr);
    retainInto(m_bindings.images[slot], asGL(image));
    return *this;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::updateMipMaps(const api::IImage* image)
{
    GLImage* glImage = asGL(image);
    if (m_buffer && glImage) {
        m_buffer->addUsedResource(glImage);
        m_buffer->write(GenerateMipmapsCommand{glImage});
    }
    return *this;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::bindIndexBuffer(const api::IBuffer* buffer, api::DataType type)
{
    retainInto(m_bindings.indexBuffer, asGL(buffer));
    m_indexType = type;
    return *this;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::bindConstantBuffer(std::size_t slot, const api::IBuffer* buffer)
{
    if (m_bindings.constantBuffers.size() < slot + 1)
        m_bindings.constantBuffers.resize(slot + 1, nullptr);
    retainInto(m_bindings.constantBuffers[slot], asGL(buffer));
    return *this;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::updateBufferData(api::IBuffer* buffer, std::size_t offset,
                                                                 std::size_t size, const void* data)
{
    GLBuffer* glBuffer = asGL(buffer);
    if (!m_buffer || !glBuffer || !data)
        return *this;
    m_buffer->addUsedResource(glBuffer);
    // Payloads beyond one temporary block go as consecutive updates of block-sized pieces.
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    do {
        const std::size_t piece = std::min(size - done, MaxUpdateChunk);
        void* copy = m_buffer->allocateTemporary(piece);
        if (!copy)
            return *this;
        std::memcpy(copy, bytes + done, piece);
        m_buffer->write(UpdateBufferData{glBuffer, copy, offset + done, piece});
        done += piece;
    } while (done < size);
    return *this;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::setStreamSource(const api::IStreamSource* source)
{
    retainInto(m_streamSource,
               const_cast<GLVertexArrayObject*>(dynamic_cast<const GLVertexArrayObject*>(source)));
    return *this;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::resolveMultisampleFramebuffer(const api::IFramebuffer* source,
                                                                              const api::IFramebuffer* destination,
                                                                              bool colorOnly)
{
    if (!m_buffer)
        return *this;
    m_buffer->write(ResolveMultisampledFramebufferCommand{asGL(source), asGL(destination), colorOnly});
    m_buffer->addUsedResource(asGL(source));
    m_buffer->addUsedResource(asGL(destination));
    return *this;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::setEffectPass(const api::IEffectPass* pass)
{
    auto* glPass = const_cast<GLEffectPass*>(dynamic_cast<const GLEffectPass*>(pass));
    if (!glPass)
        return *this;
    m_effectPass = glPass;
    m_blendState = dynamic_cast<GLBlendState*>(glPass->getBlendState());
    m_depthStencilState = dynamic_cast<GLDepthStencilState*>(glPass->getDepthStencilState());
    m_rasterizerState = dynamic_cast<GLRasterizerState*>(glPass->getRasterizerState());
    const std::size_t count = glPass->getSamplerStatesCount();
    if (m_samplerStates.size() < count)
        m_samplerStates.resize(count, m_device->getGLSamplerState(api::SamplerStateDescription{}));
    for (std::size_t slot = 0; slot < count; ++slot)
        m_samplerStates[slot] = dynamic_cast<GLSamplerState*>(glPass->getSamplerState(static_cast<unsigned>(slot)));
    return *this;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::addCommandBuffer(const api::ICommandBuffer* buffer)
{
    if (!m_buffer)
        return *this;
    writeGlobalState();
    m_buffer->append(dynamic_cast<const GLCommandBuffer*>(buffer));
    return *this;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::setScissorsRect(unsigned left, unsigned top, unsigned right,
                                                                unsigned bottom)
{
    m_scissor = {left, top, right, bottom};
    m_scissorChanged = true;
    return *this;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::setTopology(api::Topology topology)
{
    m_topology = topology;
    return *this;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::draw(unsigned first, unsigned count)
{
    if (!m_buffer)
        return *this;
    applyPendingState();
    m_buffer->write(DrawCommand{m_topology, first, count});
    return *this;
}

GLCommandBufferBuilder& GLCommandBufferBuilder::drawIndexed(unsigned firstIndex, unsigned indexCount)
{
    if (!m_buffer)
        return *this;
    applyPendingState();
    m_buffer->write(DrawIndexedCommand{m_topology, m_indexType, firstIndex, indexCount});
    return *this;
}

void GLCommandBufferBuilder::applyPendingState()
{
    if (!m_buffer)
        return;
    writeGlobalState();
    writeRenderState();
    writeResourceBindings();
}

void GLCommandBufferBuilder::writeGlobalState()
{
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
    if (m_clearColorFlag || m_clearDepthStencilFlag) {
        m_buffer->write(ClearRenderTargetCommand{m_clearColor.packed(), m_clearDepth, m_clearStencil,
                                                 m_clearColorFlag, m_clearDepthStencilFlag});
        m_clearColorFlag = false;
        m_clearDepthStencilFlag = false;
    }
}

void GLCommandBufferBuilder::writeRenderState()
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
    if (m_effectPass) {
        m_currentEffectPass = m_effectPass;
        m_buffer->write(SetEffectPassCommand{m_effectPass});
        m_effectPass = nullptr;
    }
    if (m_streamSource) {
        m_buffer->addUsedResource(m_streamSource);
        for (const api::IBuffer* buffer : m_streamSource->getBuffers())
            m_buffer->addUsedResource(asGL(buffer));
        m_buffer->write(SetStreamSourceCommand{m_streamSource});
        retainInto(m_streamSource, static_cast<GLVertexArrayObject*>(nullptr));
    }
}

void GLCommandBufferBuilder::writeResourceBindings()
{
    for (std::size_t slot = 0; slot < m_bindings.images.size(); ++slot) {
        if (GLImage* image = m_bindings.images[slot]) {
            m_buffer->addUsedResource(image);
            m_buffer->write(BindImageCommand{image, static_cast<unsigned>(slot)});
            retainInto(m_bindings.images[slot], static_cast<GLImage*>(nullptr));
        }
    }
    m_bindings.images.clear();
    if (m_bindings.indexBuffer) {
        m_buffer->addUsedResource(m_bindings.indexBuffer);
        m_buffer->write(BindIndexBufferCommand{m_bindings.indexBuffer});
        retainInto(m_bindings.indexBuffer, static_cast<GLBuffer*>(nullptr));
    }
    if (m_currentEffectPass) {
        for (std::size_t slot = 0; slot < m_bindings.constantBuffers.size(); ++slot) {
            if (GLBuffer* buffer = m_bindings.constantBuffers[slot]) {
                m_buffer->addUsedResource(buffer);
                m_buffer->write(BindConstantBufferCommand{m_currentEffectPass, buffer, static_cast<unsigned>(slot)});
            }
        }
    }
}

bool GLDeviceQueue::submit(std::initializer_list<api::ICommandBuffer*> buffers)
{
    const auto start = std::chrono::steady_clock::now();
    for (api::ICommandBuffer* buffer : buffers) {
        auto* glBuffer = dynamic_cast<GLCommandBuffer*>(buffer);
        if (!glBuffer || glBuffer->isSecondary() || !glBuffer->isValid())
            return false;
        glBuffer->invoke(m_device);
    }
    m_submitTime += static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    return true;
}

const api::FrameStatistics* GLDeviceQueue::present(api::ISwapChain* swapChain)
{
    if (GLContext* context = m_device->getImmediateContext()) {
        GLFrameStatistics& counters = context->statistics();
        m_statistics.drawCalls = counters.drawCalls;
        m_statistics.programChanges = counters.programBinds;
        m_statistics.blendStateChanges = counters.blendStateChanges;
        m_statistics.depthStencilStateChanges = counters.depthStencilStateChanges;
        m_statistics.rasterizerStateChanges = counters.rasterizerStateChanges;
        m_statistics.samplerStateChanges = counters.samplerStateChanges;
        m_statistics.streamSourceChanges = counters.streamSourceChanges;
        m_statistics.bufferBinds = counters.bufferBinds;
        m_statistics.textureBinds = counters.textureBinds;
        m_statistics.framebufferBinds = counters.framebufferBinds;
        m_statistics.vertices = counters.vertices;
        m_statistics.triangles = counters.primitives;
        counters = GLFrameStatistics{};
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

} // namespace F2::renderer::GL
