#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "f2/core/imageresizing/internal/Convolver.h"
#include "f2/core/imageresizing/internal/ImageResizing.h"

namespace F2::ImageResizing {
namespace {

using Bytes = std::vector<unsigned char>;
using Fixed = skia::ConvolutionFilter1D::Fixed;

skia::ConvolutionFilter1D listOf(std::vector<Fixed> weights)
{
    skia::ConvolutionFilter1D filter;
    filter.AddFilter(0, weights.data(), static_cast<int>(weights.size()));
    return filter;
}

std::vector<int> singleWeights(const skia::ConvolutionFilter1D& filter, int* specified = nullptr)
{
    int length = 0;
    int offset = 0;
    int given = 0;
    const Fixed* weights = filter.GetSingleFilter(&given, &offset, &length);
    if (specified)
        *specified = given;
    return weights ? std::vector<int>(weights, weights + length) : std::vector<int>{};
}

TEST(SingleChannelConvolveTest, OneWeightCopiesTheChannelBetweenLayouts)
{
    // Three interleaved channels in, the middle one copied to a one-channel output.
    const Bytes source = {1, 10, 2, 3, 20, 4, 5, 30, 6, 7, 40, 8};
    Bytes out(4, 0);
    skia::SingleChannelConvolveX1D(source.data(), 6, 1, 3, listOf({16384}), Size(2, 2), out.data(), 2, 0, 1, false);
    EXPECT_EQ(out, (Bytes{10, 20, 30, 40}));
    out.assign(4, 0);
    skia::SingleChannelConvolveY1D(source.data(), 6, 1, 3, listOf({16384}), Size(2, 2), out.data(), 2, 0, 1, false);
    EXPECT_EQ(out, (Bytes{10, 20, 30, 40}));
}

TEST(SingleChannelConvolveTest, BoxListRepeatsTheEdgePixels)
{
    const auto box = listOf({5461, 5462, 5461});
    const Bytes row = {30, 60, 90, 120};
    Bytes out(4, 0);
    skia::SingleChannelConvolveX1D(row.data(), 4, 0, 1, box, Size(4, 1), out.data(), 4, 0, 1, false);
    // First: (30 + 30 + 60) / 3 just below 40, last: (90 + 120 + 120) / 3; the shift rounds down.
    EXPECT_EQ(out, (Bytes{39, 60, 90, 110}));

    // Along columns the same numbers come out.
    Bytes column(4, 0);
    skia::SingleChannelConvolveY1D(row.data(), 1, 0, 1, box, Size(1, 4), column.data(), 1, 0, 1, false);
    EXPECT_EQ(column, out);
}

TEST(SingleChannelConvolveTest, ImagesShorterThanTheListAreLeftUntouched)
{
    const auto box = listOf({5461, 5462, 5461});
    const Bytes source = {1, 2, 3, 4};
    Bytes out(4, 0xEE);
    skia::SingleChannelConvolveX1D(source.data(), 2, 0, 1, box, Size(2, 2), out.data(), 2, 0, 1, false);
    skia::SingleChannelConvolveY1D(source.data(), 2, 0, 1, box, Size(2, 2), out.data(), 2, 0, 1, false);
    skia::SingleChannelConvolveX1D(source.data(), 2, 0, 1, skia::ConvolutionFilter1D(), Size(2, 2), out.data(), 2, 0,
                                   1, false);
    EXPECT_EQ(out, Bytes(4, 0xEE));
}

TEST(GaussianKernelTest, SizesFollowSigma)
{
    skia::ConvolutionFilter1D one;
    skia::SetUpGaussianConvolutionKernel(&one, 1.0f, false);
    int specified = 0;
    const auto weights = singleWeights(one, &specified);
    EXPECT_EQ(specified, 9);
    ASSERT_EQ(weights.size(), 9u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(weights[i], weights[8 - i]);
    EXPECT_GT(weights[4], weights[3]);

    skia::ConvolutionFilter1D narrow;
    skia::SetUpGaussianConvolutionKernel(&narrow, 0.1f, false);
    EXPECT_EQ(singleWeights(narrow, &specified), std::vector<int>{16384});
    EXPECT_EQ(specified, 1);
}

TEST(GaussianKernelTest, DerivativeIsAntisymmetricAndAbsoluteValuesShowFallingEdges)
{
    skia::ConvolutionFilter1D derivative;
    skia::SetUpGaussianConvolutionKernel(&derivative, 1.0f, true);
    const auto weights = singleWeights(derivative);
    ASSERT_EQ(weights.size() % 2, 1u);
    const std::size_t centre = weights.size() / 2;
    EXPECT_EQ(weights[centre], 0);
    for (std::size_t i = 0; i < centre; ++i) {
        EXPECT_EQ(weights[i], -weights[weights.size() - 1 - i]);
        EXPECT_LT(weights[i], 0);
    }

    Bytes falling(16, 200);
    for (std::size_t i = 8; i < 16; ++i)
        falling[i] = 0;
    Bytes plain(16, 0xEE);
    Bytes absolute(16, 0xEE);
    skia::SingleChannelConvolveX1D(falling.data(), 16, 0, 1, derivative, Size(16, 1), plain.data(), 16, 0, 1, false);
    skia::SingleChannelConvolveX1D(falling.data(), 16, 0, 1, derivative, Size(16, 1), absolute.data(), 16, 0, 1, true);
    EXPECT_EQ(plain[7], 0);
    EXPECT_EQ(plain[8], 0);
    EXPECT_GT(absolute[7], 20);
    EXPECT_GT(absolute[8], 20);
    EXPECT_EQ(absolute[0], 0);
    EXPECT_EQ(absolute[15], 0);
}

// Out-of-range sigmas neither allocate without bound nor read outside the image.
TEST(GaussianKernelTest, ExtremeSigmasStayBounded)
{
    for (float sigma : {-3.0f, 0.0f, 1e12f, std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(sigma);
        skia::ConvolutionFilter1D filter;
        skia::SetUpGaussianConvolutionKernel(&filter, sigma, false);
        ASSERT_EQ(filter.num_values(), 1);
        const Bytes source = {10, 20, 30};
        Bytes out(3, 0xEE);
        skia::SingleChannelConvolveX1D(source.data(), 3, 0, 1, filter, Size(3, 1), out.data(), 3, 0, 1, false);
        EXPECT_TRUE(out == source || out == Bytes(3, 0xEE));
    }

    // A kernel wider than half the image: every tap past the edges reads the edge pixel.
    skia::ConvolutionFilter1D wide;
    skia::SetUpGaussianConvolutionKernel(&wide, 3.0f, false);
    Bytes source(25, 80);
    Bytes out(25, 0);
    skia::SingleChannelConvolveX1D(source.data(), 25, 0, 1, wide, Size(25, 1), out.data(), 25, 0, 1, false);
    for (unsigned char v : out)
        EXPECT_NEAR(v, 80, 1);
}

// A list whose non-zero weights sit at one end puts the centre outside the trimmed weights;
// reads are clamped to the image instead of leaving it.
TEST(SingleChannelConvolveTest, LopsidedListReadsOnlyInsideTheImage)
{
    const Fixed weights[] = {0, 0, 0, 0, 16384};
    skia::ConvolutionFilter1D filter;
    filter.AddFilter(0, weights, 5);
    const Bytes source = {1, 2, 3, 4, 5};
    Bytes out(5, 0);
    skia::SingleChannelConvolveX1D(source.data(), 5, 0, 1, filter, Size(5, 1), out.data(), 5, 0, 1, false);
    EXPECT_EQ(out, (Bytes{3, 4, 5, 5, 5}));
}

} // namespace
} // namespace F2::ImageResizing
