#include "f2-platforms/renderer/GL/GLResource.h"

#include <algorithm>

#include "f2-platforms/renderer/GL/BaseGLDevice.h"

namespace F2::renderer::GL {

GLResource::GLResource(const BaseGLDevice* device) : m_device(const_cast<BaseGLDevice*>(device)) {}

GLResource::~GLResource() = default;

void GLResource::registerResourceStateListener(api::IResourceStateListener* listener)
{
    m_listeners.add(listener);
}

void GLResource::removeResourceStateListener(api::IResourceStateListener* listener)
{
    m_listeners.remove(listener);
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
    m_listeners.notify([this](api::IResourceStateListener* listener) { listener->resourceLost(this); });
    onContextLost();
}

void GLResource::handleContextRestored()
{
    onContextRestored();
    m_listeners.notify([this](api::IResourceStateListener* listener) { listener->resourceRestored(this); });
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
