#include "f2-platforms/renderer/GL/GLVertexLayout.h"

#include <algorithm>

#include "f2-platforms/renderer/GL/BaseGLDevice.h"
#include "f2-platforms/renderer/GL/GLBuffer.h"
#include "f2-platforms/renderer/GL/GLContext.h"
#include "f2-platforms/renderer/GL/GLTokenLookups.h"

namespace F2::renderer::GL {

GLVertexLayout::GLVertexLayout(const api::VertexLayoutElement* elements, std::size_t count,
                               const api::IEffectPass* pass)
{
    const auto* source = dynamic_cast<const IGLAttributeSource*>(pass);
    build(elements, count, [source](const std::string& name) {
        return source ? source->getAttributeLocation(name) : IGLAttributeSource::NotFound;
    });
}

GLVertexLayout::GLVertexLayout(const api::VertexLayoutElement* elements, std::size_t count, const Locator& locator)
{
    build(elements, count, locator);
}

void GLVertexLayout::build(const api::VertexLayoutElement* elements, std::size_t count, const Locator& locator)
{
    for (std::size_t i = 0; elements && i < count; ++i) {
        const api::VertexLayoutElement& e = elements[i];
        GLVertexLayoutElement element;
        element.location = locator ? locator(e.semantic) : IGLAttributeSource::NotFound;
        element.components = e.components;
        element.type = static_cast<GLenum>(lookUpToken(GLTokenLookups::dataType, e.dataType));
        element.offset = e.offset;
        element.stride = e.stride;
        element.normalized = e.normalized;
        if (m_slots.size() <= e.bufferIndex)
            m_slots.resize(std::size_t{e.bufferIndex} + 1);
        m_slots[e.bufferIndex].push_back(element);
        // Unknown attributes carry the top bit; everything the pass knows is enabled.
        if ((element.location & 0x80000000u) == 0) {
            if (m_enabled.size() <= element.location)
                m_enabled.resize(std::size_t{element.location} + 1, false);
            m_enabled[element.location] = true;
        }
    }
}

void GLVertexLayout::applyGLState(const BaseGLDevice* device, const std::vector<const api::IBuffer*>& buffers) const
{
    GLContext* ctx = device->getImmediateContext();
    if (!ctx)
        return;
    const GLFunctions& f = device->gl();
    const std::size_t slots = std::min(m_slots.size(), buffers.size());
    for (std::size_t i = 0; i < slots; ++i) {
        const auto* buffer = dynamic_cast<const GLBuffer*>(buffers[i]);
        if (m_slots[i].empty() || !buffer || buffer->getName() == 0)
            continue;
        ctx->bindVertexBuffer(buffer->getName());
        for (const GLVertexLayoutElement& e : m_slots[i]) {
            // An attribute the pass does not know has no location to point.
            if ((e.location & 0x80000000u) != 0)
                continue;
            f.glVertexAttribPointer(e.location, static_cast<GLint>(e.components), e.type,
                                    e.normalized ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(e.stride),
                                    reinterpret_cast<const void*>(static_cast<std::uintptr_t>(e.offset)));
        }
    }
}

bool operator==(const GLVertexLayout& a, const GLVertexLayout& b)
{
    if (a.m_slots.size() != b.m_slots.size())
        return false;
    for (std::size_t i = 0; i < a.m_slots.size(); ++i) {
        if (a.m_slots[i].size() != b.m_slots[i].size() ||
            !std::is_permutation(a.m_slots[i].begin(), a.m_slots[i].end(), b.m_slots[i].begin()))
            return false;
    }
    return true;
}

GLVertexArrayObject::GLVertexArrayObject(const BaseGLDevice* device, const GLVertexLayout* layout,
                                         std::vector<const api::IBuffer*>&& buffers)
    : GLResourceBase(device), m_layout(layout), m_buffers(std::move(buffers))
{
    m_device->registerResource(this, true);
    createVAO();
}

GLVertexArrayObject::~GLVertexArrayObject()
{
    forget();
}

void GLVertexArrayObject::forget()
{
    if (m_name != 0 && gl().glDeleteVertexArrays)
        gl().glDeleteVertexArrays(1, &m_name);
    if (GLContext* ctx = context())
        ctx->streamSourceDeleted(this);
    m_device->VAODestroyed(this);
    m_name = 0;
    m_elementBuffer = 0;
}

void GLVertexArrayObject::onContextLost()
{
    // The loss is reported while the old context is still current, so the array can still go.
    forget();
}

void GLVertexArrayObject::createVAO()
{
    const GLFunctions& f = gl();
    GLContext* ctx = context();
    if (!f.glGenVertexArrays || !ctx)
        return;
    f.glGenVertexArrays(1, &m_name);
    ctx->setStreamSource(this);
    const std::vector<bool>& enabled = m_layout->getEnabledAttributes();
    for (std::size_t i = 0; i < enabled.size(); ++i) {
        if (enabled[i])
            f.glEnableVertexAttribArray(static_cast<GLuint>(i));
    }
    m_layout->applyGLState(m_device, m_buffers);
}

} // namespace F2::renderer::GL
