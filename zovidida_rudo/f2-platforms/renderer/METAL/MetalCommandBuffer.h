#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "f2-platforms/renderer/METAL/MetalResource.h"
#include "f2/renderer/api/CommandBuffers.h"
#include "f2/renderer/api/TemporaryMemoryAllocator.h"

namespace F2::renderer::Metal {

class MetalDevice;

struct BaseBufferCommand {
    enum Action : std::uint32_t {
        Execute = 0,
        Destroy = 1,
        Size = 2,
    };
    // Executes or destroys the command at the pointer; answers its size in bytes.
    using Invoker = std::size_t (*)(Action action, void* command, MetalDevice* device);
};

// A command record: the invoker, then the payload. Payloads are plain data, so records are
// copied byte for byte when buffers are appended.
template <typename Payload>
struct BufferCommand {
    static_assert(std::is_trivially_copyable_v<Payload>);
    BaseBufferCommand::Invoker invoker;
    Payload payload;

    static std::size_t invoke(BaseBufferCommand::Action action, void* command, MetalDevice* device)
    {
        if (action == BaseBufferCommand::Execute)
            static_cast<BufferCommand*>(command)->payload.execute(device);
        return sizeof(BufferCommand);
    }
};

// Recorded commands with one reference on every resource they touch, and the copies of the
// data their updates upload.
class MetalCommandBuffer final : public api::ICommandBuffer {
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
        // Copies the records of another pool after this one's.
        void append(const CommandPool& other);
        void reset();
        void invokeAll(MetalDevice* device) const;
        std::size_t blockCount() const;
        std::size_t commandCount() const;
        bool empty() const { return m_first.used == 0; }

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

    explicit MetalCommandBuffer(const MetalDevice* device) : m_device(device) {}
    ~MetalCommandBuffer() override;
    MetalCommandBuffer(const MetalCommandBuffer&) = delete;
    MetalCommandBuffer& operator=(const MetalCommandBuffer&) = delete;

    bool isSecondary() const override { return m_secondary; }
    bool isValid() const override { return !m_pool.empty(); }
    void reset() override;

    template <typename Payload>
    void write(const Payload& payload)
    {
        void* memory = m_pool.allocateCommand(sizeof(BufferCommand<Payload>));
        if (!memory)
            return;
        auto* command = static_cast<BufferCommand<Payload>*>(memory);
        command->invoker = &BufferCommand<Payload>::invoke;
        command->payload = payload;
    }

    void* allocateCommand(std::size_t size) { return m_pool.allocateCommand(size); }
    // Keeps one reference; a resource already held is not taken twice.
    void addUsedResource(const MetalResourceHandle& handle);
    void addUsedResource(MetalResource* resource) { addUsedResource(MetalResourceHandle(resource)); }
    // Aligned to 16 bytes; null when size does not fit one temporary block.
    void* allocateTemporary(std::size_t size) { return m_temporary.allocate(size, 16); }
    void invoke(MetalDevice* device);
    void append(const MetalCommandBuffer* other);

    void setSecondary(bool secondary) { m_secondary = secondary; }
    void setReleaseAfterExecution(bool release) { m_releaseAfterExecution = release; }
    bool isInUse() const { return m_inUse; }
    void setInUse() { m_inUse = true; }
    std::size_t commandCount() const { return m_pool.commandCount(); }
    const std::vector<MetalResourceHandle>& usedResources() const { return m_usedResources; }
    const CommandPool& pool() const { return m_pool; }

private:
    const MetalDevice* m_device;
    CommandPool m_pool;
    std::vector<MetalResourceHandle> m_usedResources;
    shared::TemporaryMemoryAllocatorBase<TemporaryBlockBytes> m_temporary;
    bool m_secondary = false;
    bool m_releaseAfterExecution = false;
    bool m_inUse = false;
};

} // namespace F2::renderer::Metal
