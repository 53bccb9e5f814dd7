#pragma once

#include "f2-platforms/renderer/GL/BaseGLDevice.h"

namespace F2::renderer::GL::testing {

// The device base with the feature overrides every desktop variant makes (partial uploads,
// any texture size), for tests of the base's own behaviour.
class TestGLDevice final : public BaseGLDevice {
public:
    TestGLDevice(API api, GLFunctions&& functions, bool desktopFeatures = true)
        : BaseGLDevice(api, std::move(functions))
    {
        if (desktopFeatures) {
            m_features.fullTextureUploads = false;
            m_features.fullBufferUploads = false;
            m_features.nonPowerOfTwoTextures = true;
        }
    }

    using BaseGLDevice::detectGenericDeviceCapabilities;
    using BaseGLDevice::detectTextureFormats;
};

} // namespace F2::renderer::GL::testing
