#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "f2/renderer/api/CommandBuffers.h"
#include "f2/renderer/api/TemporaryMemoryAllocator.h"

namespace F2::renderer::GL {

class BaseGLDevice;
class GLResource;

struct BaseBufferCommand {
    enum Action : std::uint32_t {
        Execute = 0,
        Destroy = 1,
        Size = 2,
    };
    // Executes or destroys the command at the pointer; answers its size in bytes.
    using Invoker = std::size_t (*)(Action action, void* command, BaseGLDevice* device);
};

// A command record: the invoker, then the payload. Payloads are plain data, so records are
// copied byte for byte when buffers are appended.
template <typename Payload>
struct BufferCommand {
    static_assert(std::is_trivially_copyable_v<Payload>);
    BaseBufferCommand::Invoker invoker;
    Payload payload;

    static std::size_t invoke(BaseBufferCommand::Action action, void* command, BaseGLDevice* device)
    {
        if (action == BaseBufferCommand::Execute)
            static_cast<BufferCommand*>(command)->payload.execute(device);
        return sizeof(BufferCommand);
    }
};

// Recorded commands with a reference on every resource they touch, and the copies of the data
// their updates upload.
class GLCommandBuffer final : public api::ICommandBuffer {
public:
    static constexpr std::size_t BlockBytes = 4096;
    static constexpr std::size_t TemporaryBlockBytes = 65536;

    // Blocks of command records; a record never straddles two blocks.
    class CommandPool {
    public:
        struct Block {
            alignas(16) std::uint8_t data[BlockBytes];
            std::size_t used = 0;
            std::unique_ptr<Block> next;
        };

        CommandPool() : m_last(&m_first) {}
        // Null when size exceeds a block.
        void* allocateCommand(std::size_t size);
        void clear();
        const Block& first() const { return m_first; }
        std::size_t blockCount() const;

        template <typename Visit>
        void forEach(Visit&& visit) const
        {
            for (const Block* block = &m_first; block; block = block->next.get()) {
                std::size_t position = 0;
                while (position < block->used) {
                    auto* record = const_cast<std::uint8_t*>(block->data + position);
                    position += visit(record);
                }
            }
        }

    private:
        Block m_first;
        Block* m_last;
    };

    explicit GLCommandBuffer(const BaseGLDevice* device);
    ~GLCommandBuffer() override;
    GLCommandBuffer(const GLCommandBuffer&) = delete;
    GLCommandBuffer& operator=(const GLCommandBuffer&) = delete;

    bool isSecondary() const override { return m_secondary; }
    bool isValid() const override { return m_pool.first().used > 0; }
    void reset() override;

    template <typename Payload>
    void write(const Payload& payload)
    {
        void* memory = m_pool.allocateCommand(sizeof(BufferCommand<Payload>));
        auto* command = static_cast<BufferCommand<Payload>*>(memory);
        command->invoker = &BufferCommand<Payload>::invoke;
        command->payload = payload;
    }

    void addUsedResource(GLResource* resource);
    // Aligned to 16 bytes; null when size does not fit one temporary block.
    void* allocateTemporary(std::size_t size) { return m_temporary.allocate(size, 16); }
    void invoke(BaseGLDevice* device);
    void append(const GLCommandBuffer* other);

    void setSecondary(bool secondary) { m_secondary = secondary; }
    void setReleaseAfterExecution(bool release) { m_releaseAfterExecution = release; }
    bool isInUse() const { return m_inUse; }
    void setInUse() { m_inUse = true; }
    std::size_t commandCount() const;
    const std::vector<GLResource*>& usedResources() const { return m_usedResources; }
    const CommandPool& pool() const { return m_pool; }
    bool ownsTemporary(const void* pointer) const { return m_temporary.contains(pointer); }

private:
    const BaseGLDevice* m_device;
    CommandPool m_pool;
    std::vector<GLResource*> m_usedResources;
    shared::TemporaryMemoryAllocatorBase<TemporaryBlockBytes> m_temporary;
    bool m_secondary = false;
    bool m_releaseAfterExecution = false;
    bool m_inUse = false;
};

} // namespace F2::renderer::GL
