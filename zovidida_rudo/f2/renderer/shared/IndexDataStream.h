#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "f2/renderer/api/IDevice.h"

namespace F2::renderer::shared {

// The 16-bit indices of the frame's indexed batches. A batch is staged on the CPU relative to
// its own vertices and, when closed, copied into a mapped dynamic index buffer with the
// batch's first vertex added. One set of buffers per frame slot. Frame thread only.
class IndexDataStream {
public:
    static constexpr std::uint64_t IndicesPerBuffer = 65'536;

    struct IndexBuffer {
        explicit IndexBuffer(api::IDevice* device);
        // Maps the whole buffer for discarding writes when it is not mapped; false on failure.
        bool map();
        void flush();

        api::IDevice* device;
        api::IBuffer* buffer = nullptr;
        std::uint64_t used = 0;
        std::uint16_t* mapped = nullptr;
    };

    struct IndexStream {
        IndexBuffer* target = nullptr;
        std::uint16_t* data = nullptr;
        std::uint64_t count = 0;
    };

    class IndexBufferChainElement {
    public:
        // (buffer, base of the mapping, first index); all null when count passes a buffer.
        std::tuple<api::IBuffer*, std::uint16_t*, std::uint64_t> allocate(api::IDevice* device, std::size_t count);
        // Chooses a record with room for the batch, maps it and makes it the target; the
        // write address, or null when the buffer cannot be mapped.
        std::uint16_t* allocateStreamedBatch(api::IDevice* device, IndexStream& batch);
        std::pair<api::IBuffer*, std::uint64_t> endStreamedBatch(IndexStream& batch);
        void flush();
        void destroy();

        std::vector<IndexBuffer>& buffers() { return m_buffers; }
        const std::vector<IndexBuffer>& buffers() const { return m_buffers; }

    private:
        std::vector<IndexBuffer> m_buffers;
    };

    IndexDataStream(api::IDevice* device, unsigned frameCount);
    ~IndexDataStream();
    IndexDataStream(const IndexDataStream&) = delete;
    IndexDataStream& operator=(const IndexDataStream&) = delete;

    // True while no batch copy is under way; changes nothing.
    bool startBatch() const { return m_batch.target == nullptr; }
    // Stages count indices, each plus base (modulo 65,536); false, with nothing written, when
    // the staged total would pass 65,536.
    bool addElements(const std::uint16_t* indices, std::size_t count, std::uint16_t base);
    // Places the staged indices plus base in a buffer of the current set and empties the
    // stage. (null, 0) when the buffer cannot be mapped (logged): the draw is skipped.
    std::pair<api::IBuffer*, std::uint64_t> endBatch(std::uint16_t base);
    void flush();
    std::pair<api::IBuffer*, std::uint64_t> write(const std::uint16_t* indices, std::size_t count);

    // The open batch: the batch generator appends stitching indices through it directly.
    IndexStream& openBatch() { return m_batch; }
    unsigned chainLength() const { return m_chainLength; }
    unsigned currentSet() const { return m_current; }
    const IndexBufferChainElement& set(unsigned index) const { return m_chain[index]; }

private:
    api::IDevice* m_device;
    unsigned m_chainLength;
    unsigned m_current = 0;
    std::vector<IndexBufferChainElement> m_chain;
    IndexStream m_batch;
    std::vector<std::uint16_t> m_staging;
};

} // namespace F2::renderer::shared
