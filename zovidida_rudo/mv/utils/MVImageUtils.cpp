#include "mv/utils/MVImageUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "mv/io/File.h"
#include "mv/io/FileDevice.h"

namespace F2 {

namespace {

constexpr size_t kHeaderSize = 12;

std::mutex& peekerMutex()
{
    static std::mutex mutex;
    return mutex;
}

MVImageUtils::ResourcePeeker& peekerSlot()
{
    static MVImageUtils::ResourcePeeker peeker;
    return peeker;
}

// Weighted channel sums of one destination pixel. 64-bit, so that even a reduction too
// large for the weight shift cannot overflow.
struct Accumulator {
    uint64_t channel[3] = {0, 0, 0};
    uint64_t total = 0;

    void add(const unsigned char* pixel, uint32_t weight)
    {
        channel[0] += uint64_t(pixel[0]) * weight;
        channel[1] += uint64_t(pixel[1]) * weight;
        channel[2] += uint64_t(pixel[2]) * weight;
        total += weight;
    }

    void store(unsigned char* out) const
    {
        for (int i = 0; i < 3; ++i)
            out[i] = total ? static_cast<unsigned char>(channel[i] / total) : 0;
        out[3] = 255;
    }
};

struct Span {
    int32_t a = 0; // start, 8 fraction bits
    int32_t b = 0; // end, 8 fraction bits
};

int32_t position(int i, float step, int32_t limit)
{
    const float value = static_cast<float>(i) * step;
    return static_cast<int32_t>(std::min(static_cast<float>(limit), value));
}

// The covered source range of each destination index along one axis.
std::vector<Span> areaSpans(int srcSize, int dstSize, float step)
{
    const int32_t last = 256 * srcSize - 1;
    std::vector<Span> spans(static_cast<size_t>(dstSize));
    for (int i = 0; i < dstSize; ++i) {
        Span& span = spans[static_cast<size_t>(i)];
        span.a = position(i, step, last);
        span.b = srcSize < dstSize ? std::min(span.a + 256, last) : std::min(position(i + 1, step, last), last);
    }
    return spans;
}

uint32_t spanWeight(const Span& span, int index)
{
    const int first = span.a >> 8;
    const int lastIndex = std::max(first, span.b >> 8);
    if (first == lastIndex)
        return 256;
    if (index == first)
        return 256 - static_cast<uint32_t>(span.a & 255);
    if (index == lastIndex)
        return static_cast<uint32_t>(span.b & 255);
    return 256;
}

void resizeBilinear(const unsigned char* src, int w1, int h1, unsigned char* dst, int w2, int h2, float sx, float sy)
{
    // A source one pixel wide or high has no second column or row: the edge repeats.
    const int32_t xLimit = std::max(0, 256 * w1 - 257);
    const int32_t yLimit = std::max(0, 256 * h1 - 257);
    std::vector<int32_t> columns(static_cast<size_t>(w2));
    for (int x = 0; x < w2; ++x)
        columns[static_cast<size_t>(x)] = std::min(position(x, sx, xLimit), xLimit);

    const size_t srcRow = size_t(w1) * 4;
    for (int y = 0; y < h2; ++y) {
        const int32_t ya = std::min(position(y, sy, yLimit), yLimit);
        const uint32_t dy = static_cast<uint32_t>(ya & 255);
        const int y0 = ya >> 8;
        const int y1 = std::min(y0 + 1, h1 - 1);
        unsigned char* out = dst + size_t(y) * size_t(w2) * 4;
        for (int x = 0; x < w2; ++x, out += 4) {
            const int32_t xa = columns[static_cast<size_t>(x)];
            const uint32_t dx = static_cast<uint32_t>(xa & 255);
            const int x0 = xa >> 8;
            const int x1 = std::min(x0 + 1, w1 - 1);
            const unsigned char* tl = src + size_t(y0) * srcRow + size_t(x0) * 4;
            const unsigned char* tr = src + size_t(y0) * srcRow + size_t(x1) * 4;
            const unsigned char* bl = src + size_t(y1) * srcRow + size_t(x0) * 4;
            const unsigned char* br = src + size_t(y1) * srcRow + size_t(x1) * 4;
            const uint32_t wtl = (256 - dx) * (256 - dy);
            const uint32_t wtr = dx * (256 - dy);
            const uint32_t wbl = (256 - dx) * dy;
            const uint32_t wbr = dx * dy;
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<unsigned char>((tl[c] * wtl + tr[c] * wtr + bl[c] * wbl + br[c] * wbr) >> 16);
            out[3] = 255;
        }
    }
}

void resizeArea(const unsigned char* src, int w1, int h1, unsigned char* dst, int w2, int h2, float sx, float sy,
                int shift)
{
    const std::vector<Span> columns = areaSpans(w1, w2, sx);
    const std::vector<Span> rows = areaSpans(h1, h2, sy);
    const size_t srcRow = size_t(w1) * 4;
    for (int y = 0; y < h2; ++y) {
        const Span& row = rows[static_cast<size_t>(y)];
        const int rowFirst = row.a >> 8;
        const int rowLast = std::max(rowFirst, row.b >> 8);
        unsigned char* out = dst + size_t(y) * size_t(w2) * 4;
        for (int x = 0; x < w2; ++x, out += 4) {
            const Span& column = columns[static_cast<size_t>(x)];
            const int columnFirst = column.a >> 8;
            const int columnLast = std::max(columnFirst, column.b >> 8);
            Accumulator sum;
            for (int sy0 = rowFirst; sy0 <= rowLast; ++sy0) {
                const uint32_t rowWeight = spanWeight(row, sy0);
                const unsigned char* line = src + size_t(sy0) * srcRow;
                for (int sx0 = columnFirst; sx0 <= columnLast; ++sx0)
                    sum.add(line + size_t(sx0) * 4, (spanWeight(column, sx0) * rowWeight) >> shift);
            }
            sum.store(out);
        }
    }
}

} // namespace

void MVImageUtils::setResourcePeeker(ResourcePeeker peeker)
{
    std::lock_guard lock(peekerMutex());
    peekerSlot() = std::move(peeker);
}

MVImageFileFormat MVImageUtils::GetImageFormatFromName(const std::string& name)
{
    if (name.size() <= 3)
        return IMAGE_FORMAT_UNKNOWN;
    static const struct {
        const char* extension;
        MVImageFileFormat format;
    } extensions[] = {
        {".ico", IMAGE_FORMAT_ICO},   {".ICO", IMAGE_FORMAT_ICO},   {".jpeg", IMAGE_FORMAT_JPEG},
        {".jpg", IMAGE_FORMAT_JPEG},  {".JPEG", IMAGE_FORMAT_JPEG}, {".JPG", IMAGE_FORMAT_JPEG},
        {".png", IMAGE_FORMAT_PNG},   {".PNG", IMAGE_FORMAT_PNG},
    };
    for (const auto& entry : extensions) {
        if (name.find(entry.extension) != std::string::npos)
            return entry.format;
    }
    return IMAGE_FORMAT_UNKNOWN;
}

MVImageFileFormat MVImageUtils::GetImageFormatFromHeader(const unsigned char* head, size_t length)
{
    if (!head || length < kHeaderSize)
        return IMAGE_FORMAT_UNKNOWN;
    static const unsigned char png[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    static const unsigned char ico[] = {0x00, 0x00, 0x01, 0x00};
    static const unsigned char jpeg[] = {0xFF, 0xD8, 0xFF};
    if (std::memcmp(head, png, sizeof png) == 0)
        return IMAGE_FORMAT_PNG;
    if (std::memcmp(head, ico, sizeof ico) == 0)
        return IMAGE_FORMAT_ICO;
    if (std::memcmp(head, jpeg, sizeof jpeg) == 0)
        return IMAGE_FORMAT_JPEG;
    if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0)
        return IMAGE_FORMAT_WEBP;
    return IMAGE_FORMAT_UNKNOWN;
}

MVImageFileFormat MVImageUtils::GetImageFormat(const std::string& name)
{
    std::string head;
    bool isResource = false;
    {
        std::lock_guard lock(peekerMutex());
        if (peekerSlot())
            isResource = peekerSlot()(name, kHeaderSize, head);
    }
    if (isResource)
        return GetImageFormatFromHeader(reinterpret_cast<const unsigned char*>(head.data()), head.size());
    if (!io::File::isExists(name))
        return IMAGE_FORMAT_UNKNOWN;
    io::FileDevice file;
    if (!file.open(name, io::IODevice::Read))
        return IMAGE_FORMAT_UNKNOWN;
    const MVImageFileFormat format = GetImageFormat(&file);
    file.close();
    return format;
}

MVImageFileFormat MVImageUtils::GetImageFormat(io::IODevice* device)
{
    if (!device)
        return IMAGE_FORMAT_UNKNOWN;
    unsigned char head[kHeaderSize];
    const int64_t got = device->peek(reinterpret_cast<char*>(head), kHeaderSize);
    if (got < static_cast<int64_t>(kHeaderSize))
        return IMAGE_FORMAT_UNKNOWN;
    return GetImageFormatFromHeader(head, kHeaderSize);
}

void MVImageUtils::resize(const unsigned char* src, int srcWidth, int srcHeight, unsigned char* dst, int dstWidth,
                          int dstHeight)
{
    if (!src || !dst || srcWidth < 1 || srcHeight < 1 || dstWidth < 1 || dstHeight < 1)
        return;
    // Positions carry 8 fraction bits in 32-bit integers.
    if (srcWidth > (INT32_MAX >> 9) || srcHeight > (INT32_MAX >> 9))
        return;

    const float w1 = static_cast<float>(srcWidth), h1 = static_cast<float>(srcHeight);
    const float w2 = static_cast<float>(dstWidth), h2 = static_cast<float>(dstHeight);
    const float load = (w1 / w2 + 1.0f) * (h1 / h2 + 1.0f) * 256.0f * 256.0f * 256.0f / 4294967040.0f;
    int shift = 0;
    if (load > 1.0f)
        shift = std::min(15, static_cast<int>(std::ceil(std::log(load) / 0.6931472f)));

    const float sx = static_cast<float>(srcWidth * 256) / w2;
    const float sy = static_cast<float>(srcHeight * 256) / h2;
    if (srcWidth < dstWidth && srcHeight < dstHeight)
        resizeBilinear(src, srcWidth, srcHeight, dst, dstWidth, dstHeight, sx, sy);
    else
        resizeArea(src, srcWidth, srcHeight, dst, dstWidth, dstHeight, sx, sy, shift);
}

std::unique_ptr<unsigned char[]> MVImageUtils::copy(const unsigned char* src, int width, int height)
{
    if (!src || width < 1 || height < 1)
        return nullptr;
    const size_t size = size_t(width) * size_t(height) * 4;
    auto out = std::make_unique<unsigned char[]>(size);
    std::memcpy(out.get(), src, size);
    return out;
}

std::unique_ptr<unsigned char[]> MVImageUtils::flipVertical(const unsigned char* src, int width, int height)
{
    if (!src || width < 1 || height < 1)
        return nullptr;
    const size_t row = size_t(width) * 4;
    auto out = std::make_unique<unsigned char[]>(row * size_t(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(out.get() + size_t(height - 1 - y) * row, src + size_t(y) * row, row);
    return out;
}

void MVImageUtils::setTransparentColor(unsigned char* pixels, size_t count, unsigned char c0, unsigned char c1,
                                       unsigned char c2)
{
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        if (pixels[3] != 255) {
            pixels[0] = c0;
            pixels[1] = c1;
            pixels[2] = c2;
        }
    }
}

void MVImageUtils::convertGrayscaleToAlpha(unsigned char* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        if (pixels[3] == 255)
            pixels[3] = static_cast<unsigned char>(255 - pixels[0]);
        pixels[0] = pixels[1] = pixels[2] = 0;
    }
}

void MVImageUtils::stackblur(unsigned char*, unsigned int, unsigned int, unsigned int, int)
{
}

} // namespace F2
