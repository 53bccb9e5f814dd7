#include <algorithm>
#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "f2/core/imageresizing/internal/Convolver.h"
#include "f2/core/imageresizing/internal/ImageResizing.h"

namespace F2::ImageResizing {
namespace {

using Bytes = std::vector<unsigned char>;

constexpr FilterType kAllFilters[] = {Box, Hamming, Lanczos2, Lanczos3, Gaussian};

Bytes resized(const Bytes& source, std::uint32_t width, std::uint32_t height, PixelFormat format,
              std::uint32_t dstWidth, std::uint32_t dstHeight, FilterType type)
{
    Bytes out(static_cast<std::size_t>(dstWidth) * dstHeight * PIXEL_SIZE[format], 0xAB);
    Image(const_cast<unsigned char*>(source.data()), width, height, format)
        .resize(Image(out.data(), dstWidth, dstHeight, format), type);
    return out;
}

Bytes repeated(std::initializer_list<unsigned char> pixel, std::size_t count)
{
    Bytes out;
    for (std::size_t i = 0; i < count; ++i)
        out.insert(out.end(), pixel);
    return out;
}

// Every list of every filter sums to exactly 1.0 and addresses only source pixels, whatever the
// scale, including a one-pixel source and shrinking by thousands.
TEST(ResizeFilterTest, WeightsSumToOneAndStayInsideTheSource)
{
    const std::pair<int, int> sizes[] = {{1, 1},   {1, 7},  {7, 1},    {4, 2},   {4, 4},     {7, 3},
                                         {100, 3}, {3, 100}, {2048, 256}, {5, 1}, {3000, 1}, {13, 29}};
    for (FilterType type : kAllFilters) {
        for (auto [src, dst] : sizes) {
            SCOPED_TRACE(testing::Message() << "filter " << type << ", " << src << " -> " << dst);
            const ResizeFilter filter(type, src, src, dst, dst, Rect(0, 0, dst, dst));
            for (const skia::ConvolutionFilter1D* axis : {&filter.x_filter(), &filter.y_filter()}) {
                ASSERT_EQ(axis->num_values(), dst);
                for (int i = 0; i < dst; ++i) {
                    int offset = 0;
                    int length = 0;
                    const auto* weights = axis->FilterForValue(i, &offset, &length);
                    ASSERT_NE(weights, nullptr) << "position " << i;
                    EXPECT_EQ(std::accumulate(weights, weights + length, 0), 16384) << "position " << i;
                    EXPECT_GE(offset, 0);
                    EXPECT_LE(offset + length, src);
                }
            }
        }
    }
}

TEST(ResizeFilterTest, BoxHalvingAveragesPairsAndSameSizeIsOneWeight)
{
    const ResizeFilter halving(Box, 4, 1, 2, 1, Rect(0, 0, 2, 1));
    for (int i = 0; i < 2; ++i) {
        int offset = 0;
        int length = 0;
        const auto* weights = halving.x_filter().FilterForValue(i, &offset, &length);
        ASSERT_EQ(length, 2);
        EXPECT_EQ(offset, 2 * i);
        EXPECT_EQ(weights[0], 8192);
        EXPECT_EQ(weights[1], 8192);
    }
    const ResizeFilter same(Box, 5, 5, 5, 5, Rect(0, 0, 5, 5));
    for (int i = 0; i < 5; ++i) {
        int offset = 0;
        int length = 0;
        const auto* weights = same.x_filter().FilterForValue(i, &offset, &length);
        ASSERT_EQ(length, 1);
        EXPECT_EQ(offset, i);
        EXPECT_EQ(weights[0], 16384);
    }
}

TEST(ResizeFilterTest, AddFilterTrimsZeroEnds)
{
    skia::ConvolutionFilter1D filter;
    const skia::ConvolutionFilter1D::Fixed values[] = {0, 0, 100, 0, 200, 0};
    filter.AddFilter(10, values, 6);
    const skia::ConvolutionFilter1D::Fixed zeros[] = {0, 0, 0};
    filter.AddFilter(3, zeros, 3);

    int offset = 0;
    int length = 0;
    const auto* weights = filter.FilterForValue(0, &offset, &length);
    ASSERT_EQ(length, 3);
    EXPECT_EQ(offset, 12);
    EXPECT_EQ(std::vector<int>(weights, weights + 3), (std::vector<int>{100, 0, 200}));
    EXPECT_EQ(filter.FilterForValue(1, &offset, &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(filter.max_filter(), 3);

    int specified = 0;
    ASSERT_NE(filter.GetSingleFilter(&specified, &offset, &length), nullptr);
    EXPECT_EQ(specified, 6);
    EXPECT_EQ(offset, 12);
    EXPECT_EQ(length, 3);
}

TEST(ImageResizeTest, FourByFourToTwoByTwoWithBoxGivesExactBytes)
{
    const Bytes r = {0, 10, 20, 30, 40, 50, 60, 71, 255, 255, 0, 1, 253, 0, 3, 5};
    Bytes source;
    for (unsigned char v : r)
        source.insert(source.end(), {v, static_cast<unsigned char>(255 - v), 7});
    // Each pass floors the pair average, so the second row pair gives 190 where the plain
    // average of the four would be 190.75.
    EXPECT_EQ(resized(source, 4, 4, RGB, 2, 2, Box), (Bytes{25, 230, 7, 45, 209, 7, 190, 64, 7, 2, 252, 7}));

    Bytes rgba;
    for (unsigned char v : r)
        rgba.insert(rgba.end(), {v, static_cast<unsigned char>(255 - v), 7, 255});
    EXPECT_EQ(resized(rgba, 4, 4, RGBA, 2, 2, Box),
              (Bytes{25, 230, 7, 255, 45, 209, 7, 255, 190, 64, 7, 255, 2, 252, 7, 255}));
}

TEST(ImageResizeTest, SameSizeBoxIsIdentityAndEnlargingOnePixelRepeatsIt)
{
    Bytes rgb(5 * 3 * 3);
    std::iota(rgb.begin(), rgb.end(), static_cast<unsigned char>(3));
    EXPECT_EQ(resized(rgb, 5, 3, RGB, 5, 3, Box), rgb);
    Bytes rgba(5 * 3 * 4);
    std::iota(rgba.begin(), rgba.end(), static_cast<unsigned char>(3));
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    EXPECT_EQ(resized(rgba, 5, 3, RGBA, 5, 3, Box), rgba);

    for (FilterType type : kAllFilters) {
        SCOPED_TRACE(type);
        EXPECT_EQ(resized({9, 120, 250}, 1, 1, RGB, 4, 4, type), repeated({9, 120, 250}, 16));
        EXPECT_EQ(resized({9, 120, 250, 255}, 1, 1, RGBA, 4, 4, type), repeated({9, 120, 250, 255}, 16));
    }
}

TEST(ImageResizeTest, OnePixelWideOrHighSourcesStayInBounds)
{
    // Exact-size buffers: a read past either image would show under the sanitizers.
    const Bytes column = repeated({1, 2, 3}, 9);
    const Bytes row = repeated({4, 5, 6, 255}, 9);
    for (FilterType type : kAllFilters) {
        SCOPED_TRACE(type);
        EXPECT_EQ(resized(column, 1, 9, RGB, 6, 2, type), repeated({1, 2, 3}, 12));
        EXPECT_EQ(resized(row, 9, 1, RGBA, 3, 7, type), repeated({4, 5, 6, 255}, 21));
        EXPECT_EQ(resized(column, 1, 9, RGB, 1, 1, type), repeated({1, 2, 3}, 1));
    }
}

// Lanczos3's negative lobes overshoot around a hard edge; the results are clamped to 0 and
// 255, never wrapped.
TEST(ImageResizeTest, LanczosOvershootIsClampedNotWrapped)
{
    const int width = 8;
    const int dstWidth = 29;
    Bytes source;
    for (int x = 0; x < width; ++x) {
        const unsigned char v = (x % 4) < 2 ? 0 : 255;
        source.insert(source.end(), {v, v, v});
    }
    const Bytes out = resized(source, width, 1, RGB, dstWidth, 1, Lanczos3);

    // With one row the vertical pass is the identity, so the horizontal sums are the result.
    const ResizeFilter filter(Lanczos3, width, 1, dstWidth, 1, Rect(0, 0, dstWidth, 1));
    bool sawBelow = false;
    bool sawAbove = false;
    for (int i = 0; i < dstWidth; ++i) {
        int offset = 0;
        int length = 0;
        const auto* weights = filter.x_filter().FilterForValue(i, &offset, &length);
        int sum = 0;
        for (int t = 0; t < length; ++t)
            sum += weights[t] * source[static_cast<std::size_t>(offset + t) * 3];
        const int unclamped = sum >> 14;
        sawBelow |= unclamped < 0;
        sawAbove |= unclamped > 255;
        EXPECT_EQ(out[static_cast<std::size_t>(i) * 3], std::clamp(unclamped, 0, 255)) << "pixel " << i;
    }
    EXPECT_TRUE(sawBelow);
    EXPECT_TRUE(sawAbove);
}

TEST(ImageResizeTest, StraightAlphaCases)
{
    for (FilterType type : kAllFilters) {
        SCOPED_TRACE(type);
        EXPECT_EQ(resized(repeated({0, 0, 0, 0}, 36), 6, 6, RGBA, 4, 3, type), repeated({255, 255, 255, 0}, 12));
        EXPECT_EQ(resized(repeated({255, 0, 0, 255}, 36), 6, 6, RGBA, 4, 3, type), repeated({255, 0, 0, 255}, 12));
        EXPECT_EQ(resized(repeated({255, 0, 0, 255}, 36), 6, 6, RGBA, 13, 9, type), repeated({255, 0, 0, 255}, 117));
    }
    // Opaque red next to transparent black: red at half opacity, not a darkened red.
    EXPECT_EQ(resized({255, 0, 0, 255, 0, 0, 0, 0}, 2, 1, RGBA, 1, 1, Box), (Bytes{255, 0, 0, 127}));
    // Transparent pixels' colours carry no weight.
    EXPECT_EQ(resized({40, 80, 120, 255, 255, 255, 255, 0}, 2, 1, RGBA, 1, 1, Box), (Bytes{40, 80, 120, 127}));
}

TEST(ImageResizeTest, BGRAKeepsOrRaisesAlpha)
{
    const ResizeFilter filter(Box, 2, 1, 1, 1, Rect(0, 0, 1, 1));
    const Bytes source = {200, 100, 50, 10, 100, 50, 0, 30};
    Bytes out(4);
    skia::BGRAConvolve2D(source.data(), 8, true, filter.x_filter(), filter.y_filter(), 4, out.data());
    // Alpha 20 is raised to the largest colour.
    EXPECT_EQ(out, (Bytes{150, 75, 25, 150}));
    skia::BGRAConvolve2D(source.data(), 8, false, filter.x_filter(), filter.y_filter(), 4, out.data());
    EXPECT_EQ(out, (Bytes{150, 75, 25, 255}));
}

TEST(ImageResizeTest, MismatchedOrEmptyImagesLeaveTheDestinationUntouched)
{
    Bytes rgba = repeated({1, 2, 3, 4}, 4);
    Bytes rgb(2 * 2 * 3, 0xAB);
    Image(rgba.data(), 2, 2, RGBA).resize(Image(rgb.data(), 2, 2, RGB), Box);
    EXPECT_EQ(rgb, Bytes(12, 0xAB));

    Image(rgba.data(), 0, 2, RGBA).resize(Image(rgb.data(), 1, 1, RGBA), Box);
    Image(rgba.data(), 2, 2, static_cast<PixelFormat>(7)).resize(Image(rgb.data(), 1, 1, static_cast<PixelFormat>(7)),
                                                                  Box);
    EXPECT_EQ(rgb, Bytes(12, 0xAB));
}

TEST(ImageResizeTest, SizesAreComputedIn64Bits)
{
    const Image huge(nullptr, 70000, 70000, RGBA);
    EXPECT_EQ(huge.getBytesPerRow(), 280000u);
    EXPECT_EQ(huge.getBytes(), 19'600'000'000ull);
}

TEST(ImageResizeTest, ConcurrentResizesMatchASingleOne)
{
    Bytes source(97 * 61 * 4);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<unsigned char>((i * 37) ^ (i >> 5));
    const Bytes expected = resized(source, 97, 61, RGBA, 40, 23, Lanczos3);

    std::vector<Bytes> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i)
                result = resized(source, 97, 61, RGBA, 40, 23, Lanczos3);
        });
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_EQ(result, expected);
}

} // namespace
} // namespace F2::ImageResizing
