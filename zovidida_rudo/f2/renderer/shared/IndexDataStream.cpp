#include "f2/renderer/shared/IndexDataStream.h"

#include <cstring>

#include "mv/utils/log/Logger.h"

namespace F2::renderer::shared {

namespace {

api::BufferDescription indexBufferDescription()
{
    api::BufferDescription description;
    description.size = IndexDataStream::IndicesPerBuffer * sizeof(std::uint16_t);
    description.usage = api::BufferUsageDynamic;
    description.cpuAccessFlags = api::CpuAccessWrite;
    description.bufferType = api::BufferTypeIndex;
    return description;
}

} // namespace

IndexDataStream::IndexBuffer::IndexBuffer(api::IDevice* device)
    : device(device), buffer(device->createBuffer(indexBufferDescription()))
{
}

bool IndexDataStream::IndexBuffer::map()
{
    if (mapped)
        return true;
    if (!buffer)
        return false;
    mapped = static_cast<std::uint16_t*>(
        buffer->mapMemory(0, IndicesPerBuffer * sizeof(std::uint16_t), api::BufferMapWriteDiscard));
    return mapped != nullptr;
}

void IndexDataStream::IndexBuffer::flush()
{
    if (!mapped)
        return;
    buffer->unmapMemory(mapped);
    used = 0;
    mapped = nullptr;
}

std::tuple<api::IBuffer*, std::uint16_t*, std::uint64_t>
IndexDataStream::IndexBufferChainElement::allocate(api::IDevice* device, std::size_t count)
{
    if (count > IndicesPerBuffer)
        return {nullptr, nullptr, 0};
    IndexBuffer* chosen = nullptr;
    for (IndexBuffer& record : m_buffers) {
        if (record.used + count <= IndicesPerBuffer) {
            chosen = &record;
            break;
        }
    }
    if (!chosen)
        chosen = &m_buffers.emplace_back(device);
    if (!chosen->map())
        return {nullptr, nullptr, 0};
    const std::uint64_t first = chosen->used;
    chosen->used += count;
    return {chosen->buffer, chosen->mapped, first};
}

std::uint16_t* IndexDataStream::IndexBufferChainElement::allocateStreamedBatch(api::IDevice* device,
                                                                               IndexStream& batch)
{
    if (m_buffers.empty())
        m_buffers.emplace_back(device);
    IndexBuffer* chosen = nullptr;
    for (IndexBuffer& record : m_buffers) {
        if (IndicesPerBuffer - record.used > batch.count) {
            chosen = &record;
            break;
        }
    }
    if (!chosen)
        chosen = &m_buffers.emplace_back(device);
    if (!chosen->map())
        return nullptr;
    batch.target = chosen;
    return chosen->mapped + chosen->used;
}

std::pair<api::IBuffer*, std::uint64_t> IndexDataStream::IndexBufferChainElement::endStreamedBatch(IndexStream& batch)
{
    if (!batch.target)
        return {nullptr, 0};
    IndexBuffer& target = *batch.target;
    const std::uint64_t first = target.used;
    target.used += batch.count;
    batch.target = nullptr;
    batch.count = 0;
    return {target.buffer, first};
}

void IndexDataStream::IndexBufferChainElement::flush()
{
    for (IndexBuffer& record : m_buffers)
        record.flush();
}

void IndexDataStream::IndexBufferChainElement::destroy()
{
    for (IndexBuffer& record : m_buffers) {
        if (record.buffer)
            record.device->destroyBuffer(record.buffer);
        record.buffer = nullptr;
    }
    m_buffers.clear();
}

IndexDataStream::IndexDataStream(api::IDevice* device, unsigned frameCount)
    : m_device(device), m_chainLength(frameCount == 0 ? 1 : frameCount), m_chain(m_chainLength),
      m_staging(IndicesPerBuffer, 0)
{
    m_batch.data = m_staging.data();
}

IndexDataStream::~IndexDataStream()
{
    for (IndexBufferChainElement& set : m_chain)
        set.destroy();
}

bool IndexDataStream::addElements(const std::uint16_t* indices, std::size_t count, std::uint16_t base)
{
    if (m_batch.count + count > IndicesPerBuffer)
        return false;
    for (std::size_t k = 0; k < count; ++k)
        m_staging[m_batch.count + k] = static_cast<std::uint16_t>(indices[k] + base);
    m_batch.count += count;
    return true;
}

std::pair<api::IBuffer*, std::uint64_t> IndexDataStream::endBatch(std::uint16_t base)
{
    std::uint16_t* out = m_chain[m_current].allocateStreamedBatch(m_device, m_batch);
    if (!out) {
        F2::GetLogger()->error("Index stream: an index buffer cannot be mapped; the batch is dropped");
        m_batch.target = nullptr;
        m_batch.count = 0;
        return {nullptr, 0};
    }
    if (base == 0) {
        std::memcpy(out, m_staging.data(), m_batch.count * sizeof(std::uint16_t));
    } else {
        for (std::uint64_t k = 0; k < m_batch.count; ++k)
            out[k] = static_cast<std::uint16_t>(m_staging[k] + base);
    }
    return m_chain[m_current].endStreamedBatch(m_batch);
}

void IndexDataStream::flush()
{
    m_chain[m_current].flush();
    m_current = m_current + 1 == m_chainLength ? 0 : m_current + 1;
}

std::pair<api::IBuffer*, std::uint64_t> IndexDataStream::write(const std::uint16_t* indices, std::size_t count)
{
    auto [buffer, mapped, first] = m_chain[m_current].allocate(m_device, count);
    if (!buffer || !mapped)
        return {nullptr, 0};
    if (count != 0)
        std::memcpy(mapped + first, indices, count * sizeof(std::uint16_t));
    return {buffer, first};
}

} // namespace F2::renderer::shared
