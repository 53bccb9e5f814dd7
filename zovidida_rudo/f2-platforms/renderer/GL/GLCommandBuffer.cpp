#include "f2-platforms/renderer/GL/GLCommandBuffer.h"

#include <algorithm>
#include <cstring>

#include "f2-platforms/renderer/GL/BaseGLDevice.h"
#include "f2-platforms/renderer/GL/GLResource.h"

namespace F2::renderer::GL {

void* GLCommandBuffer::CommandPool::allocateCommand(std::size_t size)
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

void GLCommandBuffer::CommandPool::clear()
{
    m_first.used = 0;
    m_first.next.reset();
    m_last = &m_first;
}

std::size_t GLCommandBuffer::CommandPool::blockCount() const
{
    std::size_t count = 0;
    for (const Block* block = &m_first; block; block = block->next.get())
        ++count;
    return count;
}

GLCommandBuffer::GLCommandBuffer(const BaseGLDevice* device) : m_device(device)
{
    // The first temporary block comes with the buffer, so a frame's first update does not wait
    // for it.
    m_temporary.allocate(0, 16);
    m_temporary.reset();
}

// Only the device destroys its pooled buffers, after it has deleted every resource: the
// references held here are gone with them.
GLCommandBuffer::~GLCommandBuffer() = default;

void GLCommandBuffer::reset()
{
    m_pool.forEach([](std::uint8_t* record) {
        BaseBufferCommand::Invoker invoker;
        std::memcpy(&invoker, record, sizeof(invoker));
        return invoker(BaseBufferCommand::Destroy, record, nullptr);
    });
    m_pool.clear();
    for (GLResource* resource : m_usedResources)
        resource->release();
    m_usedResources.clear();
    m_inUse = false;
    m_releaseAfterExecution = false;
    m_secondary = false;
    m_temporary.reset();
}

void GLCommandBuffer::addUsedResource(GLResource* resource)
{
    if (!resource || std::find(m_usedResources.begin(), m_usedResources.end(), resource) != m_usedResources.end())
        return;
    resource->retain();
    m_usedResources.push_back(resource);
}

std::size_t GLCommandBuffer::commandCount() const
{
    std::size_t count = 0;
    m_pool.forEach([&count](std::uint8_t* record) {
        ++count;
        BaseBufferCommand::Invoker invoker;
        std::memcpy(&invoker, record, sizeof(invoker));
        return invoker(BaseBufferCommand::Size, record, nullptr);
    });
    return count;
}

void GLCommandBuffer::invoke(BaseGLDevice* device)
{
    for (GLResource* resource : m_usedResources) {
        if (resource->isDirty())
            resource->flush();
    }
    m_pool.forEach([device](std::uint8_t* record) {
        BaseBufferCommand::Invoker invoker;
        std::memcpy(&invoker, record, sizeof(invoker));
        return invoker(BaseBufferCommand::Execute, record, device);
    });
    if (m_releaseAfterExecution)
        reset();
}

void GLCommandBuffer::append(const GLCommandBuffer* other)
{
    if (!other || other == this)
        return;
    other->m_pool.forEach([this](std::uint8_t* record) {
        BaseBufferCommand::Invoker invoker;
        std::memcpy(&invoker, record, sizeof(invoker));
        const std::size_t size = invoker(BaseBufferCommand::Size, record, nullptr);
        std::memcpy(m_pool.allocateCommand(size), record, size);
        return size;
    });
    for (GLResource* resource : other->m_usedResources)
        addUsedResource(resource);
}

} // namespace F2::renderer::GL
