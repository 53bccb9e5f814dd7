#include "f2/core/imageresizing/internal/ImageResizing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace F2::ImageResizing {

namespace {

constexpr float kEpsilon = std::numeric_limits<float>::epsilon();

// sin(πx)/(πx) · sin(πx/a)/(πx/a) inside the window of half width a.
float lanczos(float x, float a)
{
    if (x <= -a || x >= a)
        return 0.0f;
    if (x > -kEpsilon && x < kEpsilon)
        return 1.0f;
    const float xpi = x * ResizeFilter::PI_FLOAT;
    return (std::sin(xpi) / xpi) * (std::sin(xpi / a) / (xpi / a));
}

float hamming(float x)
{
    if (x <= -1.0f || x >= 1.0f)
        return 0.0f;
    if (x > -kEpsilon && x < kEpsilon)
        return 1.0f;
    const float xpi = x * ResizeFilter::PI_FLOAT;
    return (std::sin(xpi) / xpi) * (0.54f + 0.46f * std::cos(xpi));
}

// The normal density with sigma 0.2; its sign cancels in the normalisation.
float gaussian(float x)
{
    if (x < -3.0f || x > 3.0f)
        return 0.0f;
    return -1.9947114f * std::exp(x * x / -0.08000000566f);
}

bool fitsFilterIndex(std::uint64_t value)
{
    return value > 0 && value <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
}

} // namespace

std::uint64_t Image::getBytesPerRow() const
{
    if (format_ != RGB && format_ != RGBA)
        return 0;
    return static_cast<std::uint64_t>(PIXEL_SIZE[format_]) * width_;
}

std::uint64_t Image::getBytes() const
{
    return getBytesPerRow() * height_;
}

void Image::resize(const Image& destination, FilterType type) const
{
    if (!data_ || !destination.data_ || format_ != destination.format_)
        return;
    const std::uint64_t srcStride = getBytesPerRow();
    const std::uint64_t dstStride = destination.getBytesPerRow();
    // Strides, offsets and positions are int in the filters: anything beyond stays untouched.
    if (!fitsFilterIndex(srcStride) || !fitsFilterIndex(dstStride) || !fitsFilterIndex(height_)
        || !fitsFilterIndex(destination.height_))
        return;

    const int srcWidth = static_cast<int>(width_);
    const int srcHeight = static_cast<int>(height_);
    const int dstWidth = static_cast<int>(destination.width_);
    const int dstHeight = static_cast<int>(destination.height_);
    const ResizeFilter filter(type, srcWidth, srcHeight, dstWidth, dstHeight, Rect(0, 0, dstWidth, dstHeight));

    if (format_ == RGB) {
        skia::RGBConvolve2D(data_, static_cast<int>(srcStride), filter.x_filter(), filter.y_filter(),
                            static_cast<int>(dstStride), destination.data_);
    } else {
        skia::RGBAConvolve2D(data_, static_cast<int>(srcStride), filter.x_filter(), filter.y_filter(),
                             static_cast<int>(dstStride), destination.data_);
    }
}

ResizeFilter::ResizeFilter(FilterType type, int srcWidth, int srcHeight, int dstWidth, int dstHeight,
                           const Rect& dstSubset)
    : method_(type)
{
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0)
        return;
    const float scaleX = static_cast<float>(dstWidth) / static_cast<float>(srcWidth);
    const float scaleY = static_cast<float>(dstHeight) / static_cast<float>(srcHeight);
    ComputeFilters(srcWidth, dstSubset.x, dstSubset.width, scaleX, &xFilter_);
    ComputeFilters(srcHeight, dstSubset.y, dstSubset.height, scaleY, &yFilter_);
}

float ResizeFilter::GetFilterSupport(float) const
{
    switch (method_) {
    case Box:
        return 0.5f;
    case Hamming:
        return 1.0f;
    case Lanczos2:
        return 2.0f;
    case Lanczos3:
    case Gaussian:
        return 3.0f;
    }
    return 1.0f;
}

float ResizeFilter::ComputeFilter(float x) const
{
    switch (method_) {
    case Box:
        return (x >= -0.5f && x < 0.5f) ? 1.0f : 0.0f;
    case Hamming:
        return hamming(x);
    case Lanczos2:
        return lanczos(x, 2.0f);
    case Lanczos3:
        return lanczos(x, 3.0f);
    case Gaussian:
        return gaussian(x);
    }
    return 0.0f;
}

void ResizeFilter::ComputeFilters(int srcSize, int destSubsetLo, int destSubsetSize, float scale,
                                  skia::ConvolutionFilter1D* output) const
{
    if (destSubsetSize <= 0)
        return;

    // When shrinking, the filter is stretched over more source pixels; when enlarging it keeps
    // its width in source pixels.
    const float clampedScale = std::min(1.0f, scale);
    const float srcSupport = GetFilterSupport(clampedScale) / clampedScale;
    const float invScale = 1.0f / scale;
    const float lastSource = static_cast<float>(srcSize - 1);

    // Reused from one position to the next, so the loop allocates only while the lists grow.
    std::vector<float> weights;
    std::vector<skia::ConvolutionFilter1D::Fixed> fixedWeights;
    weights.reserve(64);
    fixedWeights.reserve(64);

    const std::int64_t destSubsetHi = static_cast<std::int64_t>(destSubsetLo) + destSubsetSize;
    for (std::int64_t destI = destSubsetLo; destI < destSubsetHi; ++destI) {
        const float center = (static_cast<float>(destI) + 0.5f) * invScale;
        // Clamped in float first: a huge support must not overflow the conversion.
        const float beginF = std::clamp(std::floor(center - srcSupport), 0.0f, lastSource + 1.0f);
        const float endF = std::clamp(std::ceil(center + srcSupport), -1.0f, lastSource);
        const int begin = static_cast<int>(beginF);
        const int end = static_cast<int>(endF);

        weights.clear();
        float sum = 0.0f;
        for (int k = begin; k <= end; ++k) {
            const float w = ComputeFilter(((static_cast<float>(k) + 0.5f) - center) * clampedScale);
            weights.push_back(w);
            sum += w;
        }

        fixedWeights.clear();
        const int count = static_cast<int>(weights.size());
        if (count == 0) {
            output->AddFilter(begin, fixedWeights.data(), 0);
            continue;
        }
        int fixedSum = 0;
        const bool usable = sum != 0.0f && std::isfinite(sum);
        for (float w : weights) {
            const auto fixed = usable ? skia::ConvolutionFilter1D::FloatToFixed(w / sum)
                                      : skia::ConvolutionFilter1D::Fixed{0};
            fixedWeights.push_back(fixed);
            fixedSum += fixed;
        }
        // Rounding leaves the list a little off 1.0; the middle weight takes the rest, so a
        // flat area stays exactly flat.
        const int leftover = skia::ConvolutionFilter1D::kFixedOne - fixedSum;
        fixedWeights[count / 2] = static_cast<skia::ConvolutionFilter1D::Fixed>(fixedWeights[count / 2] + leftover);
        output->AddFilter(begin, fixedWeights.data(), count);
    }
}

} // namespace F2::ImageResizing
