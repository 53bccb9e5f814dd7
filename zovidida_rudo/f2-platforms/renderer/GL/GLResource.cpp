#include "f2-platforms/renderer/GL/GLResource.h"

#include <algorithm>

#include "f2-platforms/renderer/GL/BaseGLDevice.h"

namespace F2::renderer::GL {

GLResource::GLResource(const BaseGLDevice* device) : m_device(const_cast<BaseGLDevice*>(device)) {}

GLResource::~GLResource() = default;

void GLResource::registerResourceStateListener(api::IResourceStateListener* listener)
{
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void GLResource::removeResourceStateListener(api::IResourceStateListener* listener)
{
    auto found = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (found == m_listeners.end())
        return;
    *found = m_listeners.back();
    m_listeners.pop_back();
}

void GLResource::retain()
{
    m_referenceCount.fetch_add(1, std::memory_order_relaxed);
}

void GLResource::release()
{
    if (m_referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        m_device->destroyResource(this);
}

void GLResource::handleContextLost()
{
    for (api::IResourceStateListener* listener : m_listeners)
        listener->resourceLost(this);
    onContextLost();
}

void GLResource::handleContextRestored()
{
    onContextRestored();
    for (api::IResourceStateListener* listener : m_listeners)
        listener->resourceRestored(this);
}

const GLFunctions& GLResource::gl() const
{
    return m_device->gl();
}

GLContext* GLResource::context() const
{
    return m_device->getImmediateContext();
}

} // namespace F2::renderer::GL
