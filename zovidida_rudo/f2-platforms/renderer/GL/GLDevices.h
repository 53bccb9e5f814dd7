#pragma once

#include <memory>

#include "f2-platforms/renderer/GL/BaseGLDevice.h"

namespace F2::renderer::GL {

class GLEffectPass;

// The device per GL flavour: each completes the limits its flavour reports differently, sets
// the features that follow from it and reads pixels back the way the flavour can.
class OpenGL2Device final : public BaseGLDevice {
public:
    explicit OpenGL2Device(GLFunctions&& functions);
    ImageData readImageData(const api::ITexture2D* texture) const override;
    ImageData readFramebufferData(const api::IFramebuffer* framebuffer) const override;
};

class OpenGL3Device final : public BaseGLDevice {
public:
    explicit OpenGL3Device(GLFunctions&& functions);
    ImageData readImageData(const api::ITexture2D* texture) const override;
    ImageData readFramebufferData(const api::IFramebuffer* framebuffer) const override;
};

// ES has no glGetTexImage: a texture is read by drawing it into a temporary framebuffer with a
// private pass.
class ESTextureCapture {
public:
    ~ESTextureCapture();
    BaseGLDevice::ImageData read(BaseGLDevice* device, const api::ITexture2D* texture);
    bool hasPass() const { return m_pass != nullptr; }
    unsigned quadBuffer() const { return m_quadBuffer; }

private:
    std::unique_ptr<GLEffectPass> m_pass;
    unsigned m_quadBuffer = 0;
};

class ES2Device final : public BaseGLDevice {
public:
    explicit ES2Device(GLFunctions&& functions);
    ImageData readImageData(const api::ITexture2D* texture) const override;
    ImageData readFramebufferData(const api::IFramebuffer* framebuffer) const override;
    std::unique_ptr<shared::EffectPass> createEffectPass(const std::string& name,
                                                         const api::EffectDefinitions& definitions) override;
    const api::EffectDefinitions& getDeviceDefinitions() const { return m_definitions; }
    const ESTextureCapture& capture() const { return m_capture; }

private:
    mutable ESTextureCapture m_capture;
    api::EffectDefinitions m_definitions;
};

class ES3Device final : public BaseGLDevice {
public:
    explicit ES3Device(GLFunctions&& functions);
    ImageData readImageData(const api::ITexture2D* texture) const override;
    ImageData readFramebufferData(const api::IFramebuffer* framebuffer) const override;
    const ESTextureCapture& capture() const { return m_capture; }

private:
    mutable ESTextureCapture m_capture;
};

// The read-backs the variants share; usePackBuffer picks the pixel-pack path.
BaseGLDevice::ImageData ReadFramebufferPixels(const BaseGLDevice* device, const api::IFramebuffer* framebuffer,
                                              bool usePackBuffer);
BaseGLDevice::ImageData ReadTexturePixels(const BaseGLDevice* device, const api::ITexture2D* texture,
                                          bool usePackBuffer);

} // namespace F2::renderer::GL
