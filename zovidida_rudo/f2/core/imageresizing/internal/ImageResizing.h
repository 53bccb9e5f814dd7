#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "f2/core/imageresizing/internal/Convolver.h"

// Resampling of 8-bit-per-channel pixel buffers with a separable filter in fixed point.
//
// Threads: nothing is shared between calls; resizes may run on any number of threads at once.
namespace F2::ImageResizing {

enum PixelFormat : int {
    RGB = 0,  // red, green, blue
    RGBA = 1, // red, green, blue, straight alpha
};

// Bytes per pixel by PixelFormat.
inline constexpr std::array<std::uint32_t, 2> PIXEL_SIZE{3, 4};

enum FilterType : int {
    Box = 0,
    Hamming = 1,
    Lanczos2 = 2,
    Lanczos3 = 3,
    Gaussian = 4,
};

struct Rect {
    Rect() {}
    Rect(std::int32_t x_, std::int32_t y_, std::int32_t width_, std::int32_t height_)
        : x(x_), y(y_), width(width_), height(height_)
    {
    }

    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
};

struct Size {
    Size() = default;
    Size(std::uint32_t width_, std::uint32_t height_) : width(width_), height(height_) {}

    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// A view of a caller-owned pixel buffer: rows top to bottom without gaps.
class Image {
public:
    Image(unsigned char* data, std::uint32_t width, std::uint32_t height, PixelFormat format)
        : data_(data), width_(width), height_(height), format_(format)
    {
    }

    unsigned char* data() const { return data_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    PixelFormat format() const { return format_; }

    // Computed in 64 bits so that large images cannot wrap around; 0 for an unknown format.
    std::uint64_t getBytesPerRow() const;
    std::uint64_t getBytes() const;

    // Fills destination with this image scaled to its size. Nothing is written when either
    // image is empty or has no data, when a side exceeds what the filters can address, or when
    // the formats are unknown or differ (an RGBA result would overrun an RGB buffer).
    void resize(const Image& destination, FilterType type) const;

private:
    unsigned char* data_;
    std::uint32_t width_;
    std::uint32_t height_;
    PixelFormat format_;
};

// The horizontal and vertical weight lists of one resize, built for a block of destination
// columns and rows.
class ResizeFilter {
public:
    static constexpr float PI_FLOAT = 3.1415927f;

    ResizeFilter(FilterType type, int srcWidth, int srcHeight, int dstWidth, int dstHeight, const Rect& dstSubset);

    const skia::ConvolutionFilter1D& x_filter() const { return xFilter_; }
    const skia::ConvolutionFilter1D& y_filter() const { return yFilter_; }

    // Half width of the filter window in destination pixels; the scale does not change it.
    float GetFilterSupport(float scale) const;

    // The weight of the filter at x (in destination pixels from the sample centre).
    float ComputeFilter(float x) const;

private:
    void ComputeFilters(int srcSize, int destSubsetLo, int destSubsetSize, float scale,
                        skia::ConvolutionFilter1D* output) const;

    FilterType method_;
    skia::ConvolutionFilter1D xFilter_;
    skia::ConvolutionFilter1D yFilter_;
};

} // namespace F2::ImageResizing
