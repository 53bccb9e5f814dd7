// One canvas frame of 2,000 quad batches written through the vertex and index streams on the
// recording device, beside a plain memcpy of the same bytes into one mapped buffer: what the
// streams cost over the copy itself, and how many bytes, buffers and relocations a frame takes.
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "f2/renderer/shared/IndexDataStream.h"
#include "f2/renderer/shared/VertexDataStream.h"
#include "f2/renderer/testing/RecordingDevice.h"

namespace {

using namespace F2::renderer;

constexpr int Batches = 2'000;
constexpr int QuadsPerBatch = 16;
constexpr std::size_t VertexSize = 20; // position, texture coordinate and colour
constexpr std::size_t VerticesPerBatch = QuadsPerBatch * 4;
constexpr std::size_t IndicesPerBatch = QuadsPerBatch * 6;

std::vector<std::uint8_t> batchVertices()
{
    std::vector<std::uint8_t> bytes(VerticesPerBatch * VertexSize);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

std::vector<std::uint16_t> batchIndices()
{
    std::vector<std::uint16_t> indices;
    for (std::uint16_t quad = 0; quad < QuadsPerBatch; ++quad) {
        const auto base = static_cast<std::uint16_t>(quad * 4);
        for (std::uint16_t i : {0, 1, 2, 2, 1, 3})
            indices.push_back(static_cast<std::uint16_t>(base + i));
    }
    return indices;
}

void BM_StreamsFrame(benchmark::State& state)
{
    testing::RecordingDevice device;
    shared::VertexDataStream vertices(&device, 2);
    shared::IndexDataStream indices(&device, 2);
    api::VertexLayoutElement element;
    element.semantic = "position";
    element.components = 2;
    element.stride = VertexSize;
    api::IVertexLayout* layout = device.createVertexLayout(&element, 1, nullptr);
    const auto vertexBytes = batchVertices();
    const auto indexData = batchIndices();

    std::uint64_t frames = 0;
    const std::uint64_t relocationsBefore = vertices.relocations();
    for (auto _ : state) {
        for (int batch = 0; batch < Batches; ++batch) {
            vertices.startBatch(layout, VertexSize, 0);
            vertices.addElements(vertexBytes.data(), VerticesPerBatch);
            indices.addElements(indexData.data(), indexData.size(), 0);
            auto [source, firstVertex] = vertices.endBatch();
            auto [buffer, firstIndex] = indices.endBatch(static_cast<std::uint16_t>(firstVertex));
            benchmark::DoNotOptimize(source);
            benchmark::DoNotOptimize(buffer);
            benchmark::DoNotOptimize(firstIndex);
        }
        vertices.flush();
        indices.flush();
        ++frames;
    }
    const double bytesPerFrame =
        static_cast<double>(Batches) * (vertexBytes.size() + indexData.size() * sizeof(std::uint16_t));
    state.SetBytesProcessed(static_cast<std::int64_t>(bytesPerFrame * static_cast<double>(frames)));
    state.counters["bytes_per_frame"] = bytesPerFrame;
    state.counters["buffers"] = device.created.buffers;
    state.counters["relocations_per_frame"] =
        frames ? static_cast<double>(vertices.relocations() - relocationsBefore) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_StreamsFrame);

void BM_MemcpyFrame(benchmark::State& state)
{
    const auto vertexBytes = batchVertices();
    const auto indexData = batchIndices();
    const std::size_t indexBytes = indexData.size() * sizeof(std::uint16_t);
    std::vector<std::uint8_t> mapped(Batches * (vertexBytes.size() + indexBytes));
    std::uint64_t frames = 0;
    for (auto _ : state) {
        std::uint8_t* at = mapped.data();
        for (int batch = 0; batch < Batches; ++batch) {
            std::memcpy(at, vertexBytes.data(), vertexBytes.size());
            at += vertexBytes.size();
            std::memcpy(at, indexData.data(), indexBytes);
            at += indexBytes;
        }
        benchmark::DoNotOptimize(mapped.data());
        benchmark::ClobberMemory();
        ++frames;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(mapped.size() * frames));
    state.counters["bytes_per_frame"] = static_cast<double>(mapped.size());
    state.counters["buffers"] = 1;
    state.counters["relocations_per_frame"] = 0;
}
BENCHMARK(BM_MemcpyFrame);

} // namespace
