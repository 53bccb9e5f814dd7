#pragma once

#include "f2-platforms/renderer/GL/GLResource.h"

namespace F2::renderer::GL {

// An image a framebuffer can attach.
class IGLRenderTarget {
public:
    virtual void attachToBoundFramebuffer(unsigned attachment) = 0;

protected:
    ~IGLRenderTarget() = default;
};

// Base of textures and render targets.
class GLImage : public GLResource, public IGLRenderTarget, public virtual api::IImage {
public:
    using GLResource::GLResource;
    // Binds the image for sampling on a texture unit; render targets cannot be sampled.
    virtual bool bindAsReadTarget(unsigned) const { return false; }
};

template <typename Interface>
class GLImageBase : public GLImage, public Interface {
public:
    using GLImage::GLImage;
};

// True when [offset, offset + size) lies inside [0, total), without wrap-around.
inline bool rangeInside(std::uint64_t offset, std::uint64_t size, std::uint64_t total)
{
    return size <= total && offset <= total - size;
}

} // namespace F2::renderer::GL
