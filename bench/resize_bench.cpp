// The resampler beside stb_image_resize doing the same 2048x2048 -> 256x256 RGBA shrink in the
// same run. stb has no Lanczos filter; its Catmull-Rom cubic is the nearest sharp kernel, and
// it too weights colours by alpha. Both work on 8-bit straight-alpha pixels.
//
// The like-for-like pair is Lanczos2 against Catmull-Rom: both kernels reach two source pixels
// either side (scaled by the shrink factor). Lanczos3 reaches three, so it does half as much
// work again per output pixel; its row shows the cost of the default filter.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

#include "f2/core/imageresizing/internal/ImageResizing.h"

namespace {

constexpr int kSourceSide = 2048;
constexpr int kTargetSide = 256;

const std::vector<unsigned char>& sourcePixels()
{
    static const std::vector<unsigned char> pixels = [] {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(kSourceSide) * kSourceSide * 4);
        std::uint32_t state = 0x12345678u;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Smooth gradients with some noise, and alpha that varies across the image.
            state = state * 1664525u + 1013904223u;
            const std::size_t pixel = i / 4;
            const int x = static_cast<int>(pixel % kSourceSide);
            const int y = static_cast<int>(pixel / kSourceSide);
            bytes[i] = i % 4 == 3 ? static_cast<unsigned char>(128 + (x + y) % 128)
                                  : static_cast<unsigned char>((x * 3 + y * (1 + i % 4) + (state >> 28)) & 0xFF);
        }
        return bytes;
    }();
    return pixels;
}

void resizeKestrel(benchmark::State& state, F2::ImageResizing::FilterType filter)
{
    const auto& source = sourcePixels();
    std::vector<unsigned char> out(static_cast<std::size_t>(kTargetSide) * kTargetSide * 4);
    const F2::ImageResizing::Image from(const_cast<unsigned char*>(source.data()), kSourceSide, kSourceSide,
                                        F2::ImageResizing::RGBA);
    const F2::ImageResizing::Image to(out.data(), kTargetSide, kTargetSide, F2::ImageResizing::RGBA);
    for (auto _ : state) {
        from.resize(to, filter);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(source.size()));
}

void BM_Lanczos3_Kestrel(benchmark::State& state) { resizeKestrel(state, F2::ImageResizing::Lanczos3); }
void BM_Lanczos2_Kestrel(benchmark::State& state) { resizeKestrel(state, F2::ImageResizing::Lanczos2); }
BENCHMARK(BM_Lanczos3_Kestrel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lanczos2_Kestrel)->Unit(benchmark::kMillisecond);

void BM_CatmullRom_Stb(benchmark::State& state)
{
    const auto& source = sourcePixels();
    std::vector<unsigned char> out(static_cast<std::size_t>(kTargetSide) * kTargetSide * 4);
    for (auto _ : state) {
        stbir_resize_uint8_generic(source.data(), kSourceSide, kSourceSide, kSourceSide * 4, out.data(), kTargetSide,
                                   kTargetSide, kTargetSide * 4, 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_CATMULLROM,
                                   STBIR_COLORSPACE_LINEAR, nullptr);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_CatmullRom_Stb)->Unit(benchmark::kMillisecond);

} // namespace
