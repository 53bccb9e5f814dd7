#include "f2-platforms/renderer/GL/GLContext.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "f2-platforms/renderer/GL/BaseGLDevice.h"
#include "f2-platforms/renderer/GL/GLBuffer.h"
#include "f2-platforms/renderer/GL/GLFramebuffer.h"
#include "f2-platforms/renderer/GL/GLRenderStates.h"
#include "f2-platforms/renderer/GL/GLTexture2D.h"
#include "f2-platforms/renderer/GL/GLTextureFormat.h"
#include "f2-platforms/renderer/GL/GLTokenLookups.h"
#include "f2-platforms/renderer/GL/GLVertexLayout.h"

namespace F2::renderer::GL {

GLContext::GLContext(BaseGLDevice* device) : m_device(device)
{
    // A fresh GL context is in the default state of every kind: no GL call is needed.
    m_blendState = device->getGLBlendState(api::BlendStateDescription{});
    m_depthStencilState = device->getGLDepthStencilState(api::DepthStencilStateDescription{});
    m_rasterizerState = device->getGLRasterizerState(api::RasterizerStateDescription{});
    GLSamplerState* sampler = device->getGLSamplerState(api::SamplerStateDescription{});
    m_samplers.fill(sampler);
    // Except samplers: with sampler objects, a unit without one samples with its texture's own
    // parameters (mipmapped by default, so a one-level texture reads as black), not with the
    // default sampler recorded above. Bind that sampler's object so the record holds.
    if (sampler && sampler->getSamplerObject() != 0 && gl().glBindSampler) {
        for (unsigned unit = 0; unit < MaxUnits; ++unit)
            gl().glBindSampler(unit, sampler->getSamplerObject());
    }
}

const GLFunctions& GLContext::gl() const
{
    return m_device->gl();
}

void GLContext::setBlendState(GLBlendState* state)
{
    if (!state || state == m_blendState)
        return;
    state->mergeStates(m_blendState);
    m_blendState = state;
    ++m_statistics.blendStateChanges;
}

void GLContext::setDepthStencilState(GLDepthStencilState* state)
{
    if (!state || state == m_depthStencilState)
        return;
    state->mergeStates(m_depthStencilState);
    m_depthStencilState = state;
    ++m_statistics.depthStencilStateChanges;
}

void GLContext::setRasterizerState(GLRasterizerState* state)
{
    if (!state || state == m_rasterizerState)
        return;
    state->mergeStates(m_rasterizerState);
    m_rasterizerState = state;
    ++m_statistics.rasterizerStateChanges;
}

void GLContext::setSamplerState(unsigned unit, GLSamplerState* state)
{
    if (unit >= MaxUnits || m_samplers[unit] == state)
        return;
    m_samplers[unit] = state;
    if (state && state->getSamplerObject() != 0 && gl().glBindSampler)
        gl().glBindSampler(unit, state->getSamplerObject());
    ++m_statistics.samplerStateChanges;
}

void GLContext::bindOnCurrentUnit(GLTexture2D* texture, GLSamplerState* unitSampler)
{
    gl().glBindTexture(GL_TEXTURE_2D, texture ? texture->getName() : 0);
    if (texture && unitSampler && unitSampler->getSamplerObject() == 0 &&
        texture->getRecordedSamplerState() != unitSampler) {
        unitSampler->updateTextureStateFrom(texture->getRecordedSamplerState());
        texture->setRecordedSamplerState(unitSampler);
    }
}

void GLContext::bindTexture(unsigned unit, GLTexture2D* texture)
{
    if (unit >= MaxUnits || m_textures[unit] == texture)
        return;
    m_textures[unit] = texture;
    if (unit != 0)
        gl().glActiveTexture(GL_TEXTURE0 + unit);
    bindOnCurrentUnit(texture, m_samplers[unit]);
    if (unit != 0)
        gl().glActiveTexture(GL_TEXTURE0);
    ++m_statistics.textureBinds;
}

void GLContext::pushBoundTexture()
{
    m_textureStack.push_back(m_textures[0]);
}

void GLContext::popBoundTexture()
{
    if (m_textureStack.empty())
        return;
    GLTexture2D* texture = m_textureStack.back();
    m_textureStack.pop_back();
    if (m_textureStack.empty())
        m_textureStack.shrink_to_fit();
    if (texture == m_textures[0])
        return;
    m_textures[0] = texture;
    bindOnCurrentUnit(texture, m_samplers[0]);
    ++m_statistics.textureBinds;
}

void GLContext::textureDeleted(GLTexture2D* texture)
{
    std::replace(m_textures.begin(), m_textures.end(), texture, static_cast<GLTexture2D*>(nullptr));
    // A saved binding must not come back as a dangling pointer either.
    std::replace(m_textureStack.begin(), m_textureStack.end(), texture, static_cast<GLTexture2D*>(nullptr));
}

void GLContext::bindVertexBuffer(unsigned name)
{
    if (name == m_arrayBuffer)
        return;
    gl().glBindBuffer(GL_ARRAY_BUFFER, name);
    m_arrayBuffer = name;
    ++m_statistics.bufferBinds;
}

void GLContext::bindElementsBuffer(unsigned name)
{
    if (name == m_elementBuffer)
        return;
    gl().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    m_elementBuffer = name;
    if (m_streamSource)
        m_streamSource->setElementBuffer(name);
    ++m_statistics.bufferBinds;
}

void GLContext::bindUniformBuffer(unsigned name)
{
    if (name == m_uniformBuffer)
        return;
    gl().glBindBuffer(GL_UNIFORM_BUFFER, name);
    m_uniformBuffer = name;
    ++m_statistics.bufferBinds;
}

void GLContext::bindBuffer(const GLBuffer* buffer)
{
    if (!buffer)
        return;
    switch (buffer->getBufferDescription().bufferType) {
    case api::BufferTypeVertex:
        bindVertexBuffer(buffer->getName());
        break;
    case api::BufferTypeIndex:
        bindElementsBuffer(buffer->getName());
        break;
    case api::BufferTypeConstant:
        bindUniformBuffer(buffer->getName());
        break;
    default:
        break;
    }
}

void GLContext::bindUniformBuffer(unsigned index, unsigned name)
{
    if (m_uniformBindings.size() <= index)
        m_uniformBindings.resize(std::size_t{index} + 1, 0);
    if (m_uniformBindings[index] == name)
        return;
    m_uniformBindings[index] = name;
    gl().glBindBufferBase(GL_UNIFORM_BUFFER, index, name);
    ++m_statistics.bufferBinds;
}

void GLContext::bufferWasDeleted(unsigned name)
{
    if (name == 0)
        return;
    if (name == m_arrayBuffer) {
        gl().glBindBuffer(GL_ARRAY_BUFFER, 0);
        m_arrayBuffer = 0;
        ++m_statistics.bufferBinds;
    } else if (name == m_elementBuffer) {
        gl().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        m_elementBuffer = 0;
        if (m_streamSource)
            m_streamSource->setElementBuffer(0);
        ++m_statistics.bufferBinds;
    } else if (name == m_uniformBuffer) {
        gl().glBindBuffer(GL_UNIFORM_BUFFER, 0);
        m_uniformBuffer = 0;
        ++m_statistics.bufferBinds;
    }
    for (std::size_t i = 0; i < m_uniformBindings.size(); ++i) {
        if (m_uniformBindings[i] != name)
            continue;
        m_uniformBindings[i] = 0;
        gl().glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(i), 0);
        ++m_statistics.bufferBinds;
    }
}

void GLContext::bindProgram(unsigned program)
{
    if (program == m_program)
        return;
    gl().glUseProgram(program);
    m_program = program;
    ++m_statistics.programBinds;
}

void GLContext::programWasDeleted(unsigned program)
{
    if (program != m_program)
        return;
    m_program = 0;
    gl().glUseProgram(0);
}

void GLContext::setStreamSource(GLVertexArrayObject* streamSource)
{
    if (streamSource == m_streamSource)
        return;
    m_streamSource = streamSource;
    if (!streamSource)
        return;
    const GLFunctions& f = gl();
    if (streamSource->getName() != 0) {
        f.glBindVertexArray(streamSource->getName());
        if (streamSource->getElementBuffer() != m_elementBuffer) {
            f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_elementBuffer);
            streamSource->setElementBuffer(m_elementBuffer);
        }
    } else {
        const GLVertexLayout* layout = streamSource->getLayout();
        const std::vector<bool>& wanted = layout->getEnabledAttributes();
        if (m_enabledAttributes.size() < wanted.size())
            m_enabledAttributes.resize(wanted.size(), false);
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            if (m_enabledAttributes[i] && !wanted[i])
                f.glDisableVertexAttribArray(static_cast<GLuint>(i));
            else if (!m_enabledAttributes[i] && wanted[i])
                f.glEnableVertexAttribArray(static_cast<GLuint>(i));
            m_enabledAttributes[i] = wanted[i];
        }
        layout->applyGLState(m_device, streamSource->getBuffers());
    }
    ++m_statistics.streamSourceChanges;
}

void GLContext::streamSourceDeleted(GLVertexArrayObject* streamSource)
{
    if (streamSource == m_streamSource)
        m_streamSource = nullptr;
}

void GLContext::bindDrawFramebuffer(GLFramebuffer* framebuffer)
{
    if (framebuffer == m_framebuffer)
        return;
    m_framebuffer = framebuffer;
    gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer ? framebuffer->getName() : 0);
    ++m_statistics.framebufferBinds;
}

void GLContext::resolveMultisampleFramebuffer(const GLFramebuffer* source, const GLFramebuffer* target,
                                              bool colorOnly)
{
    const GLFunctions& f = gl();
    if (!f.glBlitFramebuffer && !f.glResolveMultisampleFramebuffer)
        return;
    const bool targetIsBound = target == m_framebuffer;
    if (!targetIsBound) {
        f.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target ? target->getName() : 0);
        ++m_statistics.framebufferBinds;
    }
    f.glBindFramebuffer(GL_READ_FRAMEBUFFER, source ? source->getName() : 0);
    if (f.glBlitFramebuffer) {
        const GLint width = source ? static_cast<GLint>(source->getDescription().width) : 0;
        const GLint height = source ? static_cast<GLint>(source->getDescription().height) : 0;
        f.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height,
                            colorOnly ? GL_COLOR_BUFFER_BIT
                                      : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                            GL_NEAREST);
    } else {
        f.glResolveMultisampleFramebuffer();
    }
    f.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    m_statistics.framebufferBinds += 2;
    if (!targetIsBound) {
        f.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer ? m_framebuffer->getName() : 0);
        ++m_statistics.framebufferBinds;
    }
}

void GLContext::clearRenderTargets(F2::Color color, float depth, int stencil, bool clearColor,
                                   bool clearDepthStencil)
{
    const GLFunctions& f = gl();
    const std::uint32_t packed = color.packed();
    if (packed != m_clearColor) {
        m_clearColor = packed;
        f.glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    }
    if (std::fabs(depth - m_clearDepth) > FLT_EPSILON) {
        m_clearDepth = depth;
        f.glClearDepthf(depth);
    }
    if (stencil != m_clearStencil) {
        m_clearStencil = stencil;
        f.glClearStencil(stencil);
    }
    GLbitfield mask = 0;
    if (clearColor)
        mask |= GL_COLOR_BUFFER_BIT;
    if (clearDepthStencil)
        mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    if (mask != 0)
        f.glClear(mask);
}

void GLContext::setViewport(const F2::rect_t<unsigned>& rect)
{
    if (rect == m_viewport)
        return;
    m_viewport = rect;
    gl().glViewport(static_cast<GLint>(rect.left), static_cast<GLint>(rect.top),
                    static_cast<GLsizei>(rect.right - rect.left), static_cast<GLsizei>(rect.bottom - rect.top));
}

void GLContext::setScissorsRect(const F2::rect_t<unsigned>& rect)
{
    if (rect == m_scissor)
        return;
    m_scissor = rect;
    gl().glScissor(static_cast<GLint>(rect.left), static_cast<GLint>(rect.top),
                   static_cast<GLsizei>(rect.right - rect.left), static_cast<GLsizei>(rect.bottom - rect.top));
}

void GLContext::draw(api::Topology topology, unsigned first, unsigned count)
{
    gl().glDrawArrays(lookUpToken(GLTokenLookups::topology, topology, std::uint32_t{GL_POINTS}),
                      static_cast<GLint>(first), static_cast<GLsizei>(count));
    updateDrawStats(count, topology);
}

void GLContext::drawIndexed(api::Topology topology, api::DataType type, unsigned startIndex, unsigned indexCount)
{
    const GLFunctions& f = gl();
    if (m_streamSource && m_streamSource->getName() != 0 && m_streamSource->getElementBuffer() != m_elementBuffer) {
        f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_elementBuffer);
        m_streamSource->setElementBuffer(m_elementBuffer);
    }
    const std::uint64_t offset = std::uint64_t{startIndex} * lookUpToken(GLTokenLookups::dataElementSize, type);
    f.glDrawElements(lookUpToken(GLTokenLookups::topology, topology, std::uint32_t{GL_POINTS}),
                     static_cast<GLsizei>(indexCount),
                     static_cast<GLenum>(lookUpToken(GLTokenLookups::dataType, type)),
                     reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset)));
    updateDrawStats(indexCount, topology);
}

void GLContext::updateDrawStats(unsigned count, api::Topology topology)
{
    ++m_statistics.drawCalls;
    m_statistics.vertices += count;
    if (topology == api::TopologyTriangleList)
        m_statistics.primitives += count / 3;
    else if ((topology == api::TopologyTriangleStrip || topology == api::TopologyTriangleFan) && count >= 2)
        m_statistics.primitives += count - 2;
}

void GLContext::setPixelUnpackAlignment(int alignment)
{
    if (alignment == m_unpackAlignment)
        return;
    m_unpackAlignment = alignment;
    gl().glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void GLContext::setPixelUnpackAlignment(unsigned width, const GLTextureFormat& format, unsigned rowLength)
{
    if (format.compressed)
        return;
    const std::uint64_t rowBytes = std::uint64_t{width} * format.bitsPerPixel / 8;
    int alignment = 1;
    if (rowBytes % 8 == 0)
        alignment = 8;
    else if (rowBytes % 4 == 0)
        alignment = 4;
    else if (rowBytes % 2 == 0)
        alignment = 2;
    setPixelUnpackAlignment(alignment);
    if (rowLength != m_unpackRowLength) {
        gl().glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rowLength));
        m_unpackRowLength = rowLength;
    }
}

} // namespace F2::renderer::GL
