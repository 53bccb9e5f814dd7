#include "mv/utils/IcoDecoder.h"

#include <cstdint>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace F2 {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(Bytes& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// One bitmap image: header, palette, colour rows (bottom first) and an optional mask.
// pixel(x, y) gives the stored value of the pixel at column x of output row y (0 = top):
// a palette index, or 0xAARRGGBB for 24 and 32 bits.
struct Image {
    unsigned width;
    unsigned height;
    unsigned bitsPerPixel;
    std::function<std::uint32_t(unsigned, unsigned)> pixel;
    std::function<bool(unsigned, unsigned)> masked; // null: no mask stored
};

std::size_t rowSize(unsigned width, unsigned bits)
{
    return (width * bits + 31) / 32 * 4;
}

// Palette entry i is blue i, green 2i, red 3i.
Bytes bitmap(const Image& image)
{
    Bytes out;
    put32(out, 40);
    put32(out, image.width);
    put32(out, image.masked ? image.height * 2 : image.height);
    put16(out, 1);
    put16(out, image.bitsPerPixel);
    for (int i = 0; i < 6; ++i) {
        put32(out, 0);
    }
    const unsigned paletteSize = image.bitsPerPixel <= 8 ? 1u << image.bitsPerPixel : 0;
    for (unsigned i = 0; i < paletteSize; ++i) {
        out.insert(out.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i),
                               static_cast<std::uint8_t>(3 * i), 0});
    }
    const std::size_t row = rowSize(image.width, image.bitsPerPixel);
    for (unsigned stored = 0; stored < image.height; ++stored) {
        const unsigned y = image.height - 1 - stored;
        Bytes bytes(row, 0xEE); // fill bits must be ignored
        for (unsigned x = 0; x < image.width; ++x) {
            const std::uint32_t v = image.pixel(x, y);
            switch (image.bitsPerPixel) {
            case 32:
                bytes[x * 4] = v & 0xFF;
                bytes[x * 4 + 1] = (v >> 8) & 0xFF;
                bytes[x * 4 + 2] = (v >> 16) & 0xFF;
                bytes[x * 4 + 3] = v >> 24;
                break;
            case 24:
                bytes[x * 3] = v & 0xFF;
                bytes[x * 3 + 1] = (v >> 8) & 0xFF;
                bytes[x * 3 + 2] = (v >> 16) & 0xFF;
                break;
            default: {
                const unsigned bit = x * image.bitsPerPixel;
                const unsigned shift = 8 - image.bitsPerPixel - bit % 8;
                const auto mask = static_cast<std::uint8_t>(((1u << image.bitsPerPixel) - 1) << shift);
                bytes[bit / 8] = static_cast<std::uint8_t>((bytes[bit / 8] & ~mask) | (v << shift));
            }
            }
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    if (image.masked) {
        const std::size_t maskRow = rowSize(image.width, 1);
        for (unsigned stored = 0; stored < image.height; ++stored) {
            const unsigned y = image.height - 1 - stored;
            Bytes bytes(maskRow, 0);
            for (unsigned x = 0; x < image.width; ++x) {
                if (image.masked(x, y)) {
                    bytes[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                }
            }
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
    }
    return out;
}

struct Entry {
    unsigned width; // 0..255 as stored
    unsigned height;
    Bytes data;
};

Bytes icon(const std::vector<Entry>& entries, unsigned type = 1)
{
    Bytes out;
    put16(out, 0);
    put16(out, type);
    put16(out, static_cast<unsigned>(entries.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (const Entry& e : entries) {
        out.insert(out.end(), {static_cast<std::uint8_t>(e.width), static_cast<std::uint8_t>(e.height), 0, 0});
        put16(out, 1);
        put16(out, 32);
        put32(out, static_cast<std::uint32_t>(e.data.size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(e.data.size());
    }
    for (const Entry& e : entries) {
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    return out;
}

Entry solid(unsigned w, unsigned h, std::uint32_t argb)
{
    return {w, h, bitmap({w, h, 32, [argb](unsigned, unsigned) { return argb; }, nullptr})};
}

struct Decoded {
    bool ok = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes pixels;
    const std::uint8_t* at(unsigned x, unsigned y) const { return &pixels[(y * width + x) * 4]; }
};

// Decodes from an exact-size heap copy, so a sanitizer sees any read past the end.
Decoded decode(const Bytes& file)
{
    Decoded d;
    auto copy = std::make_unique<std::uint8_t[]>(file.size());
    std::copy(file.begin(), file.end(), copy.get());
    d.ok = IcoDecoder::decode(copy.get(), file.size(), d.width, d.height, d.pixels);
    return d;
}

TEST(IcoDecoder, ChoosesLargestEntryAndFirstOnTie)
{
    Decoded d = decode(icon({solid(16, 16, 0xFF010101), solid(48, 48, 0xFF020202), solid(32, 32, 0xFF030303)}));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 48u);
    EXPECT_EQ(d.height, 48u);
    EXPECT_EQ(d.pixels.size(), 48u * 48 * 4);
    EXPECT_EQ(d.at(0, 0)[0], 2);

    d = decode(icon({solid(32, 32, 0xFF0A0A0A), solid(32, 32, 0xFF0B0B0B)}));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.at(5, 5)[0], 0x0A);
}

TEST(IcoDecoder, SizeByteZeroIsNeverChosen)
{
    // 0 stands for 256 in ICO; such entries count as empty.
    EXPECT_FALSE(decode(icon({{0, 0, solid(1, 1, 0).data}})).ok);
    EXPECT_FALSE(decode(icon({{0, 16, solid(1, 16, 0).data}})).ok);
    const Decoded d = decode(icon({{0, 0, solid(1, 1, 0).data}, solid(16, 16, 0xFF050505)}));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 16u);
}

TEST(IcoDecoder, RejectsBadHeaders)
{
    std::vector<Entry> many(21, solid(1, 1, 0));
    EXPECT_FALSE(decode(icon(many)).ok);
    many.pop_back();
    EXPECT_TRUE(decode(icon(many)).ok);
    EXPECT_FALSE(decode(icon({solid(2, 2, 0)}, 2)).ok); // cursor
    EXPECT_FALSE(decode(icon({})).ok);
    Bytes reserved = icon({solid(2, 2, 0)});
    reserved[0] = 1;
    EXPECT_FALSE(decode(reserved).ok);
    Bytes noOffset = icon({solid(2, 2, 0)});
    std::fill(noOffset.begin() + 6 + 12, noOffset.begin() + 6 + 16, 0);
    EXPECT_FALSE(decode(noOffset).ok);
}

TEST(IcoDecoder, ThirtyTwoBitsKeepOwnAlphaAndIgnoreMask)
{
    const Image image{3, 2, 32, [](unsigned x, unsigned y) { return 0x40000000u * (x + 1) + 0x10203 * (y + 1); },
                      [](unsigned, unsigned) { return true; }};
    const Decoded d = decode(icon({{3, 2, bitmap(image)}}));
    ASSERT_TRUE(d.ok);
    for (unsigned y = 0; y < 2; ++y) {
        for (unsigned x = 0; x < 3; ++x) {
            const std::uint32_t v = image.pixel(x, y);
            EXPECT_EQ(d.at(x, y)[0], (v >> 16) & 0xFF);
            EXPECT_EQ(d.at(x, y)[1], (v >> 8) & 0xFF);
            EXPECT_EQ(d.at(x, y)[2], v & 0xFF);
            EXPECT_EQ(d.at(x, y)[3], v >> 24);
        }
    }
}

TEST(IcoDecoder, PalettedAndTrueColourDepthsWithRowPadding)
{
    // Widths chosen so rows need fill: 4 bits x 20 = 10 bytes + 2, 24 bits x 10 = 30 + 2,
    // 1 bit x 13 = 2 bytes + 2, 8 bits x 5 = 5 + 3.
    struct Case {
        unsigned bits;
        unsigned width;
        unsigned height;
    } cases[] = {{1, 13, 3}, {4, 20, 4}, {8, 5, 3}, {24, 10, 2}, {24, 3, 3}};
    for (const Case& c : cases) {
        const auto value = [&](unsigned x, unsigned y) -> std::uint32_t {
            if (c.bits == 24) {
                return (x * 16 + y) | (y << 8) | (x << 16);
            }
            return (x * 7 + y * 3) % (1u << c.bits);
        };
        const Decoded d = decode(icon({{c.width, c.height, bitmap({c.width, c.height, c.bits, value, nullptr})}}));
        ASSERT_TRUE(d.ok) << c.bits;
        for (unsigned y = 0; y < c.height; ++y) {
            for (unsigned x = 0; x < c.width; ++x) {
                const std::uint32_t v = value(x, y);
                const std::uint8_t* px = d.at(x, y);
                if (c.bits == 24) {
                    EXPECT_EQ(px[0], (v >> 16) & 0xFF) << c.bits << " " << x << "," << y;
                    EXPECT_EQ(px[1], (v >> 8) & 0xFF);
                    EXPECT_EQ(px[2], v & 0xFF);
                } else {
                    EXPECT_EQ(px[0], static_cast<std::uint8_t>(3 * v)) << c.bits << " " << x << "," << y;
                    EXPECT_EQ(px[1], static_cast<std::uint8_t>(2 * v));
                    EXPECT_EQ(px[2], static_cast<std::uint8_t>(v));
                }
                EXPECT_EQ(px[3], 255);
            }
        }
    }
}

TEST(IcoDecoder, MaskClearsAlphaBelowThirtyTwoBits)
{
    const Image image{9, 3, 8, [](unsigned x, unsigned) { return x; },
                      [](unsigned x, unsigned y) { return x == 8 && y == 0; }};
    const Decoded d = decode(icon({{9, 3, bitmap(image)}}));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.at(8, 0)[3], 0);
    EXPECT_EQ(d.at(8, 1)[3], 255);
    EXPECT_EQ(d.at(0, 0)[3], 255);
    // The top-left output pixel is the first pixel of the last stored row.
    EXPECT_EQ(d.at(0, 0)[2], 0);
    EXPECT_EQ(d.at(7, 0)[2], 7);
}

TEST(IcoDecoder, UnsupportedDepthGivesTransparentImage)
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.resize(64, 0x11);
    std::vector<std::uint8_t> pixels(10, 0x77); // stale content must not survive
    Bytes file = icon({{4, 4, png}});
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    ASSERT_TRUE(IcoDecoder::decode(file.data(), file.size(), w, h, pixels));
    EXPECT_EQ(pixels, Bytes(4 * 4 * 4, 0));
}

TEST(IcoDecoder, TruncatedDataFailsWithoutReadingPastTheEnd)
{
    const auto pattern = [](unsigned x, unsigned y) { return 0x80402010u + (x + y) % 16; };
    const auto oddColumns = [](unsigned x, unsigned) { return x % 2 == 1; };
    const struct {
        const char* name;
        Image image;
    } cases[] = {
        {"4 bits with a mask", {9, 5, 4, pattern, oddColumns}},
        {"32 bits without a mask", {7, 3, 32, pattern, nullptr}},
        {"24 bits without a mask", {5, 4, 24, pattern, nullptr}},
        {"8 bits without a mask", {6, 2, 8, [](unsigned x, unsigned y) { return x * 7 + y; }, nullptr}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = icon({{c.image.width, c.image.height, bitmap(c.image)}});
        ASSERT_TRUE(decode(file).ok);
        for (std::size_t cut = 0; cut < file.size(); ++cut) {
            EXPECT_FALSE(decode(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut))).ok) << cut;
        }
    }
    const Image image{9, 5, 4, [](unsigned x, unsigned y) { return (x + y) % 16; }, oddColumns};
    const Bytes file = icon({{9, 5, bitmap(image)}});
    Bytes farOffset = file;
    farOffset[6 + 12] = 0xFF;
    farOffset[6 + 15] = 0xFF;
    EXPECT_FALSE(decode(farOffset).ok);
}

} // namespace
} // namespace F2
