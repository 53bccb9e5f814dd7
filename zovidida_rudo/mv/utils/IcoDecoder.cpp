#include "mv/utils/IcoDecoder.h"

namespace F2 {
namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kBitmapHeaderSize = 40;
constexpr unsigned kMaxImages = 20;

std::uint16_t readU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t readU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Rows are padded to whole 32-bit words.
std::uint64_t rowBytes(std::uint32_t width, unsigned bitsPerPixel)
{
    return (static_cast<std::uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
}

unsigned paletteEntries(unsigned bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

bool fits(std::uint64_t start, std::uint64_t length, std::size_t size)
{
    return start <= size && length <= size - start;
}

} // namespace

bool IcoDecoder::decode(const std::uint8_t* data, std::size_t size, std::uint32_t& width,
                        std::uint32_t& height, std::vector<std::uint8_t>& pixels)
{
    if (data == nullptr || size < kHeaderSize) {
        return false;
    }
    const unsigned imageCount = readU16(data + 4);
    if (readU16(data) != 0 || readU16(data + 2) != 1 || imageCount < 1 || imageCount > kMaxImages) {
        return false;
    }
    if (!fits(kHeaderSize, std::uint64_t{kEntrySize} * imageCount, size)) {
        return false;
    }

    // A size byte of 0 means 256 in ICO but counts as 0 here, so such entries (usually
    // PNG streams this decoder cannot read) lose to any bitmap entry.
    std::uint32_t bestArea = 0;
    std::uint32_t offset = 0;
    bool chosen = false;
    for (unsigned i = 0; i < imageCount; ++i) {
        const std::uint8_t* entry = data + kHeaderSize + i * kEntrySize;
        const std::uint32_t area = static_cast<std::uint32_t>(entry[0]) * entry[1];
        if (area > bestArea) {
            bestArea = area;
            width = entry[0];
            height = entry[1];
            offset = readU32(entry + 12);
            chosen = true;
        }
    }
    if (!chosen || offset == 0 || !fits(offset, kBitmapHeaderSize, size)) {
        return false;
    }

    const std::uint8_t* header = data + offset;
    const auto bitmapHeight = static_cast<std::int32_t>(readU32(header + 8));
    const unsigned bitsPerPixel = readU16(header + 14);
    const bool supported = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 ||
                           bitsPerPixel == 24 || bitsPerPixel == 32;

    const std::uint64_t paletteStart = std::uint64_t{offset} + kBitmapHeaderSize;
    const unsigned paletteSize = paletteEntries(bitsPerPixel);
    const std::uint64_t pixelStart = paletteStart + paletteSize * 4u;
    const std::uint64_t colourRow = rowBytes(width, bitsPerPixel);
    const std::uint64_t maskStart = pixelStart + colourRow * height;
    const std::uint64_t maskRow = rowBytes(width, 1);
    // Unsupported depths leave every pixel transparent already, so a mask changes nothing.
    const bool applyMask = supported && bitsPerPixel < 32 && bitmapHeight != static_cast<std::int32_t>(height);

    if (supported && !fits(paletteStart, maskStart - paletteStart, size)) {
        return false;
    }
    if (applyMask && !fits(maskStart, maskRow * height, size)) {
        return false;
    }

    pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    if (!supported) {
        return true;
    }

    const std::uint8_t* palette = data + paletteStart;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = data + pixelStart + colourRow * (height - 1 - y);
        std::uint8_t* out = pixels.data() + static_cast<std::size_t>(y) * width * 4;
        for (std::uint32_t x = 0; x < width; ++x, out += 4) {
            unsigned index = 0;
            switch (bitsPerPixel) {
            case 32:
                out[0] = row[x * 4 + 2];
                out[1] = row[x * 4 + 1];
                out[2] = row[x * 4];
                out[3] = row[x * 4 + 3];
                continue;
            case 24:
                out[0] = row[x * 3 + 2];
                out[1] = row[x * 3 + 1];
                out[2] = row[x * 3];
                out[3] = 255;
                continue;
            case 8:
                index = row[x];
                break;
            case 4:
                index = (x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
                break;
            default: // 1
                index = (row[x / 8] >> (7 - x % 8)) & 1;
                break;
            }
            const std::uint8_t* colour = palette + index * 4;
            out[0] = colour[2];
            out[1] = colour[1];
            out[2] = colour[0];
            out[3] = 255;
        }
    }

    if (applyMask) {
        for (std::uint32_t y = 0; y < height; ++y) {
            const std::uint8_t* row = data + maskStart + maskRow * (height - 1 - y);
            std::uint8_t* out = pixels.data() + static_cast<std::size_t>(y) * width * 4;
            for (std::uint32_t x = 0; x < width; ++x) {
                if ((row[x / 8] >> (7 - x % 8)) & 1) {
                    out[x * 4 + 3] = 0;
                }
            }
        }
    }
    return true;
}

} // namespace F2
