#include "f2-platforms/renderer/GL/GLBuffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "f2-platforms/renderer/GL/BaseGLDevice.h"
#include "f2-platforms/renderer/GL/GLContext.h"
#include "f2-platforms/renderer/GL/GLDebugInterface.h"
#include "f2-platforms/renderer/GL/GLImage.h"
#include "f2-platforms/renderer/GL/GLTokenLookups.h"

namespace F2::renderer::GL {

namespace {

GLenum targetFor(api::BufferType type)
{
    switch (type) {
    case api::BufferTypeIndex:
        return GL_ELEMENT_ARRAY_BUFFER;
    case api::BufferTypeConstant:
        return GL_UNIFORM_BUFFER;
    default:
        return GL_ARRAY_BUFFER;
    }
}

GLenum usageHintFor(api::BufferUsage usage)
{
    switch (usage) {
    case api::BufferUsageStatic:
    case api::BufferUsageImmutable:
        return GL_STATIC_DRAW;
    case api::BufferUsageStream:
        return GL_STREAM_DRAW;
    default:
        return GL_DYNAMIC_DRAW;
    }
}

} // namespace

bool AllocateBufferCopy(std::uint64_t size, std::vector<std::uint8_t>& copy)
{
    if (size > MaxGLBufferSize)
        return false;
    try {
        copy.assign(static_cast<std::size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

namespace {
std::atomic<std::uint64_t> nextBufferSerial{1};
} // namespace

GLBuffer::GLBuffer(const BaseGLDevice* device, const api::BufferDescription& description)
    : GLResourceBase(device), m_description(description), m_serial(nextBufferSerial.fetch_add(1))
{
}

void GLBuffer::flush()
{
    if (!isDirty())
        return;
    flushDirtyRange();
    m_flushed = m_modifications;
}

void GLBuffer::labelResource(const GLDebugInterface& debugInterface, const std::string& label) const
{
    debugInterface.labelBuffer(m_name, label);
}

bool GLBuffer::accessAllows(api::BufferMapMode mode) const
{
    const std::uint32_t access = m_description.cpuAccessFlags;
    switch (mode) {
    case api::BufferMapRead:
        return (access & api::CpuAccessRead) != 0;
    case api::BufferMapReadWrite:
        return (access & (api::CpuAccessRead | api::CpuAccessWrite)) == (api::CpuAccessRead | api::CpuAccessWrite);
    case api::BufferMapWrite:
    case api::BufferMapWriteDiscard:
        return (access & api::CpuAccessWrite) != 0;
    default:
        return false;
    }
}

GLVertexBufferObject* GLVertexBufferObject::Create(const BaseGLDevice* device, const api::BufferDescription& description)
{
    if (description.size > MaxGLBufferSize)
        return nullptr;
    const GLFunctions& f = device->gl();
    if (f.glMapBufferRange && f.glFenceSync && description.bufferType != api::BufferTypeConstant)
        return new GLVertexBufferObjectMapBufferRange(device, description);
    if (f.glMapBuffer &&
        (description.usage == api::BufferUsageStatic || description.usage == api::BufferUsageImmutable))
        return new GLVertexBufferObjectMapBuffer(device, description);
    std::vector<std::uint8_t> copy;
    if (!AllocateBufferCopy(description.size, copy))
        return nullptr;
    return new GLVertexBufferObjectNoMaps(device, description, std::move(copy));
}

GLVertexBufferObject::GLVertexBufferObject(const BaseGLDevice* device, const api::BufferDescription& description)
    : GLBuffer(device, description)
    , m_target(targetFor(description.bufferType))
    , m_usageHint(usageHintFor(description.usage))
{
    createStorage();
    m_description.initialData = nullptr;
    m_device->registerResource(this, true);
}

GLVertexBufferObject::~GLVertexBufferObject()
{
    if (GLContext* ctx = context())
        ctx->bufferWasDeleted(m_name);
    if (m_name != 0) {
        gl().glDeleteBuffers(1, &m_name);
        const std::uint64_t size = m_description.size;
        m_device->updateMetrics([&](api::DeviceMetrics& m) {
            --m.buffers;
            m.totalMemory -= size;
        });
    }
}

void GLVertexBufferObject::createStorage()
{
    const GLFunctions& f = gl();
    m_name = 0;
    f.glGenBuffers(1, &m_name);
    if (m_name == 0)
        return;
    bind();
    f.glBufferData(m_target, static_cast<GLsizeiptr>(m_description.size), m_description.initialData, m_usageHint);
    const std::uint64_t size = m_description.size;
    m_device->updateMetrics([&](api::DeviceMetrics& m) {
        ++m.buffers;
        m.totalMemory += size;
    });
}

void GLVertexBufferObject::bind() const
{
    if (GLContext* ctx = context())
        ctx->bindBuffer(this);
}

void GLVertexBufferObject::onContextLost()
{
    if (m_name == 0)
        return;
    m_name = 0;
    const std::uint64_t size = m_description.size;
    m_device->updateMetrics([&](api::DeviceMetrics& m) {
        --m.buffers;
        m.totalMemory -= size;
    });
}

void GLVertexBufferObject::onContextRestored()
{
    // The content is not restored; the owner refills the buffer when told it was restored.
    createStorage();
}

bool GLVertexBufferObject::updateSubresource(std::uint64_t offset, std::uint64_t size, const void* data)
{
    void* target = mapMemory(offset, size, api::BufferMapWriteDiscard);
    if (!target)
        return false;
    if (data)
        std::memcpy(target, data, static_cast<std::size_t>(size));
    unmapMemory(target);
    return true;
}

GLVertexBufferObjectMapBufferRange::GLVertexBufferObjectMapBufferRange(const BaseGLDevice* device,
                                                                       const api::BufferDescription& description)
    : GLVertexBufferObject(device, description)
{
    insertFence();
}

GLVertexBufferObjectMapBufferRange::~GLVertexBufferObjectMapBufferRange()
{
    if (m_fence && gl().glDeleteSync)
        gl().glDeleteSync(m_fence);
}

void GLVertexBufferObjectMapBufferRange::insertFence()
{
    m_fence = gl().glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void* GLVertexBufferObjectMapBufferRange::mapMemory(std::uint64_t offset, std::uint64_t size, api::BufferMapMode mode)
{
    if (size == 0 || !rangeInside(offset, size, m_description.size) || !accessAllows(mode) || m_mapped)
        return nullptr;
    const GLFunctions& f = gl();
    bind();
    if (m_fence && f.glClientWaitSync(m_fence, GL_SYNC_FLUSH_COMMANDS_BIT, ~GLuint64{0}) == GL_WAIT_FAILED)
        return nullptr;
    m_mappedOffset = offset;
    m_mappedSize = size;
    m_written = mode != api::BufferMapRead;
    GLbitfield flags = GLTokenLookups::bufferRangeFlags[mode];
    // Only a map of the whole buffer may drop the whole buffer; a partial write-discard drops
    // its own range (the range bit of the mode) and keeps the rest.
    if ((mode == api::BufferMapWrite || mode == api::BufferMapWriteDiscard) && offset == 0 &&
        size == m_description.size)
        flags |= GL_MAP_INVALIDATE_BUFFER_BIT;
    void* pointer = f.glMapBufferRange(m_target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), flags);
    m_mapped = pointer != nullptr;
    return pointer;
}

void GLVertexBufferObjectMapBufferRange::unmapMemory(void*)
{
    if (!m_mapped)
        return;
    const GLFunctions& f = gl();
    bind();
    // Flush offsets are relative to the mapping: (0, size) is exactly the mapped range.
    if (m_written)
        f.glFlushMappedBufferRange(m_target, 0, static_cast<GLsizeiptr>(m_mappedSize));
    f.glUnmapBuffer(m_target);
    m_mapped = false;
    if (m_fence)
        f.glDeleteSync(m_fence);
    insertFence();
}

void GLVertexBufferObjectMapBufferRange::onContextLost()
{
    m_fence = nullptr;
    m_mapped = false;
    GLVertexBufferObject::onContextLost();
}

void GLVertexBufferObjectMapBufferRange::onContextRestored()
{
    insertFence();
    GLVertexBufferObject::onContextRestored();
}

GLVertexBufferObjectMapBuffer::GLVertexBufferObjectMapBuffer(const BaseGLDevice* device,
                                                             const api::BufferDescription& description)
    : GLVertexBufferObject(device, description)
{
}

void* GLVertexBufferObjectMapBuffer::mapMemory(std::uint64_t offset, std::uint64_t size, api::BufferMapMode mode)
{
    if (size == 0 || !rangeInside(offset, size, m_description.size) || !accessAllows(mode) || m_pointer)
        return nullptr;
    bind();
    m_pointer = gl().glMapBuffer(m_target, static_cast<GLenum>(GLTokenLookups::bufferMapMode[mode]));
    if (!m_pointer)
        return nullptr;
    if (mode != api::BufferMapRead)
        ++m_modifications;
    return static_cast<std::uint8_t*>(m_pointer) + offset;
}

void GLVertexBufferObjectMapBuffer::unmapMemory(void*)
{
    if (!m_pointer)
        return;
    bind();
    gl().glUnmapBuffer(m_target);
    m_pointer = nullptr;
    m_flushed = m_modifications;
}

void GLVertexBufferObjectMapBuffer::onContextLost()
{
    m_pointer = nullptr;
    GLVertexBufferObject::onContextLost();
}

GLVertexBufferObjectNoMaps::GLVertexBufferObjectNoMaps(const BaseGLDevice* device,
                                                       const api::BufferDescription& description,
                                                       std::vector<std::uint8_t>&& copy)
    : GLVertexBufferObject(device, description)
    , m_copy(std::move(copy))
    , m_dirtyStart(description.size)
    , m_fullBufferUploads(m_device->getDeviceFeatures().fullBufferUploads)
{
    const std::uint64_t size = m_description.size;
    m_device->updateMetrics([&](api::DeviceMetrics& m) { m.managedMemory += size; });
}

GLVertexBufferObjectNoMaps::~GLVertexBufferObjectNoMaps()
{
    const std::uint64_t size = m_description.size;
    m_device->updateMetrics([&](api::DeviceMetrics& m) { m.managedMemory -= size; });
}

void GLVertexBufferObjectNoMaps::growDirtyRange(std::uint64_t start, std::uint64_t end)
{
    m_dirtyStart = std::min(m_dirtyStart, start);
    m_dirtyEnd = std::max(m_dirtyEnd, end);
}

void* GLVertexBufferObjectNoMaps::mapMemory(std::uint64_t offset, std::uint64_t size, api::BufferMapMode mode)
{
    if (size == 0 || !rangeInside(offset, size, m_description.size))
        return nullptr;
    growDirtyRange(offset, offset + size);
    if (mode != api::BufferMapRead)
        ++m_modifications;
    return m_copy.data() + offset;
}

bool GLVertexBufferObjectNoMaps::updateSubresource(std::uint64_t offset, std::uint64_t size, const void* data)
{
    if (!rangeInside(offset, size, m_description.size))
        return false;
    if (!data || size == 0)
        return size == 0;
    std::memcpy(m_copy.data() + offset, data, static_cast<std::size_t>(size));
    growDirtyRange(offset, offset + size);
    ++m_modifications;
    return true;
}

void GLVertexBufferObjectNoMaps::flushDirtyRange()
{
    const GLFunctions& f = gl();
    bind();
    const bool whole = m_dirtyStart == 0 && m_dirtyEnd == m_description.size;
    if (!m_fullBufferUploads && !whole) {
        if (m_dirtyStart < m_dirtyEnd)
            f.glBufferSubData(m_target, static_cast<GLintptr>(m_dirtyStart),
                              static_cast<GLsizeiptr>(m_dirtyEnd - m_dirtyStart), m_copy.data() + m_dirtyStart);
    } else {
        // Orphan the old storage so the upload never waits for the GPU.
        const auto size = static_cast<GLsizeiptr>(m_description.size);
        f.glBufferData(m_target, size, nullptr, m_usageHint);
        f.glBufferData(m_target, size, m_copy.data(), m_usageHint);
    }
    m_dirtyStart = m_description.size;
    m_dirtyEnd = 0;
}

GLEmulatedBufferObject* GLEmulatedBufferObject::Create(const BaseGLDevice* device,
                                                       const api::BufferDescription& description)
{
    std::vector<std::uint8_t> bytes;
    if (!AllocateBufferCopy(description.size, bytes))
        return nullptr;
    if (description.initialData && description.size > 0)
        std::memcpy(bytes.data(), description.initialData, static_cast<std::size_t>(description.size));
    return new GLEmulatedBufferObject(device, description, std::move(bytes));
}

GLEmulatedBufferObject::GLEmulatedBufferObject(const BaseGLDevice* device, const api::BufferDescription& description,
                                               std::vector<std::uint8_t>&& bytes)
    : GLBuffer(device, description), m_bytes(std::move(bytes))
{
    m_description.initialData = nullptr;
    m_device->registerResource(this, true);
}

void* GLEmulatedBufferObject::mapMemory(std::uint64_t offset, std::uint64_t size, api::BufferMapMode mode)
{
    if (!rangeInside(offset, size, m_description.size))
        return nullptr;
    if (mode != api::BufferMapRead)
        ++m_modifications;
    return m_bytes.data() + offset;
}

bool GLEmulatedBufferObject::updateSubresource(std::uint64_t offset, std::uint64_t size, const void* data)
{
    if (!rangeInside(offset, size, m_description.size))
        return false;
    if (!data || size == 0)
        return size == 0;
    std::memcpy(m_bytes.data() + offset, data, static_cast<std::size_t>(size));
    ++m_modifications;
    return true;
}

} // namespace F2::renderer::GL
