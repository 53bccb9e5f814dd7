#pragma once

#include <cstdint>

#include "f2/renderer/api/Descriptions.h"

// Interfaces of the objects a device hands out. They are reference counted inside the back end:
// callers give them back through the device's destroy operations, never with delete.
namespace F2::renderer::api {

class IResource;

// Told when one resource's GPU objects die with the context and when they are rebuilt.
class IResourceStateListener {
public:
    virtual ~IResourceStateListener() = default;
    virtual void resourceLost(IResource* resource) = 0;
    virtual void resourceRestored(IResource* resource) = 0;
};

class IResource {
public:
    virtual ~IResource() = default;
    // A back-end code of the kind: on OpenGL 1 buffers, 3 images, 0 everything else.
    virtual std::uint32_t getResourceType() const = 0;
    // True when the resource rebuilds its GPU content by itself after a context loss.
    virtual bool isFullyManaged() const = 0;
    // Adds the listener unless it is registered already; the resource does not own it.
    virtual void registerResourceStateListener(IResourceStateListener* listener) = 0;
    virtual void removeResourceStateListener(IResourceStateListener* listener) = 0;
};

class IImage : public virtual IResource {
public:
    virtual std::uint32_t getWidth() const = 0;
    virtual std::uint32_t getHeight() const = 0;
    virtual TextureFormat getImageFormat() const = 0;
};

class ITexture2D : public virtual IImage {
public:
    virtual const Texture2DDescription& getDescription() const = 0;
    // Replaces a region of one mip level. rowLength is the source row length in pixels
    // (0 = tightly packed). False when the texture refuses the update; it is then unchanged.
    virtual bool update(std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                        std::uint32_t height, const void* data, std::uint32_t rowLength) = 0;
};

class IBuffer : public virtual IResource {
public:
    virtual const BufferDescription& getBufferDescription() const = 0;
    // CPU-visible bytes of the range until unmapMemory, or null when the range cannot be mapped.
    virtual void* mapMemory(std::uint64_t offset, std::uint64_t size, BufferMapMode mode) = 0;
    virtual void unmapMemory(void* pointer) = 0;
    virtual bool updateSubresource(std::uint64_t offset, std::uint64_t size, const void* data) = 0;
};

class IFramebuffer {
public:
    virtual ~IFramebuffer() = default;
    virtual const FramebufferDescription& getDescription() const = 0;
};

class IVertexLayout {
public:
    virtual ~IVertexLayout() = default;
};

class IStreamSource {
public:
    virtual ~IStreamSource() = default;
};

} // namespace F2::renderer::api
