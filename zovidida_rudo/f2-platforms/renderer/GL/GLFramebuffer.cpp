#include "f2-platforms/renderer/GL/GLFramebuffer.h"

#include "f2-platforms/renderer/GL/BaseGLDevice.h"
#include "f2-platforms/renderer/GL/GLContext.h"
#include "f2-platforms/renderer/GL/GLDebugInterface.h"
#include "mv/utils/log/Logger.h"

namespace F2::renderer::GL {

GLRenderbuffer::GLRenderbuffer(const BaseGLDevice* device, const api::Texture2DDescription& description,
                               unsigned samples)
    : GLImage(device)
    , m_width(description.width)
    , m_height(description.height)
    , m_samples(samples)
    , m_format(description.format)
    , m_internalFormat(GLTextureFormat::GetGLFormat(description.format, m_device->getAPI(), true).internalFormat)
    , m_byteSize(GLTextureFormat::GetGLFormat(description.format, m_device->getAPI(), true)
                     .areaSize64(description.width, description.height) *
                 std::max(samples, 1u))
{
    createRenderbuffer();
    m_device->registerResource(this, true);
}

GLRenderbuffer::~GLRenderbuffer()
{
    if (m_name != 0) {
        gl().glDeleteRenderbuffers(1, &m_name);
        const std::uint64_t size = m_byteSize;
        m_device->updateMetrics([&](api::DeviceMetrics& m) { m.totalMemory -= size; });
    }
}

void GLRenderbuffer::createRenderbuffer()
{
    const GLFunctions& f = gl();
    m_name = 0;
    if (!f.glGenRenderbuffers)
        return;
    f.glGenRenderbuffers(1, &m_name);
    f.glBindRenderbuffer(GL_RENDERBUFFER, m_name);
    if (m_samples > 1)
        f.glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(m_samples), m_internalFormat,
                                           static_cast<GLsizei>(m_width), static_cast<GLsizei>(m_height));
    else
        f.glRenderbufferStorage(GL_RENDERBUFFER, m_internalFormat, static_cast<GLsizei>(m_width),
                                static_cast<GLsizei>(m_height));
    if (m_name != 0) {
        const std::uint64_t size = m_byteSize;
        m_device->updateMetrics([&](api::DeviceMetrics& m) { m.totalMemory += size; });
    }
}

void GLRenderbuffer::onContextLost()
{
    if (m_name != 0) {
        const std::uint64_t size = m_byteSize;
        m_device->updateMetrics([&](api::DeviceMetrics& m) { m.totalMemory -= size; });
    }
    m_name = 0;
}

void GLRenderbuffer::labelResource(const GLDebugInterface& debugInterface, const std::string& label) const
{
    debugInterface.labelRenderbuffer(m_name, label);
}

void GLRenderbuffer::attachToBoundFramebuffer(unsigned attachment)
{
    gl().glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, m_name);
}

GLFramebuffer::GLFramebuffer(const BaseGLDevice* device, const api::FramebufferDescription& description)
    : GLResourceBase(device), m_description(description)
{
    createFramebuffer();
    m_device->registerResource(this, true);
}

GLFramebuffer::GLFramebuffer(const BaseGLDevice* device) : GLResourceBase(device) {}

GLFramebuffer::~GLFramebuffer()
{
    // The references go back even when a rebuild after a restore failed, or the attachments
    // would never be deleted before the device.
    if (m_retained) {
        for (api::IImage* image : m_description.attachments) {
            if (auto* resource = dynamic_cast<GLResource*>(image))
                resource->release();
        }
    }
    destroyFramebuffer();
}

void GLFramebuffer::labelResource(const GLDebugInterface& debugInterface, const std::string& label) const
{
    debugInterface.labelFramebuffer(m_name, label);
}

void GLFramebuffer::updateDefaultFramebufferGeometry(std::uint32_t width, std::uint32_t height)
{
    if (m_name != 0)
        return;
    m_description.width = width;
    m_description.height = height;
}

void GLFramebuffer::onContextRestored()
{
    m_contextLost = false;
    if (m_name != 0)
        createFramebuffer();
}

void GLFramebuffer::destroyFramebuffer()
{
    // After a loss the name belongs to a dead context; another object may own it in the new one.
    if (m_name != 0 && !m_contextLost && gl().glDeleteFramebuffers)
        gl().glDeleteFramebuffers(1, &m_name);
    if (GLContext* ctx = context(); ctx && ctx->getBindedFrameBuffer() == this)
        ctx->bindDrawFramebuffer(nullptr);
    m_name = 0;
}

void GLFramebuffer::createFramebuffer()
{
    const GLFunctions& f = gl();
    GLContext* ctx = context();
    m_name = 0;
    if (!f.glGenFramebuffers || !ctx)
        return;
    f.glGenFramebuffers(1, &m_name);
    ctx->bindDrawFramebuffer(this);

    const unsigned colorLimit = m_device->getDeviceCapabilities().maxColorAttachments;
    unsigned colorCount = 0;
    bool hasDepth = false;
    bool hasStencil = false;
    bool failed = false;
    for (api::IImage* image : m_description.attachments) {
        auto* target = dynamic_cast<IGLRenderTarget*>(image);
        if (!target) {
            failed = true;
            break;
        }
        switch (image->getImageFormat()) {
        case api::TextureFormatRGB8:
        case api::TextureFormatRGBA8:
        case api::TextureFormatRGB565:
        case api::TextureFormatRGBA4:
        case api::TextureFormatRGB5_A1:
            failed = colorCount >= colorLimit;
            if (!failed)
                target->attachToBoundFramebuffer(GL_COLOR_ATTACHMENT0 + colorCount++);
            break;
        case api::TextureFormatDepth16:
        case api::TextureFormatDepth24:
        case api::TextureFormatDepth32:
            failed = hasDepth;
            if (!failed) {
                target->attachToBoundFramebuffer(GL_DEPTH_ATTACHMENT);
                hasDepth = true;
            }
            break;
        case api::TextureFormatStencil1:
        case api::TextureFormatStencil4:
        case api::TextureFormatStencil8:
            failed = hasStencil;
            if (!failed) {
                target->attachToBoundFramebuffer(GL_STENCIL_ATTACHMENT);
                hasStencil = true;
            }
            break;
        case api::TextureFormatDepth24Stencil8:
            failed = hasDepth || hasStencil;
            if (!failed) {
                target->attachToBoundFramebuffer(GL_DEPTH_ATTACHMENT);
                target->attachToBoundFramebuffer(GL_STENCIL_ATTACHMENT);
                hasDepth = hasStencil = true;
            }
            break;
        default:
            failed = true;
            break;
        }
        if (failed)
            break;
    }

    if (failed) {
        // Chosen from what is attached so far, so an unsupported format after a depth image
        // reports the depth.
        const char* message = "Unsupported attachment format. Only uncomressed RGB*/RGBA*, Stencil*, Depth* and "
                              "DepthStencil are supported.";
        if (colorCount >= colorLimit)
            message = "Too much color attachments while building the frame buffer";
        else if (hasDepth)
            message = "Depth is already attached";
        else if (hasStencil)
            message = "Stencil is already attached";
        F2::GetLogger()->error(message);
    } else {
        switch (f.glCheckFramebufferStatus(GL_FRAMEBUFFER)) {
        case GL_FRAMEBUFFER_COMPLETE:
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
            F2::GetLogger()->error("Framebuffer status is FRAMEBUFFER_INCOMPLETE_ATTACHMENT");
            failed = true;
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
            F2::GetLogger()->error("Framebuffer status is FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT");
            failed = true;
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
            F2::GetLogger()->error("Framebuffer status is FRAMEBUFFER_INCOMPLETE_DIMENSIONS");
            failed = true;
            break;
        case GL_FRAMEBUFFER_UNSUPPORTED:
            F2::GetLogger()->error("Framebuffer status is FRAMEBUFFER_UNSUPPORTED");
            failed = true;
            break;
        default:
            failed = true;
            break;
        }
    }

    if (failed) {
        f.glDeleteFramebuffers(1, &m_name);
        m_name = 0;
    }
    ctx->bindDrawFramebuffer(nullptr);
    if (!failed && !m_retained) {
        for (api::IImage* image : m_description.attachments)
            dynamic_cast<GLResource*>(image)->retain();
        m_retained = true;
    }
}

} // namespace F2::renderer::GL
