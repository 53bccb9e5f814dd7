#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace F2::renderer::shared {

// Bump allocation from fixed-size blocks that stay allocated across resets, so a frame that
// fits the blocks of the previous one allocates nothing.
template <std::size_t BlockSize>
class TemporaryMemoryAllocatorBase {
public:
    TemporaryMemoryAllocatorBase() = default;
    TemporaryMemoryAllocatorBase(const TemporaryMemoryAllocatorBase&) = delete;
    TemporaryMemoryAllocatorBase& operator=(const TemporaryMemoryAllocatorBase&) = delete;
    ~TemporaryMemoryAllocatorBase()
    {
        for (Block& block : m_blocks)
            std::free(block.start);
    }

    static constexpr std::size_t blockSize = BlockSize;

    // Null when size plus alignment exceeds a block or no block can be had. alignment is a
    // power of two.
    void* allocate(std::size_t size, std::size_t alignment)
    {
        if (alignment == 0 || size + alignment > BlockSize)
            return nullptr;
        for (;;) {
            if (m_current < m_blocks.size()) {
                const Block& block = m_blocks[m_current];
                const auto base = reinterpret_cast<std::uintptr_t>(block.start);
                std::size_t aligned = (base + m_position + alignment - 1) / alignment * alignment - base;
                if (aligned + size <= BlockSize) {
                    m_position = aligned + size;
                    return block.start + aligned;
                }
                ++m_current;
                m_position = 0;
                continue;
            }
            auto* start = static_cast<std::uint8_t*>(std::malloc(BlockSize));
            if (!start)
                return nullptr;
            m_blocks.push_back(Block{start});
            m_current = m_blocks.size() - 1;
            m_position = 0;
        }
    }

    void reset()
    {
        m_current = 0;
        m_position = 0;
    }

    std::size_t blockCount() const { return m_blocks.size(); }
    bool contains(const void* pointer) const
    {
        const auto* p = static_cast<const std::uint8_t*>(pointer);
        for (const Block& block : m_blocks) {
            if (p >= block.start && p < block.start + BlockSize)
                return true;
        }
        return false;
    }

private:
    struct Block {
        std::uint8_t* start;
    };
    std::vector<Block> m_blocks;
    std::size_t m_current = 0;
    std::size_t m_position = 0;
};

} // namespace F2::renderer::shared
