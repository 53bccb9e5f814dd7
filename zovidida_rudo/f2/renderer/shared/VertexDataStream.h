#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "f2/renderer/api/IDevice.h"

namespace F2::renderer::shared {

// Vertex memory for the draw batches of a frame: large dynamic vertex buffers, mapped for
// writing while the frame is built, with one set of buffers per frame slot so a set is
// written again only chain-length frames later. Frame thread only.
class VertexDataStream {
public:
    static constexpr std::uint64_t BufferSize = 524'288;

    // The stream sources made for one buffer, one per vertex layout; owned.
    class StreamSourcesList {
    public:
        explicit StreamSourcesList(api::IDevice* device) : m_device(device) {}
        api::IStreamSource* getStreamSource(const api::IVertexLayout* layout, const api::IBuffer* buffer) const;
        void destroyAll();

    private:
        api::IDevice* m_device;
        mutable std::vector<std::pair<const api::IVertexLayout*, api::IStreamSource*>> m_sources;
    };

    struct Buffer {
        explicit Buffer(api::IDevice* device);
        // Maps the whole buffer for discarding writes when it is not mapped; false on failure.
        bool map();
        // (source, first vertex), or (null, 0) when the data does not fit or cannot be mapped.
        std::pair<api::IStreamSource*, std::uint32_t> writeData(api::IVertexLayout* layout, std::size_t elementSize,
                                                                 const void* data, std::size_t bytes,
                                                                 std::size_t alignment);

        api::IDevice* device;
        StreamSourcesList streamSources;
        api::IBuffer* buffer = nullptr;
        std::uint8_t* mapped = nullptr;
        std::uint64_t used = 0;
    };

    // The open batch; layout null means none is open.
    struct VertexStream {
        api::IVertexLayout* layout = nullptr;
        std::uint64_t elementSize = 0;
        std::uint64_t size = 0;
        Buffer* buffer = nullptr;
        std::uint8_t* data = nullptr;
        std::uint64_t capacity = 0;
        std::uint64_t alignment = 0;
        // Its buffer could not be mapped: nothing more is written and it is not drawn.
        bool failed = false;
    };

    class BuffersChainElement {
    public:
        explicit BuffersChainElement(api::IDevice* device) : m_device(device) {}
        bool allocateStreamedBatch(VertexStream& batch, std::size_t alignment);
        bool relocateStreamedBatch(VertexStream& batch);
        void updateStreamedBatch(VertexStream& batch, Buffer* buffer) const;
        std::pair<api::IStreamSource*, std::uint32_t> endStreamedBatch(VertexStream& batch);
        std::pair<api::IStreamSource*, std::uint32_t> writeData(api::IVertexLayout* layout, std::size_t elementSize,
                                                                 const void* data, std::size_t bytes,
                                                                 std::size_t alignment);
        void flush();
        void destroy();

        const std::deque<Buffer>& buffers() const { return m_buffers; }

    private:
        Buffer& createBuffer();

        std::deque<Buffer> m_buffers;
        api::IDevice* m_device;
    };

    VertexDataStream(api::IDevice* device, unsigned frameCount);
    ~VertexDataStream();
    VertexDataStream(const VertexDataStream&) = delete;
    VertexDataStream& operator=(const VertexDataStream&) = delete;

    // False when a batch is open already, or when no buffer could be mapped for it (logged).
    bool startBatch(api::IVertexLayout* layout, std::size_t elementSize, std::size_t alignment);
    // False when no batch is open, the batch would pass BufferSize, or its buffer failed.
    bool addElements(const void* data, std::size_t count);
    // (null, 0) without an open batch or when the batch failed: the caller skips the draw.
    std::pair<api::IStreamSource*, std::uint32_t> endBatch();
    // Ends the frame: unmaps the current set and moves to the next one.
    void flush();
    std::pair<api::IStreamSource*, std::uint32_t> writeElements(api::IVertexLayout* layout, std::size_t elementSize,
                                                                 const void* data, std::size_t count,
                                                                 std::size_t alignment);
    bool relocateStreamedBatch();

    unsigned chainLength() const { return m_chainLength; }
    unsigned currentSet() const { return m_current; }
    const BuffersChainElement& set(unsigned index) const { return m_chain[index]; }
    const VertexStream& openBatch() const { return m_batch; }
    // Batches moved to a new buffer because they outgrew their first one, since construction.
    std::uint64_t relocations() const { return m_relocations; }

private:
    api::IDevice* m_device;
    unsigned m_chainLength;
    unsigned m_current = 0;
    VertexStream m_batch;
    std::vector<BuffersChainElement> m_chain;
    std::uint64_t m_relocations = 0;
};

} // namespace F2::renderer::shared
