#include "f2/core/imageresizing/internal/Convolver.h"

#include "f2/core/imageresizing/internal/ImageResizing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace skia {

namespace {

using Fixed = ConvolutionFilter1D::Fixed;

inline unsigned char ClampTo8(int value)
{
    if (static_cast<unsigned>(value) <= 255u)
        return static_cast<unsigned char>(value);
    return value < 0 ? 0 : 255;
}

// Rows of horizontally filtered pixels, handed out in turn and reused once the vertical
// filter has moved past them, so only as many rows as the tallest vertical filter are held.
class CircularRowBuffer {
public:
    CircularRowBuffer(int destRowPixelWidth, int maxYFilterSize, int firstInputRow)
        : rowByteWidth_(static_cast<std::size_t>(destRowPixelWidth) * 4),
          numRows_(maxYFilterSize),
          nextRow_(0),
          nextRowCoordinate_(firstInputRow),
          buffer_(rowByteWidth_ * static_cast<std::size_t>(maxYFilterSize)),
          rowAddresses_(static_cast<std::size_t>(maxYFilterSize))
    {
    }

    // The row that will hold the next source row.
    unsigned char* AdvanceRow()
    {
        unsigned char* row = &buffer_[static_cast<std::size_t>(nextRow_) * rowByteWidth_];
        ++nextRowCoordinate_;
        if (++nextRow_ == numRows_)
            nextRow_ = 0;
        return row;
    }

    // Every row in source order, oldest first; *firstRowIndex is the oldest one's source row.
    unsigned char* const* GetRowAddresses(int* firstRowIndex)
    {
        *firstRowIndex = nextRowCoordinate_ - numRows_;
        int row = nextRow_;
        for (int i = 0; i < numRows_; ++i) {
            rowAddresses_[static_cast<std::size_t>(i)] = &buffer_[static_cast<std::size_t>(row) * rowByteWidth_];
            if (++row == numRows_)
                row = 0;
        }
        return rowAddresses_.data();
    }

private:
    std::size_t rowByteWidth_;
    int numRows_;
    int nextRow_;
    int nextRowCoordinate_;
    std::vector<unsigned char> buffer_;
    std::vector<unsigned char*> rowAddresses_;
};

enum class Mode {
    BGRAWithAlpha,
    BGRAOpaque,
    RGBAStraight, // straight alpha in and out, premultiplied while filtering
    RGB,
};

template <Mode mode>
constexpr int kSourceBytes = mode == Mode::RGB ? 3 : 4;

template <Mode mode>
void ConvolveHorizontally(const unsigned char* sourceRow, const ConvolutionFilter1D& filter, unsigned char* outRow)
{
    constexpr int bytes = kSourceBytes<mode>;
    const int numValues = filter.num_values();
    for (int outX = 0; outX < numValues; ++outX) {
        int offset = 0;
        int length = 0;
        const Fixed* weights = filter.FilterForValue(outX, &offset, &length);
        const unsigned char* pixel = sourceRow + static_cast<std::ptrdiff_t>(offset) * bytes;

        int acc0 = 0, acc1 = 0, acc2 = 0, acc3 = 0;
        for (int t = 0; t < length; ++t, pixel += bytes) {
            const int w = weights[t];
            if constexpr (mode == Mode::RGBAStraight) {
                const int alpha = pixel[3];
                acc0 += w * ((pixel[0] * alpha + 128) / 255);
                acc1 += w * ((pixel[1] * alpha + 128) / 255);
                acc2 += w * ((pixel[2] * alpha + 128) / 255);
                acc3 += w * alpha;
            } else {
                acc0 += w * pixel[0];
                acc1 += w * pixel[1];
                acc2 += w * pixel[2];
                if constexpr (mode == Mode::BGRAWithAlpha)
                    acc3 += w * pixel[3];
            }
        }

        unsigned char* out = outRow + static_cast<std::ptrdiff_t>(outX) * bytes;
        out[0] = ClampTo8(acc0 >> ConvolutionFilter1D::kShiftBits);
        out[1] = ClampTo8(acc1 >> ConvolutionFilter1D::kShiftBits);
        out[2] = ClampTo8(acc2 >> ConvolutionFilter1D::kShiftBits);
        if constexpr (bytes == 4)
            out[3] = ClampTo8(acc3 >> ConvolutionFilter1D::kShiftBits);
    }
}

template <Mode mode>
void ConvolveVertically(const Fixed* weights, int length, unsigned char* const* rows, int pixelWidth,
                        unsigned char* outRow)
{
    constexpr int bytes = kSourceBytes<mode>;
    for (int x = 0; x < pixelWidth; ++x) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(x) * bytes;
        int acc0 = 0, acc1 = 0, acc2 = 0, acc3 = 0;
        for (int t = 0; t < length; ++t) {
            const int w = weights[t];
            const unsigned char* pixel = rows[t] + at;
            acc0 += w * pixel[0];
            acc1 += w * pixel[1];
            acc2 += w * pixel[2];
            if constexpr (mode == Mode::BGRAWithAlpha || mode == Mode::RGBAStraight)
                acc3 += w * pixel[3];
        }

        int c0 = ClampTo8(acc0 >> ConvolutionFilter1D::kShiftBits);
        int c1 = ClampTo8(acc1 >> ConvolutionFilter1D::kShiftBits);
        int c2 = ClampTo8(acc2 >> ConvolutionFilter1D::kShiftBits);
        unsigned char* out = outRow + at;

        if constexpr (mode == Mode::RGB) {
            out[0] = static_cast<unsigned char>(c0);
            out[1] = static_cast<unsigned char>(c1);
            out[2] = static_cast<unsigned char>(c2);
        } else if constexpr (mode == Mode::BGRAOpaque) {
            out[0] = static_cast<unsigned char>(c0);
            out[1] = static_cast<unsigned char>(c1);
            out[2] = static_cast<unsigned char>(c2);
            out[3] = 255;
        } else {
            // Negative lobes can leave a colour above its alpha, which premultiplied data
            // cannot express; alpha is raised to match.
            int alpha = ClampTo8(acc3 >> ConvolutionFilter1D::kShiftBits);
            alpha = std::max({alpha, c0, c1, c2});
            if constexpr (mode == Mode::RGBAStraight) {
                if (alpha > 0) {
                    c0 = std::min(255, c0 * 255 / alpha);
                    c1 = std::min(255, c1 * 255 / alpha);
                    c2 = std::min(255, c2 * 255 / alpha);
                } else {
                    c0 = c1 = c2 = 255;
                }
            }
            out[0] = static_cast<unsigned char>(c0);
            out[1] = static_cast<unsigned char>(c1);
            out[2] = static_cast<unsigned char>(c2);
            out[3] = static_cast<unsigned char>(alpha);
        }
    }
}

template <Mode mode>
void Convolve2D(const unsigned char* sourceData, int sourceByteRowStride, const ConvolutionFilter1D& filterX,
                const ConvolutionFilter1D& filterY, int outputByteRowStride, unsigned char* output)
{
    const int numOutputRows = filterY.num_values();
    const int numOutputColumns = filterX.num_values();
    if (numOutputRows <= 0 || numOutputColumns <= 0)
        return;

    // The ring starts at the first source row any output row reads and holds as many rows as
    // the tallest vertical filter. Should a list start before the rows a previous one has
    // already pulled in (possible with hand-made lists), the ring grows so that every row an
    // output row reads is still held.
    int firstRow = std::numeric_limits<int>::max();
    for (int r = 0; r < numOutputRows; ++r) {
        int offset = 0;
        int length = 0;
        if (filterY.FilterForValue(r, &offset, &length))
            firstRow = std::min(firstRow, offset);
    }
    if (firstRow == std::numeric_limits<int>::max())
        firstRow = 0;
    int ringRows = std::max(1, filterY.max_filter());
    std::int64_t rowsPulled = firstRow;
    for (int r = 0; r < numOutputRows; ++r) {
        int offset = 0;
        int length = 0;
        if (!filterY.FilterForValue(r, &offset, &length))
            continue;
        rowsPulled = std::max<std::int64_t>(rowsPulled, static_cast<std::int64_t>(offset) + length);
        ringRows = static_cast<int>(std::max<std::int64_t>(ringRows, rowsPulled - offset));
    }

    const int ringWidth = (numOutputColumns + 15) & ~15;
    CircularRowBuffer ring(ringWidth, ringRows, firstRow);

    int nextSourceRow = firstRow;
    for (int outY = 0; outY < numOutputRows; ++outY) {
        int offset = 0;
        int length = 0;
        const Fixed* weights = filterY.FilterForValue(outY, &offset, &length);
        unsigned char* outRow = output + static_cast<std::ptrdiff_t>(outY) * outputByteRowStride;
        if (!weights) {
            ConvolveVertically<mode>(nullptr, 0, nullptr, numOutputColumns, outRow);
            continue;
        }
        while (nextSourceRow < offset + length) {
            ConvolveHorizontally<mode>(sourceData + static_cast<std::ptrdiff_t>(nextSourceRow) * sourceByteRowStride,
                                       filterX, ring.AdvanceRow());
            ++nextSourceRow;
        }
        int firstRowInRing = 0;
        unsigned char* const* rows = ring.GetRowAddresses(&firstRowInRing);
        ConvolveVertically<mode>(weights, length, rows + (offset - firstRowInRing), numOutputColumns, outRow);
    }
}

template <bool rows>
void SingleChannelConvolve1D(const unsigned char* sourceData, int sourceByteRowStride, int inputChannelIndex,
                             int inputChannelCount, const ConvolutionFilter1D& filter,
                             const F2::ImageResizing::Size& imageSize, unsigned char* output,
                             int outputByteRowStride, int outputChannelIndex, int outputChannelCount,
                             bool absoluteValues)
{
    int specifiedLength = 0;
    int offset = 0;
    int length = 0;
    const Fixed* weights = filter.GetSingleFilter(&specifiedLength, &offset, &length);
    const std::int64_t along = rows ? imageSize.width : imageSize.height;
    const std::int64_t across = rows ? imageSize.height : imageSize.width;
    if (!weights || length <= 0 || along < specifiedLength || across == 0)
        return;

    // Index into the weights of the one that lands on the output pixel.
    const std::int64_t centre = specifiedLength == 3 * offset ? length / 2 : specifiedLength / 2 - offset;
    const std::int64_t inStep = rows ? inputChannelCount : sourceByteRowStride;
    const std::int64_t inLine = rows ? sourceByteRowStride : inputChannelCount;
    const std::int64_t outStep = rows ? outputChannelCount : outputByteRowStride;
    const std::int64_t outLine = rows ? outputByteRowStride : outputChannelCount;

    for (std::int64_t line = 0; line < across; ++line) {
        const unsigned char* in = sourceData + line * inLine + inputChannelIndex;
        unsigned char* out = output + line * outLine + outputChannelIndex;
        for (std::int64_t pos = 0; pos < along; ++pos) {
            // Positions before the first and after the last pixel read the edge pixel, so the
            // image is extended by repetition and nothing outside it is read.
            std::int64_t accumulator = 0;
            for (int i = 0; i < length; ++i) {
                const std::int64_t at = std::clamp<std::int64_t>(pos - centre + i, 0, along - 1);
                accumulator += static_cast<std::int64_t>(weights[i]) * in[at * inStep];
            }
            std::int64_t value = accumulator >> ConvolutionFilter1D::kShiftBits;
            if (absoluteValues)
                value = value < 0 ? -value : value;
            out[pos * outStep] = static_cast<unsigned char>(std::clamp<std::int64_t>(value, 0, 255));
        }
    }
}

} // namespace

ConvolutionFilter1D::Fixed ConvolutionFilter1D::FloatToFixed(float value)
{
    const float scaled = value * static_cast<float>(kFixedOne);
    if (!(scaled == scaled))
        return 0;
    // Truncation toward zero, then the low 16 bits; the clamp only keeps the conversion defined.
    const float limited = std::clamp(scaled, -2147483520.0f, 2147483520.0f);
    return static_cast<Fixed>(static_cast<std::int32_t>(limited));
}

void ConvolutionFilter1D::AddFilter(int filterOffset, const float* filterValues, int filterLength)
{
    std::vector<Fixed> fixedValues;
    fixedValues.reserve(static_cast<std::size_t>(std::max(0, filterLength)));
    for (int i = 0; i < filterLength; ++i)
        fixedValues.push_back(FloatToFixed(filterValues[i]));
    AddFilter(filterOffset, fixedValues.data(), filterLength);
}

void ConvolutionFilter1D::AddFilter(int filterOffset, const Fixed* filterValues, int filterLength)
{
    filterLength = std::max(0, filterLength);
    int first = 0;
    while (first < filterLength && filterValues[first] == 0)
        ++first;
    if (first == filterLength) {
        filters_.push_back({static_cast<std::int32_t>(filterValues_.size()), filterOffset, 0, filterLength});
        return;
    }
    int last = filterLength - 1;
    while (filterValues[last] == 0)
        --last;

    const int trimmed = last - first + 1;
    filterValues_.insert(filterValues_.end(), filterValues + first, filterValues + last + 1);
    filters_.push_back({static_cast<std::int32_t>(filterValues_.size()) - trimmed, filterOffset + first, trimmed,
                        filterLength});
    maxFilter_ = std::max(maxFilter_, trimmed);
}

const ConvolutionFilter1D::Fixed* ConvolutionFilter1D::FilterForValue(int valueOffset, int* filterOffset,
                                                                      int* filterLength) const
{
    const FilterInstance& filter = filters_[static_cast<std::size_t>(valueOffset)];
    *filterOffset = filter.offset;
    *filterLength = filter.trimmedLength;
    if (filter.trimmedLength == 0)
        return nullptr;
    return &filterValues_[static_cast<std::size_t>(filter.dataLocation)];
}

const ConvolutionFilter1D::Fixed* ConvolutionFilter1D::GetSingleFilter(int* specifiedFilterLength, int* filterOffset,
                                                                       int* filterLength) const
{
    if (filters_.empty()) {
        *specifiedFilterLength = 0;
        *filterOffset = 0;
        *filterLength = 0;
        return nullptr;
    }
    const FilterInstance& filter = filters_.front();
    *specifiedFilterLength = filter.length;
    *filterOffset = filter.offset;
    *filterLength = filter.trimmedLength;
    if (filter.trimmedLength == 0)
        return nullptr;
    return &filterValues_[static_cast<std::size_t>(filter.dataLocation)];
}

void BGRAConvolve2D(const unsigned char* sourceData, int sourceByteRowStride, bool sourceHasAlpha,
                    const ConvolutionFilter1D& filterX, const ConvolutionFilter1D& filterY,
                    int outputByteRowStride, unsigned char* output)
{
    if (sourceHasAlpha)
        Convolve2D<Mode::BGRAWithAlpha>(sourceData, sourceByteRowStride, filterX, filterY, outputByteRowStride,
                                        output);
    else
        Convolve2D<Mode::BGRAOpaque>(sourceData, sourceByteRowStride, filterX, filterY, outputByteRowStride, output);
}

void RGBAConvolve2D(const unsigned char* sourceData, int sourceByteRowStride, const ConvolutionFilter1D& filterX,
                    const ConvolutionFilter1D& filterY, int outputByteRowStride, unsigned char* output)
{
    Convolve2D<Mode::RGBAStraight>(sourceData, sourceByteRowStride, filterX, filterY, outputByteRowStride, output);
}

void RGBConvolve2D(const unsigned char* sourceData, int sourceByteRowStride, const ConvolutionFilter1D& filterX,
                   const ConvolutionFilter1D& filterY, int outputByteRowStride, unsigned char* output)
{
    Convolve2D<Mode::RGB>(sourceData, sourceByteRowStride, filterX, filterY, outputByteRowStride, output);
}

void SingleChannelConvolveX1D(const unsigned char* sourceData, int sourceByteRowStride, int inputChannelIndex,
                              int inputChannelCount, const ConvolutionFilter1D& filter,
                              const F2::ImageResizing::Size& imageSize, unsigned char* output,
                              int outputByteRowStride, int outputChannelIndex, int outputChannelCount,
                              bool absoluteValues)
{
    SingleChannelConvolve1D<true>(sourceData, sourceByteRowStride, inputChannelIndex, inputChannelCount, filter,
                                  imageSize, output, outputByteRowStride, outputChannelIndex, outputChannelCount,
                                  absoluteValues);
}

void SingleChannelConvolveY1D(const unsigned char* sourceData, int sourceByteRowStride, int inputChannelIndex,
                              int inputChannelCount, const ConvolutionFilter1D& filter,
                              const F2::ImageResizing::Size& imageSize, unsigned char* output,
                              int outputByteRowStride, int outputChannelIndex, int outputChannelCount,
                              bool absoluteValues)
{
    SingleChannelConvolve1D<false>(sourceData, sourceByteRowStride, inputChannelIndex, inputChannelCount, filter,
                                   imageSize, output, outputByteRowStride, outputChannelIndex, outputChannelCount,
                                   absoluteValues);
}

void SetUpGaussianConvolutionKernel(ConvolutionFilter1D* filter, float sigma, bool derivative)
{
    // Past this half width the kernel is longer than any image it could be applied to; it is
    // added without weights instead of allocating gigabytes.
    constexpr float kMaxTail = 1 << 20;

    const float tailF = 4.0f * sigma + 0.5f;
    if (!(tailF >= 0.0f)) {
        // A negative or NaN sigma: the single centre weight.
        const float one = 1.0f;
        filter->AddFilter(0, derivative ? nullptr : &one, derivative ? 0 : 1);
        return;
    }
    if (tailF > kMaxTail) {
        filter->AddFilter(0, static_cast<const float*>(nullptr), 0);
        return;
    }

    const int tail = static_cast<int>(tailF);
    const int size = 2 * tail + 1;
    const float s2 = sigma * sigma;
    std::vector<float> weights(static_cast<std::size_t>(size));
    weights[static_cast<std::size_t>(tail)] = 1.0f;
    float sum = 1.0f;
    for (int k = 1; k <= tail; ++k) {
        const float v = std::exp(static_cast<float>(k) * -0.5f * static_cast<float>(k) / s2);
        weights[static_cast<std::size_t>(tail + k)] = v;
        weights[static_cast<std::size_t>(tail - k)] = v;
        sum += 2.0f * v;
    }
    for (float& w : weights)
        w /= sum;

    if (derivative) {
        weights[static_cast<std::size_t>(tail)] = 0.0f;
        for (int k = 1; k <= tail; ++k) {
            const float v = weights[static_cast<std::size_t>(tail + k)] * s2 / static_cast<float>(k);
            weights[static_cast<std::size_t>(tail + k)] = v;
            weights[static_cast<std::size_t>(tail - k)] = -v;
        }
    }
    filter->AddFilter(0, weights.data(), size);
}

} // namespace skia
