#pragma once

#include <cstdint>

#include "f2-platforms/renderer/GL/GLImage.h"
#include "f2-platforms/renderer/GL/GLTextureFormat.h"

namespace F2::renderer::GL {

// A GL renderbuffer, single- or multisampled. Cannot be sampled; its content is undefined
// after a context restore.
class GLRenderbuffer final : public GLImage {
public:
    GLRenderbuffer(const BaseGLDevice* device, const api::Texture2DDescription& description, unsigned samples);
    ~GLRenderbuffer() override;

    std::uint32_t getResourceType() const override { return 3; }
    bool isFullyManaged() const override { return true; }
    void labelResource(const GLDebugInterface& debugInterface, const std::string& label) const override;
    bool isDirty() const override { return false; }
    void flush() override {}
    void onContextLost() override;
    void onContextRestored() override { createRenderbuffer(); }

    std::uint32_t getWidth() const override { return m_width; }
    std::uint32_t getHeight() const override { return m_height; }
    api::TextureFormat getImageFormat() const override { return m_format; }
    void attachToBoundFramebuffer(unsigned attachment) override;

    unsigned getName() const { return m_name; }
    unsigned getSamples() const { return m_samples; }
    std::uint64_t getByteSize() const { return m_byteSize; }

private:
    void createRenderbuffer();

    unsigned m_name = 0;
    std::uint32_t m_width;
    std::uint32_t m_height;
    unsigned m_samples;
    api::TextureFormat m_format;
    GLenum m_internalFormat;
    std::uint64_t m_byteSize;
};

// A GL framebuffer object built from textures and render targets, or the window's default
// framebuffer (name 0, not registered, sized by the swap chain).
class GLFramebuffer final : public GLResourceBase<api::IFramebuffer> {
public:
    GLFramebuffer(const BaseGLDevice* device, const api::FramebufferDescription& description);
    // The window's default framebuffer.
    explicit GLFramebuffer(const BaseGLDevice* device);
    ~GLFramebuffer() override;

    const api::FramebufferDescription& getDescription() const override { return m_description; }
    std::uint32_t getResourceType() const override { return 0; }
    bool isFullyManaged() const override { return true; }
    void labelResource(const GLDebugInterface& debugInterface, const std::string& label) const override;
    bool isDirty() const override { return false; }
    void flush() override {}
    // The name is kept: it marks the framebuffer for rebuilding at the restore.
    void onContextLost() override { m_contextLost = true; }
    void onContextRestored() override;

    unsigned getName() const { return m_name; }
    bool holdsAttachmentReferences() const { return m_retained; }
    // Only while the name is 0: the default framebuffer follows the window.
    void updateDefaultFramebufferGeometry(std::uint32_t width, std::uint32_t height);
    void createFramebuffer();
    void destroyFramebuffer();

private:
    api::FramebufferDescription m_description;
    unsigned m_name = 0;
    bool m_retained = false;
    bool m_contextLost = false;
};

} // namespace F2::renderer::GL
