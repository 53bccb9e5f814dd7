#include "f2/media/video/GIFDecoder.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace F2::media::video {

namespace {

int u16(const unsigned char* p) { return p[0] | (p[1] << 8); }

// Steps over data sub-blocks up to and including the zero terminator; false when bytes run out.
bool skipSubBlocks(const unsigned char*& p, int& remaining)
{
    for (;;) {
        if (remaining < 1)
            return false;
        const int length = *p++;
        --remaining;
        if (length == 0)
            return true;
        if (remaining < length)
            return false;
        p += length;
        remaining -= length;
    }
}

int tableBytes(int packed) { return 3 * (2 << (packed & 7)); }

} // namespace

int GIFDecoder::decode(const void* data, int size, int skip)
{
    if (!data)
        return nextFrame();

    m_pending = {};
    m_left = m_top = m_width = m_height = 0;
    m_interlaced = false;
    m_palette = nullptr;
    m_paletteCount = 0;
    m_transparentIndex = -1;
    m_disposal = 0;
    m_delay = 0;
    m_decodedCount = 0;
    m_data = nullptr;
    m_remaining = 0;

    const auto* bytes = static_cast<const unsigned char*>(data);
    if (skip < 0 || size < 14 || (std::memcmp(bytes, "GIF87a", 6) != 0 && std::memcmp(bytes, "GIF89a", 6) != 0))
        return 0;

    const int screenWidth = u16(bytes + 6);
    const int screenHeight = u16(bytes + 8);
    const int packed = bytes[10];
    if (static_cast<std::uint64_t>(screenWidth) * static_cast<std::uint64_t>(screenHeight) > kMaxPixels)
        return 0;
    const unsigned char* p = bytes + 13;
    int remaining = size - 13;
    const unsigned char* global = nullptr;
    int globalCount = 0;
    if (packed & kTableFlag) {
        const int table = tableBytes(packed);
        if (remaining < table)
            return 0;
        global = p;
        globalCount = 2 << (packed & 7);
        p += table;
        remaining -= table;
    }
    if (remaining <= 0)
        return 0;

    // Pre-scan: count frames and find the largest frame to size the index buffer.
    int frames = 0;
    int maxWidth = 0;
    int maxHeight = 0;
    bool trailer = false;
    const unsigned char* scan = p;
    int left = remaining;
    while (left > 0) {
        const int introducer = *scan++;
        --left;
        if (introducer == kTrailer) {
            trailer = true;
            break;
        }
        if (introducer == kImage) {
            if (left < 9)
                break;
            const int width = u16(scan + 4);
            const int height = u16(scan + 6);
            const int imagePacked = scan[8];
            const bool local = imagePacked & kTableFlag;
            const int table = local ? tableBytes(imagePacked) : 0;
            if ((!global && !local) || left < 9 + table)
                break;
            if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxPixels)
                break;
            ++frames;
            maxWidth = std::max(maxWidth, width);
            maxHeight = std::max(maxHeight, height);
            scan += 9 + table;
            left -= 9 + table;
            if (left < 1)
                break;
            ++scan;
            --left;
            if (!skipSubBlocks(scan, left))
                break;
        } else {
            if (left < 1)
                break;
            ++scan;
            --left;
            if (!skipSubBlocks(scan, left))
                break;
        }
    }

    m_screenWidth = screenWidth;
    m_screenHeight = screenHeight;
    m_backgroundIndex = bytes[11];
    m_globalPalette = global;
    m_globalCount = globalCount;
    const std::uint64_t indexBytes =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(maxWidth) * static_cast<std::uint64_t>(maxHeight), kMaxPixels);
    m_work.resize(kDictionaryBytes + static_cast<std::size_t>(indexBytes));
    const std::size_t canvasBytes = static_cast<std::size_t>(screenWidth) * static_cast<std::size_t>(screenHeight) * 4;
    if (m_canvas.size() != canvasBytes)
        m_canvas.assign(canvasBytes, 0);
    m_frameCount = trailer ? frames : -frames;
    m_frameIndex = -1;
    m_loopCount = -1;
    m_skip = skip;
    m_data = bytes;
    m_cursor = p;
    m_remaining = remaining;

    if (frames <= skip)
        return -1;
    return readBlocks(true) == 1 ? 1 : -1;
}

int GIFDecoder::nextFrame()
{
    if (!m_data)
        return -1;
    return readBlocks(false);
}

// Reads blocks until an image: returns 1 positioned on its introducer when stopBeforeImage,
// else 1 after decoding it; -1 at the trailer, when bytes run out, or when the frame fails.
int GIFDecoder::readBlocks(bool stopBeforeImage)
{
    for (;;) {
        if (m_remaining < 1)
            return -1;
        const int introducer = *m_cursor;
        if (introducer == kImage) {
            if (stopBeforeImage)
                return 1;
            ++m_cursor;
            --m_remaining;
            if (m_skip > 0) {
                --m_skip;
                if (!readImage(false))
                    return -1;
                continue;
            }
            return readImage(true) ? 1 : -1;
        }
        ++m_cursor;
        --m_remaining;
        if (introducer == kTrailer)
            return -1;
        if (m_remaining < 1)
            return -1;
        const int label = *m_cursor;
        ++m_cursor;
        --m_remaining;
        if (introducer == kExtension && label == kGraphicControl && m_remaining >= 5) {
            const int packed = m_cursor[1];
            const int delay = u16(m_cursor + 2);
            m_pending.present = true;
            m_pending.transparentIndex = (packed & 1) ? m_cursor[4] : -1;
            m_pending.disposal = (packed & 0x10) ? 0 : ((packed >> 2) & 3);
            m_pending.delay = (packed & 2) ? ~delay : delay;
            m_cursor += 5;
            m_remaining -= 5;
        } else if (introducer == kExtension && label == kApplication && m_remaining >= 16 &&
                   std::memcmp(m_cursor + 1, "NETSCAPE2.0", 11) == 0 && m_cursor[12] == 3 && m_cursor[13] == 1) {
            const int loops = u16(m_cursor + 14);
            m_loopCount = loops == 0 ? INT_MAX : loops;
        }
        if (!skipSubBlocks(m_cursor, m_remaining))
            return -1;
    }
}

bool GIFDecoder::readImage(bool decodeIt)
{
    if (m_remaining < 9)
        return false;
    const unsigned char* descriptor = m_cursor;
    const int packed = descriptor[8];
    const bool local = packed & kTableFlag;
    const int table = local ? tableBytes(packed) : 0;
    if (m_remaining < 9 + table)
        return false;
    const unsigned char* palette = local ? descriptor + 9 : m_globalPalette;
    const int paletteCount = local ? (2 << (packed & 7)) : m_globalCount;
    m_cursor += 9 + table;
    m_remaining -= 9 + table;

    m_left = u16(descriptor);
    m_top = u16(descriptor + 2);
    m_width = u16(descriptor + 4);
    m_height = u16(descriptor + 6);
    m_interlaced = packed & 0x40;
    m_palette = palette;
    m_paletteCount = palette ? paletteCount : 0;
    ++m_frameIndex;

    if (!decodeIt) {
        if (m_remaining < 1)
            return false;
        ++m_cursor;
        --m_remaining;
        return skipSubBlocks(m_cursor, m_remaining);
    }

    if (!palette) {
        --m_frameIndex;
        return false;
    }
    const std::size_t area = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    const std::size_t capacity = std::min(area, m_work.size() - kDictionaryBytes);
    if (loadFrame(&m_cursor, &m_remaining, m_work.data() + kDictionaryBytes, capacity) < 0) {
        --m_frameIndex;
        return false;
    }
    m_transparentIndex = m_pending.present ? m_pending.transparentIndex : -1;
    m_delay = m_pending.present ? m_pending.delay : 0;
    m_disposal = m_pending.present ? m_pending.disposal : 0;
    m_pending = {};
    if (!paletteIndicesValid(std::min(m_decodedCount, capacity))) {
        --m_frameIndex;
        return false;
    }
    parseFrame();
    return true;
}

bool GIFDecoder::paletteIndicesValid(std::size_t count) const
{
    if (m_paletteCount >= 256)
        return true;
    const unsigned char* indices = m_work.data() + kDictionaryBytes;
    for (std::size_t i = 0; i < count; ++i)
        if (indices[i] >= m_paletteCount && indices[i] != m_transparentIndex)
            return false;
    return true;
}

int GIFDecoder::loadFrame(const unsigned char** cursor, int* remaining, unsigned char* indexBuffer,
                          std::size_t capacity)
{
    const unsigned char* p = *cursor;
    int left = *remaining;
    m_decodedCount = 0;
    if (left < 4)
        return -5;
    const int minCodeSize = p[0];
    int blockLeft = p[1];
    p += 2;
    left -= 2;
    if (blockLeft == 0)
        return -4;
    if (minCodeSize < 2 || minCodeSize > 8)
        return -3;

    auto* dictionary = reinterpret_cast<std::uint32_t*>(m_work.data());
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    for (int i = 0; i < clearCode; ++i)
        dictionary[i] = static_cast<std::uint32_t>(i) << 24;

    int width = minCodeSize + 1;
    int nextFree = clearCode + 2;
    int previous = -1;
    int previousFirst = 0;
    bool first = true;
    std::uint32_t bits = 0;
    int bitCount = 0;
    std::size_t written = 0;
    int result = 0;

    for (;;) {
        while (bitCount < width) {
            if (blockLeft == 0) {
                if (left < 1)
                    return -5;
                blockLeft = *p++;
                --left;
                if (blockLeft == 0) {
                    result = 0;
                    goto done;
                }
            }
            if (left < 1)
                return -5;
            bits |= static_cast<std::uint32_t>(*p++) << bitCount;
            bitCount += 8;
            --left;
            --blockLeft;
        }
        const int code = static_cast<int>(bits & ((1u << width) - 1));
        bits >>= width;
        bitCount -= width;

        if (first) {
            if (code != clearCode)
                return -2;
            first = false;
        }
        if (code == clearCode) {
            width = minCodeSize + 1;
            nextFree = clearCode + 2;
            previous = -1;
            continue;
        }
        if (code == endCode) {
            if (left < blockLeft + 1)
                return -5;
            p += blockLeft;
            left -= blockLeft;
            const int next = *p++;
            --left;
            if (next == 0) {
                result = 1;
            } else {
                // Stray data after the end code: step over it so the next block starts aligned.
                result = 2;
                if (left < next)
                    return -5;
                p += next;
                left -= next;
                if (!skipSubBlocks(p, left))
                    return -5;
            }
            goto done;
        }

        bool added = false;
        if (previous < 0) {
            if (code >= clearCode)
                return -6; // only a root may follow a clear code
        } else if (code > nextFree || (code == nextFree && nextFree > 4095)) {
            return -6;
        } else if (code == nextFree) {
            const std::uint32_t length = ((dictionary[previous] >> 12) & 0xFFF) + 1;
            dictionary[nextFree] = static_cast<std::uint32_t>(previous) | (length << 12) |
                                   (static_cast<std::uint32_t>(previousFirst) << 24);
            added = true;
        }

        // Write the code's string backwards along the prefix links.
        const std::uint32_t entry = dictionary[code];
        const std::size_t length = ((entry >> 12) & 0xFFF) + 1;
        int link = code;
        int firstByte = 0;
        for (std::size_t i = length; i-- > 0;) {
            const std::uint32_t e = dictionary[link];
            firstByte = static_cast<int>(e >> 24);
            if (written + i < capacity)
                indexBuffer[written + i] = static_cast<unsigned char>(firstByte);
            link = static_cast<int>(e & 0xFFF);
        }
        written += length;

        if (previous >= 0 && !added && nextFree <= 4095) {
            const std::uint32_t prevLength = ((dictionary[previous] >> 12) & 0xFFF) + 1;
            dictionary[nextFree] = static_cast<std::uint32_t>(previous) | (prevLength << 12) |
                                   (static_cast<std::uint32_t>(firstByte) << 24);
            added = true;
        }
        if (added) {
            if (nextFree == (1 << width) - 1 && nextFree != 4095)
                ++width;
            ++nextFree;
        }
        previous = code;
        previousFirst = firstByte;
    }

done:
    m_decodedCount = std::min(written, capacity);
    *cursor = p;
    *remaining = left;
    return result;
}

void GIFDecoder::parseFrame()
{
    if (m_left >= m_screenWidth || m_top >= m_screenHeight || !m_palette)
        return;
    const int drawnWidth = std::min(m_width, m_screenWidth - m_left);
    const int drawnHeight = std::min(m_height, m_screenHeight - m_top);
    const std::size_t canvasBytes = static_cast<std::size_t>(m_screenWidth) * static_cast<std::size_t>(m_screenHeight) * 4;
    if (m_canvas.size() != canvasBytes)
        m_canvas.assign(canvasBytes, 0);

    auto pixel = [this](int x, int y) {
        return m_canvas.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_screenWidth) + static_cast<std::size_t>(x)) * 4;
    };

    // GIF89a disposal of the frame shown so far: 2 clears its area to transparent, 3 puts back
    // what lay under it. The area is clipped again in case the canvas changed meanwhile.
    if (m_shownDisposal == kDisposeBackground) {
        const int right = std::min(m_shownLeft + m_shownWidth, m_screenWidth);
        const int bottom = std::min(m_shownTop + m_shownHeight, m_screenHeight);
        for (int y = m_shownTop; y < bottom; ++y)
            for (int x = m_shownLeft; x < right; ++x)
                std::fill_n(pixel(x, y), 4, std::uint8_t{0});
    } else if (m_shownDisposal == kDisposePrevious && m_beforeShown.size() == m_canvas.size()) {
        m_canvas.swap(m_beforeShown);
    }
    if (m_disposal == kDisposePrevious)
        m_beforeShown = m_canvas;
    else
        m_beforeShown.clear();
    m_shownDisposal = m_disposal;
    m_shownLeft = m_left;
    m_shownTop = m_top;
    m_shownWidth = drawnWidth;
    m_shownHeight = drawnHeight;

    static constexpr int kPassStart[4] = {0, 4, 2, 1};
    static constexpr int kPassStep[4] = {8, 8, 4, 2};
    const unsigned char* indices = m_work.data() + kDictionaryBytes;
    int pass = 0;
    int row = 0;
    for (int decodedRow = 0; decodedRow < m_height; ++decodedRow) {
        int y = decodedRow;
        if (m_interlaced) {
            while (pass < 4 && row >= m_height) {
                ++pass;
                row = pass < 4 ? kPassStart[pass] : 0;
            }
            if (pass >= 4)
                break;
            y = row;
            row += kPassStep[pass];
        }
        const std::size_t rowStart = static_cast<std::size_t>(decodedRow) * static_cast<std::size_t>(m_width);
        if (rowStart >= m_decodedCount)
            break;
        if (y >= drawnHeight)
            continue;
        for (int x = 0; x < drawnWidth; ++x) {
            const std::size_t at = rowStart + static_cast<std::size_t>(x);
            if (at >= m_decodedCount)
                break;
            const int index = indices[at];
            if (index == m_transparentIndex || index >= m_paletteCount)
                continue;
            const unsigned char* colour = m_palette + 3 * index;
            std::uint8_t* out = pixel(m_left + x, m_top + y);
            out[0] = colour[0];
            out[1] = colour[1];
            out[2] = colour[2];
            out[3] = 255;
        }
    }
}

bool AnimatedGIF::initialize(const void* data, unsigned long size)
{
    m_data = nullptr;
    m_size = 0;
    m_repetitions = -1;
    m_initialized = false;
    if (!data || size > kMaxFileSize)
        return false;
    if (m_decoder.decode(data, static_cast<int>(size), 0) != 1)
        return false;
    m_data = data;
    m_size = size;
    m_repetitions = m_decoder.getLoopCount();
    m_initialized = true;
    return true;
}

int AnimatedGIF::getWidth() const { return m_initialized ? m_decoder.getWidth() : -1; }
int AnimatedGIF::getHeight() const { return m_initialized ? m_decoder.getHeight() : -1; }
int AnimatedGIF::getFrameNumber() const { return m_initialized ? m_decoder.getFrameIndex() : -1; }
int AnimatedGIF::getFrameCount() const { return m_initialized ? m_decoder.getFrameCount() : -1; }

bool AnimatedGIF::getNextFrameData(const std::uint8_t** pixels, int* delayMs)
{
    if (!m_initialized)
        return false;
    if (m_decoder.decode(nullptr, 0, 0) == 1) {
        if (pixels)
            *pixels = m_decoder.getCanvas();
        if (delayMs) {
            const int delay = m_decoder.getDelay();
            *delayMs = delay == 0 ? 66 : delay * 10;
        }
        return true;
    }
    if (m_repetitions > 0) {
        --m_repetitions;
        return m_decoder.decode(m_data, static_cast<int>(m_size), 0) == 1;
    }
    return false;
}

} // namespace F2::media::video
