#include <cstring>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "f2/renderer/shared/IndexDataStream.h"
#include "f2/renderer/shared/VertexDataStream.h"
#include "f2/renderer/testing/RecordingDevice.h"

namespace F2::renderer::shared {
namespace {

using testing::RecordingBuffer;
using testing::RecordingDevice;
using testing::RecordingStreamSource;

struct VertexStreamFixture : ::testing::Test {
    RecordingDevice device;
    VertexDataStream stream{&device, 2};
    api::IVertexLayout* quads = layout("quad", 20);
    api::IVertexLayout* paths = layout("path", 12);

    api::IVertexLayout* layout(const char* semantic, std::uint32_t stride)
    {
        api::VertexLayoutElement element;
        element.semantic = semantic;
        element.components = 2;
        element.stride = stride;
        return device.createVertexLayout(&element, 1, nullptr);
    }

    // count vertices of size bytes each, byte i of the batch holding i % 251.
    std::vector<std::uint8_t> vertices(std::size_t count, std::size_t size)
    {
        std::vector<std::uint8_t> bytes(count * size);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i % 251);
        return bytes;
    }

    std::pair<api::IStreamSource*, std::uint32_t> batch(api::IVertexLayout* layout, std::size_t size,
                                                        std::size_t alignment, std::size_t count)
    {
        EXPECT_TRUE(stream.startBatch(layout, size, alignment));
        const auto bytes = vertices(count, size);
        EXPECT_TRUE(stream.addElements(bytes.data(), count));
        return stream.endBatch();
    }

    static const RecordingBuffer* bufferOf(api::IStreamSource* source)
    {
        return dynamic_cast<const RecordingBuffer*>(static_cast<RecordingStreamSource*>(source)->buffers.at(0));
    }
};

TEST_F(VertexStreamFixture, FrameKWritesSetKModThree)
{
    EXPECT_EQ(stream.chainLength(), 3u);
    std::vector<const RecordingBuffer*> bufferOfFrame;
    for (unsigned frame = 0; frame < 6; ++frame) {
        EXPECT_EQ(stream.currentSet(), frame % 3);
        bufferOfFrame.push_back(bufferOf(batch(quads, 20, 80, 4).first));
        stream.flush();
    }
    for (unsigned frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(bufferOfFrame[frame], bufferOfFrame[frame + 3]) << "frame " << frame;
        EXPECT_NE(bufferOfFrame[frame], bufferOfFrame[(frame + 1) % 3]);
    }
    EXPECT_EQ(device.created.buffers, 3);
    // Every map of a stream buffer is whole and discarding.
    for (const auto& map : device.maps) {
        EXPECT_EQ(map.offset, 0u);
        EXPECT_EQ(map.size, VertexDataStream::BufferSize);
        EXPECT_EQ(map.mode, api::BufferMapWriteDiscard);
    }
}

TEST_F(VertexStreamFixture, BatchesStartAtTheirAlignment)
{
    struct Step {
        api::IVertexLayout* layout;
        std::size_t size;
        std::size_t alignment;
        std::size_t count;
        std::uint32_t firstVertex;
        std::uint64_t offset;
    };
    const Step steps[] = {
        {quads, 20, 80, 101, 0, 0},     // 2,020 bytes
        {quads, 20, 80, 4, 104, 2080},  // 2,020 aligned up to a multiple of 80
        {paths, 12, 0, 10, 180, 2160},  // indexed: one vertex of alignment
    };
    for (const Step& step : steps) {
        auto [source, first] = batch(step.layout, step.size, step.alignment, step.count);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(first, step.firstVertex);
        const auto expected = vertices(step.count, step.size);
        EXPECT_EQ(std::memcmp(bufferOf(source)->bytes.data() + step.offset, expected.data(), expected.size()), 0);
    }
}

TEST_F(VertexStreamFixture, IndexedBatchAfter2020BytesStartsAt2028)
{
    batch(quads, 20, 80, 101);
    auto [source, first] = batch(paths, 12, 0, 3);
    EXPECT_EQ(first, 169u);
    EXPECT_EQ(std::memcmp(bufferOf(source)->bytes.data() + 2028, vertices(3, 12).data(), 36), 0);
}

TEST_F(VertexStreamFixture, LayoutsGetTheirOwnStreamSourcePerBuffer)
{
    auto a = batch(quads, 20, 80, 4).first;
    auto b = batch(paths, 12, 0, 4).first;
    auto c = batch(quads, 20, 80, 4).first;
    EXPECT_NE(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(device.created.streamSources, 2);
}

TEST_F(VertexStreamFixture, ABatchThatOutgrowsItsBufferMovesWithItsVertices)
{
    // 500,000 bytes first, then a batch that starts in the remaining 24,288 and grows past it.
    batch(quads, 20, 80, 25'000);
    ASSERT_TRUE(stream.startBatch(quads, 20, 80));
    const auto bytes = vertices(2'000, 20);
    ASSERT_TRUE(stream.addElements(bytes.data(), 1'000));
    ASSERT_TRUE(stream.addElements(bytes.data() + 20'000, 1'000));
    auto [source, first] = stream.endBatch();
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(stream.relocations(), 1u);
    EXPECT_EQ(device.created.buffers, 2);
    EXPECT_EQ(std::memcmp(bufferOf(source)->bytes.data(), bytes.data(), bytes.size()), 0);
}

TEST_F(VertexStreamFixture, ABatchHoldsOneBufferAtMost)
{
    ASSERT_TRUE(stream.startBatch(paths, 16, 0));
    const auto bytes = vertices(32'768, 16); // exactly 524,288 bytes
    EXPECT_TRUE(stream.addElements(bytes.data(), 32'768));
    EXPECT_FALSE(stream.addElements(bytes.data(), 1)) << "one vertex more is refused";
    EXPECT_EQ(stream.openBatch().size, 524'288u);
    auto [source, first] = stream.endBatch();
    EXPECT_NE(source, nullptr);
    EXPECT_EQ(first, 0u);
}

TEST_F(VertexStreamFixture, OpenBatchRulesAndFlushUnmaps)
{
    EXPECT_EQ(stream.endBatch(), (std::pair<api::IStreamSource*, std::uint32_t>{nullptr, 0}));
    ASSERT_TRUE(stream.startBatch(quads, 20, 80));
    EXPECT_FALSE(stream.startBatch(paths, 12, 0));
    EXPECT_EQ(stream.openBatch().layout, quads);
    stream.endBatch();
    stream.flush();
    const auto& buffer = stream.set(0).buffers().front();
    EXPECT_EQ(buffer.mapped, nullptr);
    EXPECT_EQ(buffer.used, 0u);
    EXPECT_EQ(dynamic_cast<const RecordingBuffer*>(buffer.buffer)->unmaps, 1);
}

TEST_F(VertexStreamFixture, AFailedMapSkipsTheDrawAndWritesNothing)
{
    device.failMaps = true;
    EXPECT_FALSE(stream.startBatch(quads, 20, 80));
    const auto bytes = vertices(4, 20);
    EXPECT_FALSE(stream.addElements(bytes.data(), 4));
    EXPECT_EQ(stream.endBatch().first, nullptr);
    EXPECT_EQ(stream.writeElements(quads, 20, bytes.data(), 4, 0).first, nullptr);
    device.failMaps = false;
    EXPECT_NE(batch(quads, 20, 80, 4).first, nullptr) << "the stream recovers";

    // A relocation whose new buffer cannot be mapped drops the batch.
    VertexDataStream fresh(&device, 2);
    const auto full = vertices(26'000, 20);
    ASSERT_TRUE(fresh.startBatch(quads, 20, 80));
    ASSERT_TRUE(fresh.addElements(full.data(), 26'000));
    fresh.endBatch();
    ASSERT_TRUE(fresh.startBatch(quads, 20, 80));
    device.failMaps = true;
    EXPECT_FALSE(fresh.addElements(full.data(), 2'000));
    EXPECT_FALSE(fresh.addElements(full.data(), 1));
    EXPECT_EQ(fresh.endBatch().first, nullptr);
    EXPECT_EQ(fresh.openBatch().layout, nullptr);
    device.failMaps = false;
}

TEST_F(VertexStreamFixture, WriteElementsPlacesWholeArrays)
{
    const auto bytes = vertices(10, 12);
    auto [source, first] = stream.writeElements(paths, 12, bytes.data(), 10, 0);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(first, 0u);
    auto second = stream.writeElements(paths, 12, bytes.data(), 10, 0);
    EXPECT_EQ(second.second, 10u);
    EXPECT_EQ(stream.writeElements(paths, 12, bytes.data(), 50'000, 0).first, nullptr) << "larger than a buffer";
}

TEST(VertexStreamLifetime, DestructionGivesBackBuffersAndSources)
{
    RecordingDevice device;
    {
        VertexDataStream stream(&device, 2);
        api::VertexLayoutElement element;
        api::IVertexLayout* layout = device.createVertexLayout(&element, 1, nullptr);
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(stream.startBatch(layout, 16, 0));
            stream.endBatch();
            stream.flush();
        }
    }
    EXPECT_EQ(device.created.buffers, 3);
    EXPECT_EQ(device.destroyed.buffers, 3);
    EXPECT_EQ(device.destroyed.streamSources, device.created.streamSources);
}

struct IndexStreamFixture : ::testing::Test {
    RecordingDevice device;
    IndexDataStream stream{&device, 2};

    static const std::uint16_t* mappedOf(api::IBuffer* buffer)
    {
        return reinterpret_cast<const std::uint16_t*>(dynamic_cast<RecordingBuffer*>(buffer)->bytes.data());
    }
};

TEST_F(IndexStreamFixture, IndicesAreRebasedAndPacked)
{
    const std::uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    EXPECT_TRUE(stream.startBatch());
    ASSERT_TRUE(stream.addElements(quad, 6, 0));
    ASSERT_TRUE(stream.addElements(quad, 6, 4));
    auto [buffer, first] = stream.endBatch(100);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(first, 0u);
    const std::uint16_t* indices = mappedOf(buffer);
    EXPECT_EQ(std::vector<std::uint16_t>(indices, indices + 12),
              (std::vector<std::uint16_t>{100, 101, 102, 102, 101, 103, 104, 105, 106, 106, 105, 107}));
    ASSERT_TRUE(stream.addElements(quad, 3, 0));
    EXPECT_EQ(stream.endBatch(0).second, 12u);
    EXPECT_EQ(dynamic_cast<RecordingBuffer*>(buffer)->getBufferDescription().bufferType, api::BufferTypeIndex);
}

TEST_F(IndexStreamFixture, IndexArithmeticWrapsAt65536)
{
    const std::uint16_t last[1] = {65'535};
    ASSERT_TRUE(stream.addElements(last, 1, 1));
    auto [buffer, first] = stream.endBatch(0);
    EXPECT_EQ(mappedOf(buffer)[first], 0);
    ASSERT_TRUE(stream.addElements(last, 1, 0));
    auto second = stream.endBatch(1);
    EXPECT_EQ(mappedOf(second.first)[second.second], 0);
}

TEST_F(IndexStreamFixture, StagingHolds65536IndicesAndNoMore)
{
    std::vector<std::uint16_t> indices(65'536);
    std::iota(indices.begin(), indices.end(), std::uint16_t{0});
    ASSERT_TRUE(stream.addElements(indices.data(), 65'536, 0));
    EXPECT_FALSE(stream.addElements(indices.data(), 1, 0)) << "one more is refused";
    auto [buffer, first] = stream.endBatch(0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(mappedOf(buffer)[65'535], 65'535);
    // A full batch never fits the set's first record, so it went to a new one; the next batch
    // takes the first record.
    ASSERT_TRUE(stream.addElements(indices.data(), 1, 0));
    EXPECT_NE(stream.endBatch(0).first, buffer);
    EXPECT_EQ(device.created.buffers, 2);
}

TEST_F(IndexStreamFixture, TwoSetsAlternateAndAFailedMapSkipsTheDraw)
{
    const std::uint16_t tri[3] = {0, 1, 2};
    stream.addElements(tri, 3, 0);
    api::IBuffer* frame0 = stream.endBatch(0).first;
    stream.flush();
    stream.addElements(tri, 3, 0);
    api::IBuffer* frame1 = stream.endBatch(0).first;
    stream.flush();
    stream.addElements(tri, 3, 0);
    auto again = stream.endBatch(0);
    EXPECT_NE(frame0, frame1);
    EXPECT_EQ(again.first, frame0);
    EXPECT_EQ(again.second, 0u) << "flush emptied the set";
    stream.flush();

    device.failMaps = true;
    stream.addElements(tri, 3, 0);
    EXPECT_EQ(stream.endBatch(0), (std::pair<api::IBuffer*, std::uint64_t>{nullptr, 0}));
    EXPECT_EQ(stream.openBatch().count, 0u) << "the failed batch is dropped";
    EXPECT_EQ(stream.write(tri, 3).first, nullptr);
}

TEST_F(IndexStreamFixture, WriteTakesUpTo65536)
{
    std::vector<std::uint16_t> indices(65'537, 7);
    EXPECT_EQ(stream.write(indices.data(), 65'537).first, nullptr);
    auto [buffer, first] = stream.write(indices.data(), 65'536);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(mappedOf(buffer)[65'535], 7);
}

} // namespace
} // namespace F2::renderer::shared
