#include "f2-platforms/renderer/GL/GLDebugInterface.h"

#include "f2-platforms/renderer/GL/BaseGLDevice.h"
#include "f2-platforms/renderer/GL/GLResource.h"

namespace F2::renderer::GL {

void GLDebugInterface::labelResource(const api::IResource* resource, const std::string& label) const
{
    if (const auto* glResource = dynamic_cast<const GLResource*>(resource))
        glResource->labelResource(*this, label);
}

void GLDebugInterface::reloadShaders() const
{
    m_device->reloadShaders();
}

} // namespace F2::renderer::GL
