// Decoding through Image beside the libraries called directly (goal: within 5 %).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <lodepng.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include "f2/renderer/textures/Image.h"

namespace {

constexpr unsigned Side = 512;

std::vector<std::uint8_t> picture()
{
    std::vector<std::uint8_t> rgba(Side * Side * 4);
    for (unsigned y = 0; y < Side; ++y)
        for (unsigned x = 0; x < Side; ++x) {
            auto* p = &rgba[(y * Side + x) * 4];
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>((x * y) >> 4);
            p[3] = 255;
        }
    return rgba;
}

const std::vector<std::uint8_t>& pngFile()
{
    static const std::vector<std::uint8_t> file = [] {
        std::vector<std::uint8_t> out;
        lodepng::encode(out, picture(), Side, Side, LCT_RGBA, 8);
        return out;
    }();
    return file;
}

const std::vector<std::uint8_t>& jpegFile()
{
    static const std::vector<std::uint8_t> file = [] {
        const auto rgba = picture();
        jpeg_compress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&info, &out, &size);
        info.image_width = Side;
        info.image_height = Side;
        info.input_components = 4;
        info.in_color_space = JCS_EXT_RGBA;
        jpeg_set_defaults(&info);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < Side) {
            JSAMPROW row = const_cast<std::uint8_t*>(&rgba[info.next_scanline * Side * 4]);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        std::vector<std::uint8_t> bytes(out, out + size);
        jpeg_destroy_compress(&info);
        std::free(out);
        return bytes;
    }();
    return file;
}

const std::vector<std::uint8_t>& webpFile()
{
    static const std::vector<std::uint8_t> file = [] {
        const auto rgba = picture();
        std::uint8_t* out = nullptr;
        const auto size = WebPEncodeRGBA(rgba.data(), Side, Side, Side * 4, 80, &out);
        std::vector<std::uint8_t> bytes(out, out + size);
        WebPFree(out);
        return bytes;
    }();
    return file;
}

void BM_PNG_Image(benchmark::State& state)
{
    for (auto _ : state) {
        F2::renderer::Image image;
        benchmark::DoNotOptimize(image.loadPNG(pngFile().data(), pngFile().size()));
    }
}
BENCHMARK(BM_PNG_Image);

void BM_PNG_Lodepng(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<unsigned char> out;
        unsigned w = 0;
        unsigned h = 0;
        benchmark::DoNotOptimize(lodepng::decode(out, w, h, pngFile().data(), pngFile().size(), LCT_RGBA, 8));
    }
}
BENCHMARK(BM_PNG_Lodepng);

void BM_JPEG_Image(benchmark::State& state)
{
    for (auto _ : state) {
        F2::renderer::Image image;
        benchmark::DoNotOptimize(image.loadJPEG(jpegFile().data(), jpegFile().size()));
    }
}
BENCHMARK(BM_JPEG_Image);

void BM_JPEG_LibJpeg(benchmark::State& state)
{
    for (auto _ : state) {
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, jpegFile().data(), jpegFile().size());
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_RGBA;
        jpeg_start_decompress(&info);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(info.output_width) * info.output_height * 4);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = &pixels[static_cast<std::size_t>(info.output_scanline) * info.output_width * 4];
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_JPEG_LibJpeg);

void BM_WebP_Image(benchmark::State& state)
{
    for (auto _ : state) {
        F2::renderer::Image image;
        benchmark::DoNotOptimize(image.loadWebP(webpFile().data(), webpFile().size()));
    }
}
BENCHMARK(BM_WebP_Image);

void BM_WebP_LibWebP(benchmark::State& state)
{
    for (auto _ : state) {
        int w = 0;
        int h = 0;
        WebPGetInfo(webpFile().data(), webpFile().size(), &w, &h);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
        benchmark::DoNotOptimize(
            WebPDecodeRGBAInto(webpFile().data(), webpFile().size(), pixels.data(), pixels.size(), w * 4));
    }
}
BENCHMARK(BM_WebP_LibWebP);

} // namespace
