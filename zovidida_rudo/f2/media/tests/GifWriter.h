#pragma once

// Builds GIF files in code: an LZW encoder that emits literal codes only (mirroring the
// decoder's table growth so code widths match), and the block writers.
#include <cstdint>
#include <string>
#include <vector>

namespace gif_test {

using Bytes = std::vector<std::uint8_t>;

struct LzwOptions {
    int minCodeSize = 2;
    bool startWithClear = true;
    bool endCode = true;
    int clearEvery = 0; // emit a clear code after this many literals (0: never)
};

inline Bytes lzw(const std::vector<std::uint8_t>& indices, const LzwOptions& options = {})
{
    Bytes packed;
    std::uint32_t bits = 0;
    int bitCount = 0;
    auto put = [&](int code, int width) {
        bits |= static_cast<std::uint32_t>(code) << bitCount;
        bitCount += width;
        while (bitCount >= 8) {
            packed.push_back(static_cast<std::uint8_t>(bits & 0xFF));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    const int m = options.minCodeSize;
    const int clear = 1 << m;
    int width = m + 1;
    int nextFree = clear + 2;
    bool previous = false;
    if (options.startWithClear)
        put(clear, width);
    int sinceClear = 0;
    for (std::uint8_t index : indices) {
        if (options.clearEvery && sinceClear == options.clearEvery) {
            put(clear, width);
            width = m + 1;
            nextFree = clear + 2;
            previous = false;
            sinceClear = 0;
        }
        put(index, width);
        ++sinceClear;
        if (previous && nextFree <= 4095) {
            if (nextFree == (1 << width) - 1 && nextFree != 4095)
                ++width;
            ++nextFree;
        }
        previous = true;
    }
    if (options.endCode)
        put(clear + 1, width);
    if (bitCount > 0)
        packed.push_back(static_cast<std::uint8_t>(bits & 0xFF));

    Bytes out{static_cast<std::uint8_t>(m)};
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(at), packed.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    out.push_back(0);
    return out;
}

inline void u16(Bytes& out, int value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Palette of 2 << sizeCode entries: entry i = (i*40, i*40+1, i*40+2) unless given.
inline Bytes palette(int sizeCode)
{
    Bytes out;
    for (int i = 0; i < (2 << sizeCode); ++i) {
        out.push_back(static_cast<std::uint8_t>(i * 40));
        out.push_back(static_cast<std::uint8_t>(i * 40 + 1));
        out.push_back(static_cast<std::uint8_t>(i * 40 + 2));
    }
    return out;
}

inline Bytes header(int width, int height, int globalSizeCode = 1, int background = 0, const char* version = "GIF89a")
{
    Bytes out(version, version + 6);
    u16(out, width);
    u16(out, height);
    out.push_back(static_cast<std::uint8_t>(globalSizeCode >= 0 ? (0x80 | globalSizeCode) : 0));
    out.push_back(static_cast<std::uint8_t>(background));
    out.push_back(0);
    if (globalSizeCode >= 0) {
        const Bytes table = palette(globalSizeCode);
        out.insert(out.end(), table.begin(), table.end());
    }
    return out;
}

inline Bytes graphicControl(int disposal, int delay, int transparent = -1, bool userInput = false)
{
    Bytes out{0x21, 0xF9, 4};
    out.push_back(static_cast<std::uint8_t>((disposal << 2) | (userInput ? 2 : 0) | (transparent >= 0 ? 1 : 0)));
    u16(out, delay);
    out.push_back(static_cast<std::uint8_t>(transparent >= 0 ? transparent : 0));
    out.push_back(0);
    return out;
}

inline Bytes loop(int count)
{
    Bytes out{0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    out.push_back(3);
    out.push_back(1);
    u16(out, count);
    out.push_back(0);
    return out;
}

inline Bytes image(int left, int top, int width, int height, const Bytes& data, bool interlaced = false, int localSizeCode = -1)
{
    Bytes out{0x2C};
    u16(out, left);
    u16(out, top);
    u16(out, width);
    u16(out, height);
    out.push_back(static_cast<std::uint8_t>((interlaced ? 0x40 : 0) | (localSizeCode >= 0 ? (0x80 | localSizeCode) : 0)));
    if (localSizeCode >= 0) {
        const Bytes table = palette(localSizeCode);
        out.insert(out.end(), table.begin(), table.end());
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline Bytes trailer() { return Bytes{0x3B}; }

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace gif_test
