#pragma once

#include <string>

#include "f2/renderer/api/IDevice.h"

namespace F2::renderer::GL {

class BaseGLDevice;

// Labels are accepted and dropped: nothing in the GL path consumes them yet, but resources call
// the operation for their kind so a debug-output build has one place to add them.
class GLDebugInterface final : public api::IDebugInterface {
public:
    explicit GLDebugInterface(BaseGLDevice* device) : m_device(device) {}

    void pushDebugGroup(const std::string&) const override {}
    void popDebugGroup() const override {}
    void labelResource(const api::IResource* resource, const std::string& label) const override;
    void reloadShaders() const override;

    void labelBuffer(unsigned, const std::string&) const {}
    void labelShader(unsigned, const std::string&) const {}
    void labelProgram(unsigned, const std::string&) const {}
    void labelSampler(unsigned, const std::string&) const {}
    void labelTexture(unsigned, const std::string&) const {}
    void labelFramebuffer(unsigned, const std::string&) const {}
    void labelRenderbuffer(unsigned, const std::string&) const {}

private:
    BaseGLDevice* m_device;
};

} // namespace F2::renderer::GL
