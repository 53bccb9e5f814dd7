#include "f2-platforms/renderer/METAL/MetalCommandBuffer.h"

#include <algorithm>
#include <cstring>

#include "f2-platforms/renderer/METAL/MetalDevice.h"

namespace F2::renderer::Metal {

namespace {

std::size_t run(BaseBufferCommand::Action action, std::uint8_t* record, MetalDevice* device)
{
    BaseBufferCommand::Invoker invoker;
    std::memcpy(&invoker, record, sizeof(invoker));
    return invoker(action, record, device);
}

} // namespace

void* MetalCommandBuffer::CommandPool::allocateCommand(std::size_t size)
{
    if (size > BlockBytes)
        return nullptr;
    if (m_last->used + size > BlockBytes) {
        m_last->next = std::make_unique<Block>();
        m_last = m_last->next.get();
    }
    void* memory = m_last->data + m_last->used;
    m_last->used += size;
    return memory;
}

void MetalCommandBuffer::CommandPool::append(const CommandPool& other)
{
    if (&other == this)
        return;
    other.forEach([this](std::uint8_t* record) {
        const std::size_t size = run(BaseBufferCommand::Size, record, nullptr);
        if (void* copy = allocateCommand(size))
            std::memcpy(copy, record, size);
        return size;
    });
}

void MetalCommandBuffer::CommandPool::reset()
{
    forEach([](std::uint8_t* record) { return run(BaseBufferCommand::Destroy, record, nullptr); });
    m_first.used = 0;
    m_first.next.reset();
    m_last = &m_first;
}

void MetalCommandBuffer::CommandPool::invokeAll(MetalDevice* device) const
{
    forEach([device](std::uint8_t* record) { return run(BaseBufferCommand::Execute, record, device); });
}

std::size_t MetalCommandBuffer::CommandPool::blockCount() const
{
    std::size_t count = 0;
    for (const Block* block = &m_first; block; block = block->next.get())
        ++count;
    return count;
}

std::size_t MetalCommandBuffer::CommandPool::commandCount() const
{
    std::size_t count = 0;
    forEach([&count](std::uint8_t* record) {
        ++count;
        return run(BaseBufferCommand::Size, record, nullptr);
    });
    return count;
}

// The device destroys its pooled buffers before its remaining resources, so the references
// held here are given back while their objects still exist.
MetalCommandBuffer::~MetalCommandBuffer()
{
    reset();
}

void MetalCommandBuffer::reset()
{
    m_pool.reset();
    m_usedResources.clear();
    m_inUse = false;
    m_releaseAfterExecution = false;
    m_secondary = false;
    m_temporary.reset();
}

void MetalCommandBuffer::addUsedResource(const MetalResourceHandle& handle)
{
    MetalResource* resource = handle.get();
    if (!resource)
        return;
    const bool held = std::any_of(m_usedResources.begin(), m_usedResources.end(),
                                  [resource](const MetalResourceHandle& used) { return used.get() == resource; });
    if (!held)
        m_usedResources.push_back(handle);
}

void MetalCommandBuffer::invoke(MetalDevice* device)
{
    m_pool.invokeAll(device);
    if (m_releaseAfterExecution)
        reset();
}

void MetalCommandBuffer::append(const MetalCommandBuffer* other)
{
    if (!other || other == this)
        return;
    m_pool.append(other->m_pool);
    for (const MetalResourceHandle& handle : other->m_usedResources)
        addUsedResource(handle);
}

} // namespace F2::renderer::Metal
