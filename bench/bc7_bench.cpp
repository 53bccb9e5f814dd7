// BC7 compression of a 1024 x 1024 image per level, beside libsquish's BC3.
#include <benchmark/benchmark.h>

#include <vector>

#include <squish.h>

#include "f2/renderer/bc/BlockCompression.h"

namespace {

constexpr unsigned Side = 1024;

const std::vector<std::uint8_t>& picture()
{
    static const std::vector<std::uint8_t> rgba = [] {
        std::vector<std::uint8_t> p(Side * Side * 4);
        for (unsigned y = 0; y < Side; ++y)
            for (unsigned x = 0; x < Side; ++x) {
                auto* q = &p[(y * Side + x) * 4];
                q[0] = static_cast<std::uint8_t>(x ^ y);
                q[1] = static_cast<std::uint8_t>(x);
                q[2] = static_cast<std::uint8_t>(y);
                q[3] = static_cast<std::uint8_t>(255 - (x >> 2));
            }
        return p;
    }();
    return rgba;
}

void BM_BC7(benchmark::State& state)
{
    const auto level = static_cast<F2::renderer::BlockCompression::Level>(state.range(0));
    for (auto _ : state) {
        F2::renderer::BlockCompression codec;
        benchmark::DoNotOptimize(
            codec.compress(F2::renderer::BlockCompression::BC7, level, picture().data(), Side, Side));
    }
}
BENCHMARK(BM_BC7)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_BC3_Squish(benchmark::State& state)
{
    std::vector<std::uint8_t> blocks(Side * Side);
    for (auto _ : state) {
        squish::CompressImage(picture().data(), Side, Side, blocks.data(), squish::kDxt5 | squish::kColourClusterFit);
        benchmark::DoNotOptimize(blocks.data());
    }
}
BENCHMARK(BM_BC3_Squish)->Unit(benchmark::kMillisecond);

} // namespace
