#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "f2/core/imageresizing/internal/Convolver.h"
#include "f2/core/imageresizing/internal/ImageResizing.h"

namespace F2::ImageResizing {
namespace {

// The filters written out from their formulas, in double, apart from the code under test.
double sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    const double xpi = x * M_PI;
    return std::sin(xpi) / xpi;
}

struct Reference {
    FilterType type;
    double support; // half width in destination pixels
    double (*kernel)(double);
};

const Reference kReferences[] = {
    {Hamming, 1.0, [](double x) { return std::abs(x) < 1.0 ? sinc(x) * (0.54 + 0.46 * std::cos(M_PI * x)) : 0.0; }},
    {Lanczos2, 2.0, [](double x) { return std::abs(x) < 2.0 ? sinc(x) * sinc(x / 2.0) : 0.0; }},
    {Lanczos3, 3.0, [](double x) { return std::abs(x) < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0; }},
    // The normal density of sigma 0.2, cut at 3.
    {Gaussian, 3.0, [](double x) { return std::abs(x) <= 3.0 ? std::exp(-x * x / (2 * 0.2 * 0.2)) : 0.0; }},
};

// Every weight of every list matches the formula, truncated to 14 fractional bits, within one unit;
// the middle tap of the window also takes what truncation left over, so the list sums to one.
TEST(ResizeReferenceTest, WeightsFollowTheFilterFormulasAtSeveralScales)
{
    constexpr int kOne = skia::ConvolutionFilter1D::kFixedOne;
    const std::pair<int, int> scales[] = {{10, 20}, {10, 7}, {12, 4}, {9, 9}};
    for (const Reference& reference : kReferences) {
        for (auto [src, dst] : scales) {
            SCOPED_TRACE(testing::Message() << "filter " << reference.type << ", " << src << " -> " << dst);
            const ResizeFilter filter(reference.type, src, 1, dst, 1, Rect(0, 0, dst, 1));
            const skia::ConvolutionFilter1D& axis = filter.x_filter();
            ASSERT_EQ(axis.num_values(), dst);
            const double scale = static_cast<double>(dst) / src;
            const double stretch = std::min(1.0, scale);
            const double reach = reference.support / stretch;
            for (int i = 0; i < dst; ++i) {
                const double center = (i + 0.5) / scale;
                std::vector<double> expected(static_cast<std::size_t>(src));
                double sum = 0.0;
                for (int k = 0; k < src; ++k) {
                    expected[static_cast<std::size_t>(k)] = reference.kernel((k + 0.5 - center) * stretch);
                    sum += expected[static_cast<std::size_t>(k)];
                }
                const int begin = static_cast<int>(std::max(0.0, std::floor(center - reach)));
                const int end = static_cast<int>(std::min(src - 1.0, std::ceil(center + reach)));
                const int middle = begin + (end - begin + 1) / 2;

                int offset = 0;
                int length = 0;
                const auto* weights = axis.FilterForValue(i, &offset, &length);
                std::map<int, int> actual;
                for (int t = 0; t < length; ++t)
                    actual[offset + t] = weights[t];
                int truncatedSum = 0;
                for (int k = 0; k < src; ++k)
                    truncatedSum += static_cast<int>(expected[static_cast<std::size_t>(k)] / sum * kOne);
                for (int k = 0; k < src; ++k) {
                    const int want = static_cast<int>(expected[static_cast<std::size_t>(k)] / sum * kOne) +
                                     (k == middle ? kOne - truncatedSum : 0);
                    const int got = actual.count(k) ? actual[k] : 0;
                    EXPECT_LE(std::abs(got - want), k == middle ? 4 : 1)
                        << "position " << i << ", source " << k << ": " << got << " for " << want;
                }
            }
        }
    }
}

// The exact bytes of one straight-alpha resize: the Lanczos3 weights, the premultiplication's
// rounding and the division back to straight colour all show in them.
TEST(ResizeReferenceTest, RgbaLanczos3ResizeGivesThesePinnedBytes)
{
    constexpr std::uint32_t kWidth = 6;
    constexpr std::uint32_t kHeight = 4;
    // Every other pixel's colour times alpha lands on a rounding half (191 * 2, 128 * 254, 1 * 127,
    // 127 * 1 all leave 127 over 255), so the premultiplication's rounding shows in the result.
    const unsigned char halves[][2] = {{191, 2}, {128, 254}, {1, 127}, {127, 1}};
    std::vector<unsigned char> source;
    for (std::uint32_t i = 0; i < kWidth * kHeight; ++i) {
        if (i % 2 == 0) {
            const auto* half = halves[(i / 2) % 4];
            source.insert(source.end(), {half[0], half[0], half[0], half[1]});
        } else {
            source.push_back(static_cast<unsigned char>((i * 37 + 1) % 256));
            source.push_back(static_cast<unsigned char>((i * 91 + 3) % 256));
            source.push_back(static_cast<unsigned char>((255 - i * 11) % 256));
            source.push_back(static_cast<unsigned char>(40 + i * 9));
        }
    }
    constexpr std::uint32_t kDstWidth = 4;
    constexpr std::uint32_t kDstHeight = 3;
    std::vector<unsigned char> out(kDstWidth * kDstHeight * 4, 0xAB);
    Image(source.data(), kWidth, kHeight, RGBA).resize(Image(out.data(), kDstWidth, kDstHeight, RGBA), Lanczos3);

    const std::vector<unsigned char> expected = {
        0,   79,  255, 16,  108, 124, 155, 139, 84,  47,  111, 130, 111, 153, 113, 128,
        67,  72,  70,  91,  155, 155, 174, 41,  77,  87,  127, 122, 139, 121, 112, 159,
        149, 139, 92,  227, 104, 109, 27,  158, 0,   104, 23,  107, 97,  9,   0,   131,
    };
    EXPECT_EQ(out, expected);
}

} // namespace
} // namespace F2::ImageResizing
