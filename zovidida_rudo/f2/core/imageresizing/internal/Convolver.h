#pragma once

#include <cstdint>
#include <vector>

namespace F2::ImageResizing {
struct Size;
}

// Separable fixed-point convolution: one weight list per destination position along an axis,
// applied row by row through a ring of horizontally filtered rows.
//
// Threads: pure functions over caller-owned buffers; any number may run at once.
namespace skia {

class ConvolutionFilter1D {
public:
    using Fixed = std::int16_t;

    // 1.0 in the fixed-point weights.
    static constexpr int kShiftBits = 14;
    static constexpr int kFixedOne = 1 << kShiftBits;

    // Multiplied by 16384 and truncated toward zero to 16 bits.
    static Fixed FloatToFixed(float value);

    ConvolutionFilter1D() = default;

    // The largest trimmed weight count of all positions; 0 when there are none.
    int max_filter() const { return maxFilter_; }
    int num_values() const { return static_cast<int>(filters_.size()); }

    // Appends the list for the next position. Zero weights at either end are dropped; offset
    // is the source index the first given weight applies to.
    void AddFilter(int filterOffset, const float* filterValues, int filterLength);
    void AddFilter(int filterOffset, const Fixed* filterValues, int filterLength);

    // The trimmed weights of one position, their first source index and count; null when the
    // position has no weights.
    const Fixed* FilterForValue(int valueOffset, int* filterOffset, int* filterLength) const;

    // The first position: its length as passed to AddFilter, its trimmed offset and count.
    const Fixed* GetSingleFilter(int* specifiedFilterLength, int* filterOffset, int* filterLength) const;

private:
    struct FilterInstance {
        std::int32_t dataLocation;
        std::int32_t offset;
        std::int32_t trimmedLength;
        std::int32_t length;
    };

    std::vector<FilterInstance> filters_;
    std::vector<Fixed> filterValues_;
    std::int32_t maxFilter_ = 0;
};

// Four bytes per pixel in source and output. With sourceHasAlpha the fourth channel is
// filtered and raised to at least the largest colour; without, it is written as 255.
void BGRAConvolve2D(const unsigned char* sourceData, int sourceByteRowStride, bool sourceHasAlpha,
                    const ConvolutionFilter1D& filterX, const ConvolutionFilter1D& filterY,
                    int outputByteRowStride, unsigned char* output);

// Four bytes per pixel, straight alpha: colours are weighted by their alpha while filtering
// and divided by the filtered alpha afterwards, so transparent pixels do not darken.
void RGBAConvolve2D(const unsigned char* sourceData, int sourceByteRowStride, const ConvolutionFilter1D& filterX,
                    const ConvolutionFilter1D& filterY, int outputByteRowStride, unsigned char* output);

// Three bytes per pixel in source and output.
void RGBConvolve2D(const unsigned char* sourceData, int sourceByteRowStride, const ConvolutionFilter1D& filterX,
                   const ConvolutionFilter1D& filterY, int outputByteRowStride, unsigned char* output);

// Same-size filtering of one 8-bit channel with the first weight list of filter, along rows (X)
// or columns (Y). The image is extended by repeating its edge pixels. A channel byte lies at
// row * stride + column * channelCount + channelIndex, separately for input and output.
void SingleChannelConvolveX1D(const unsigned char* sourceData, int sourceByteRowStride, int inputChannelIndex,
                              int inputChannelCount, const ConvolutionFilter1D& filter,
                              const F2::ImageResizing::Size& imageSize, unsigned char* output,
                              int outputByteRowStride, int outputChannelIndex, int outputChannelCount,
                              bool absoluteValues);
void SingleChannelConvolveY1D(const unsigned char* sourceData, int sourceByteRowStride, int inputChannelIndex,
                              int inputChannelCount, const ConvolutionFilter1D& filter,
                              const F2::ImageResizing::Size& imageSize, unsigned char* output,
                              int outputByteRowStride, int outputChannelIndex, int outputChannelCount,
                              bool absoluteValues);

// Appends a sampled Gaussian of the given sigma (or its first derivative) reaching
// 4 * sigma on each side.
void SetUpGaussianConvolutionKernel(ConvolutionFilter1D* filter, float sigma, bool derivative);

} // namespace skia
