#include "f2/renderer/shared/VertexDataStream.h"

#include <algorithm>
#include <cstring>

#include "mv/utils/log/Logger.h"

namespace F2::renderer::shared {

namespace {

std::uint64_t alignUp(std::uint64_t value, std::uint64_t alignment)
{
    if (alignment == 0)
        return value;
    const std::uint64_t rest = value % alignment;
    return rest == 0 ? value : value + (alignment - rest);
}

api::BufferDescription vertexBufferDescription()
{
    api::BufferDescription description;
    description.size = VertexDataStream::BufferSize;
    description.usage = api::BufferUsageDynamic;
    description.cpuAccessFlags = api::CpuAccessWrite;
    description.bufferType = api::BufferTypeVertex;
    return description;
}

} // namespace

api::IStreamSource* VertexDataStream::StreamSourcesList::getStreamSource(const api::IVertexLayout* layout,
                                                                        const api::IBuffer* buffer) const
{
    for (const auto& [known, source] : m_sources) {
        if (known == layout)
            return source;
    }
    const api::IBuffer* buffers[1] = {buffer};
    api::IStreamSource* source = m_device->createStreamSource(layout, buffers, 1);
    if (source)
        m_sources.emplace_back(layout, source);
    return source;
}

void VertexDataStream::StreamSourcesList::destroyAll()
{
    for (const auto& entry : m_sources)
        m_device->destroyStreamSource(entry.second);
    m_sources.clear();
}

VertexDataStream::Buffer::Buffer(api::IDevice* device)
    : device(device), streamSources(device), buffer(device->createBuffer(vertexBufferDescription()))
{
}

bool VertexDataStream::Buffer::map()
{
    if (mapped)
        return true;
    if (!buffer)
        return false;
    mapped = static_cast<std::uint8_t*>(buffer->mapMemory(0, BufferSize, api::BufferMapWriteDiscard));
    return mapped != nullptr;
}

std::pair<api::IStreamSource*, std::uint32_t>
VertexDataStream::Buffer::writeData(api::IVertexLayout* layout, std::size_t elementSize, const void* data,
                                    std::size_t bytes, std::size_t alignment)
{
    const std::uint64_t offset = alignUp(used, std::max<std::uint64_t>(alignment, elementSize));
    if (offset + bytes > BufferSize || !map())
        return {nullptr, 0};
    api::IStreamSource* source = streamSources.getStreamSource(layout, buffer);
    if (!source)
        return {nullptr, 0};
    used = offset + bytes;
    if (bytes != 0)
        std::memcpy(mapped + offset, data, bytes);
    return {source, static_cast<std::uint32_t>(elementSize ? offset / elementSize : 0)};
}

VertexDataStream::Buffer& VertexDataStream::BuffersChainElement::createBuffer()
{
    return m_buffers.emplace_back(m_device);
}

bool VertexDataStream::BuffersChainElement::allocateStreamedBatch(VertexStream& batch, std::size_t alignment)
{
    if (m_buffers.empty())
        createBuffer();
    Buffer* chosen = nullptr;
    std::uint64_t mostFree = 0;
    for (Buffer& buffer : m_buffers) {
        const std::uint64_t free = buffer.used < BufferSize ? BufferSize - buffer.used : 0;
        if (free > mostFree) {
            chosen = &buffer;
            mostFree = free;
        }
    }
    if (!chosen)
        chosen = &createBuffer();
    if (!chosen->map()) {
        F2::GetLogger()->error("Vertex stream: a vertex buffer cannot be mapped; the batch is dropped");
        return false;
    }
    batch.alignment = std::max<std::uint64_t>(alignment, batch.elementSize);
    updateStreamedBatch(batch, chosen);
    return true;
}

void VertexDataStream::BuffersChainElement::updateStreamedBatch(VertexStream& batch, Buffer* buffer) const
{
    buffer->used = alignUp(buffer->used, batch.alignment);
    batch.buffer = buffer;
    if (buffer->used >= BufferSize) {
        // No room left here: the first addElements moves the batch to a new buffer.
        batch.data = buffer->mapped + BufferSize;
        batch.capacity = 0;
    } else {
        batch.data = buffer->mapped + buffer->used;
        batch.capacity = BufferSize - buffer->used;
    }
}

bool VertexDataStream::BuffersChainElement::relocateStreamedBatch(VertexStream& batch)
{
    Buffer& fresh = createBuffer();
    if (!fresh.map()) {
        F2::GetLogger()->error("Vertex stream: a vertex buffer cannot be mapped; the batch is dropped");
        return false;
    }
    if (batch.size != 0)
        std::memcpy(fresh.mapped, batch.data, batch.size);
    updateStreamedBatch(batch, &fresh);
    return true;
}

std::pair<api::IStreamSource*, std::uint32_t> VertexDataStream::BuffersChainElement::endStreamedBatch(VertexStream& batch)
{
    if (!batch.layout)
        return {nullptr, 0};
    std::pair<api::IStreamSource*, std::uint32_t> result{nullptr, 0};
    if (!batch.failed && batch.buffer) {
        Buffer& buffer = *batch.buffer;
        result.second = static_cast<std::uint32_t>(buffer.used / batch.elementSize);
        result.first = buffer.streamSources.getStreamSource(batch.layout, buffer.buffer);
        buffer.used += batch.size;
    }
    batch = VertexStream{};
    return result;
}

std::pair<api::IStreamSource*, std::uint32_t>
VertexDataStream::BuffersChainElement::writeData(api::IVertexLayout* layout, std::size_t elementSize, const void* data,
                                                 std::size_t bytes, std::size_t alignment)
{
    for (Buffer& buffer : m_buffers) {
        auto placed = buffer.writeData(layout, elementSize, data, bytes, alignment);
        if (placed.first)
            return placed;
    }
    Buffer& fresh = createBuffer();
    if (bytes > BufferSize || !fresh.map())
        return {nullptr, 0};
    api::IStreamSource* source = fresh.streamSources.getStreamSource(layout, fresh.buffer);
    if (!source)
        return {nullptr, 0};
    fresh.used = bytes;
    if (bytes != 0)
        std::memcpy(fresh.mapped, data, bytes);
    return {source, 0};
}

void VertexDataStream::BuffersChainElement::flush()
{
    for (Buffer& buffer : m_buffers) {
        if (buffer.mapped) {
            buffer.buffer->unmapMemory(buffer.mapped);
            buffer.mapped = nullptr;
            buffer.used = 0;
        }
    }
}

void VertexDataStream::BuffersChainElement::destroy()
{
    for (Buffer& buffer : m_buffers) {
        m_device->destroyBuffer(buffer.buffer);
        buffer.buffer = nullptr;
        buffer.streamSources.destroyAll();
    }
    m_buffers.clear();
}

VertexDataStream::VertexDataStream(api::IDevice* device, unsigned frameCount)
    : m_device(device), m_chainLength(frameCount + 1)
{
    m_chain.reserve(m_chainLength);
    for (unsigned i = 0; i < m_chainLength; ++i)
        m_chain.emplace_back(device);
}

VertexDataStream::~VertexDataStream()
{
    for (BuffersChainElement& set : m_chain)
        set.destroy();
}

bool VertexDataStream::startBatch(api::IVertexLayout* layout, std::size_t elementSize, std::size_t alignment)
{
    if (m_batch.layout || !layout || elementSize == 0)
        return false;
    VertexStream batch;
    batch.layout = layout;
    batch.elementSize = elementSize;
    if (!m_chain[m_current].allocateStreamedBatch(batch, alignment))
        return false;
    m_batch = batch;
    return true;
}

bool VertexDataStream::addElements(const void* data, std::size_t count)
{
    if (!m_batch.layout || m_batch.failed)
        return false;
    const std::uint64_t bytes = static_cast<std::uint64_t>(count) * m_batch.elementSize;
    const std::uint64_t total = m_batch.size + bytes;
    if (total > BufferSize)
        return false;
    if (m_batch.capacity < total && !relocateStreamedBatch())
        return false;
    if (bytes != 0)
        std::memcpy(m_batch.data + m_batch.size, data, bytes);
    m_batch.size = total;
    return true;
}

bool VertexDataStream::relocateStreamedBatch()
{
    if (!m_chain[m_current].relocateStreamedBatch(m_batch)) {
        m_batch.failed = true;
        return false;
    }
    ++m_relocations;
    return true;
}

std::pair<api::IStreamSource*, std::uint32_t> VertexDataStream::endBatch()
{
    return m_chain[m_current].endStreamedBatch(m_batch);
}

void VertexDataStream::flush()
{
    m_chain[m_current].flush();
    m_current = m_current + 1 == m_chainLength ? 0 : m_current + 1;
}

std::pair<api::IStreamSource*, std::uint32_t> VertexDataStream::writeElements(api::IVertexLayout* layout,
                                                                               std::size_t elementSize,
                                                                               const void* data, std::size_t count,
                                                                               std::size_t alignment)
{
    if (!layout || elementSize == 0)
        return {nullptr, 0};
    return m_chain[m_current].writeData(layout, elementSize, data, count * elementSize, alignment);
}

} // namespace F2::renderer::shared
