#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "f2-platforms/renderer/GL/GLResource.h"
#include "f2-platforms/renderer/GL/GLTokens.h"

namespace F2::renderer::GL {

// Base of the buffer forms: the description, the GL name and the dirty counters (dirty while
// modifications outnumber flushes).
class GLBuffer : public GLResourceBase<api::IBuffer> {
public:
    std::uint32_t getResourceType() const override { return 1; }
    const api::BufferDescription& getBufferDescription() const override { return m_description; }
    bool isDirty() const override { return m_modifications != m_flushed; }
    void flush() override;
    void labelResource(const GLDebugInterface& debugInterface, const std::string& label) const override;

    // Uploads pending CPU-side changes; only the form without mapping has any.
    virtual void flushDirtyRange() {}

    unsigned getName() const { return m_name; }
    // Grows with every change of the content; effect passes upload again when it moved.
    std::uint32_t getModificationCounter() const { return m_modifications; }
    // Unique for the process's lifetime, unlike the address, which a later buffer may reuse.
    std::uint64_t getSerial() const { return m_serial; }
    std::uint64_t getSize() const { return m_description.size; }

    // Whether the description's CPU access bits allow the map mode.
    bool accessAllows(api::BufferMapMode mode) const;

protected:
    GLBuffer(const BaseGLDevice* device, const api::BufferDescription& description);

    api::BufferDescription m_description;
    unsigned m_name = 0;
    const std::uint64_t m_serial;
    std::uint32_t m_modifications = 0;
    std::uint32_t m_flushed = 0;
};

// A GL buffer object; the concrete form is chosen by Create from what the context offers.
class GLVertexBufferObject : public GLBuffer {
public:
    // Null when the size is beyond what the device can hold or its CPU copy cannot be made.
    static GLVertexBufferObject* Create(const BaseGLDevice* device, const api::BufferDescription& description);

    ~GLVertexBufferObject() override;

    void onContextLost() override;
    void onContextRestored() override;
    bool updateSubresource(std::uint64_t offset, std::uint64_t size, const void* data) override;

    GLenum getTarget() const { return m_target; }
    GLenum getUsageHint() const { return m_usageHint; }

protected:
    GLVertexBufferObject(const BaseGLDevice* device, const api::BufferDescription& description);
    // Generates the GL object with the description's initial data and counts it.
    void createStorage();
    void bind() const;

    GLenum m_target;
    GLenum m_usageHint;
};

// Maps ranges with glMapBufferRange: writes are unsynchronized and explicitly flushed, and a
// fence keeps the CPU from writing what the GPU still reads.
class GLVertexBufferObjectMapBufferRange final : public GLVertexBufferObject {
public:
    GLVertexBufferObjectMapBufferRange(const BaseGLDevice* device, const api::BufferDescription& description);
    ~GLVertexBufferObjectMapBufferRange() override;

    bool isFullyManaged() const override { return false; }
    void* mapMemory(std::uint64_t offset, std::uint64_t size, api::BufferMapMode mode) override;
    void unmapMemory(void* pointer) override;
    void onContextLost() override;
    void onContextRestored() override;

private:
    void insertFence();

    GLsync m_fence = nullptr;
    std::uint64_t m_mappedOffset = 0;
    std::uint64_t m_mappedSize = 0;
    bool m_written = false;
    bool m_mapped = false;
};

// Maps the whole buffer with glMapBuffer.
class GLVertexBufferObjectMapBuffer final : public GLVertexBufferObject {
public:
    GLVertexBufferObjectMapBuffer(const BaseGLDevice* device, const api::BufferDescription& description);

    bool isFullyManaged() const override { return false; }
    void* mapMemory(std::uint64_t offset, std::uint64_t size, api::BufferMapMode mode) override;
    void unmapMemory(void* pointer) override;
    void onContextLost() override;

private:
    void* m_pointer = nullptr;
};

// Keeps a CPU copy and uploads the changed range at flush.
class GLVertexBufferObjectNoMaps final : public GLVertexBufferObject {
public:
    GLVertexBufferObjectNoMaps(const BaseGLDevice* device, const api::BufferDescription& description,
                               std::vector<std::uint8_t>&& copy);
    ~GLVertexBufferObjectNoMaps() override;

    bool isFullyManaged() const override { return true; }
    void* mapMemory(std::uint64_t offset, std::uint64_t size, api::BufferMapMode mode) override;
    void unmapMemory(void*) override {}
    bool updateSubresource(std::uint64_t offset, std::uint64_t size, const void* data) override;
    void flushDirtyRange() override;

    std::uint64_t getDirtyStart() const { return m_dirtyStart; }
    std::uint64_t getDirtyEnd() const { return m_dirtyEnd; }

private:
    void growDirtyRange(std::uint64_t start, std::uint64_t end);

    std::vector<std::uint8_t> m_copy;
    std::uint64_t m_dirtyStart;
    std::uint64_t m_dirtyEnd = 0;
    bool m_fullBufferUploads;
};

// Constant buffers where the context has no uniform buffer objects: plain CPU memory that the
// effect pass reads when it applies constants.
class GLEmulatedBufferObject final : public GLBuffer {
public:
    static GLEmulatedBufferObject* Create(const BaseGLDevice* device, const api::BufferDescription& description);

    bool isFullyManaged() const override { return true; }
    void* mapMemory(std::uint64_t offset, std::uint64_t size, api::BufferMapMode mode) override;
    void unmapMemory(void*) override {}
    bool updateSubresource(std::uint64_t offset, std::uint64_t size, const void* data) override;
    void onContextLost() override {}
    void onContextRestored() override {}
    void labelResource(const GLDebugInterface&, const std::string&) const override {}

    const std::uint8_t* bytes() const { return m_bytes.data(); }

private:
    GLEmulatedBufferObject(const BaseGLDevice* device, const api::BufferDescription& description,
                           std::vector<std::uint8_t>&& bytes);

    std::vector<std::uint8_t> m_bytes;
};

// The largest buffer the device accepts: what GL's signed size type and a CPU copy can address.
inline constexpr std::uint64_t MaxGLBufferSize = std::uint64_t{1} << 40;

// A zero-filled CPU copy of size bytes, or false when it cannot be allocated.
bool AllocateBufferCopy(std::uint64_t size, std::vector<std::uint8_t>& copy);

} // namespace F2::renderer::GL
