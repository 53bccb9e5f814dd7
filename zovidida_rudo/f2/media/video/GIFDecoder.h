#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace F2::media::video {

// Parses a GIF held in memory, LZW-decodes its frames and composes them onto an RGBA canvas the
// size of the logical screen (bytes R, G, B, A per pixel). Works in place on the caller's bytes,
// which must outlive the decoder's use of them. Every write is bounded by the buffers it owns.
class GIFDecoder {
public:
    static constexpr int kExtension = 0x21;
    static constexpr int kImage = 0x2C;
    static constexpr int kTrailer = 0x3B;
    static constexpr int kTableFlag = 0x80;
    static constexpr int kGraphicControl = 0xF9;
    static constexpr int kApplication = 0xFF;
    static constexpr int kDisposeUnspecified = 0;
    static constexpr int kDisposeNone = 1;
    static constexpr int kDisposeBackground = 2;
    static constexpr int kDisposePrevious = 3;
    static constexpr std::size_t kDictionaryBytes = 16384;
    // Larger logical screens or frames are refused: they only make sense as an attack on memory.
    static constexpr std::uint64_t kMaxPixels = 16u * 1024u * 1024u;

    // With data: initialisation pass (0 not a GIF, 1 ready before the first image, -1 no frame).
    // Without data: decodes and composes the next frame (1), or -1 at the end or on a bad frame.
    int decode(const void* data, int size, int skip);

    // LZW-decodes one image's data; at most `capacity` indices are stored. 0 and above is success.
    int loadFrame(const unsigned char** cursor, int* remaining, unsigned char* indexBuffer, std::size_t capacity);
    void parseFrame();

    int getWidth() const { return m_screenWidth; }
    int getHeight() const { return m_screenHeight; }
    int getFrameCount() const { return m_frameCount; }
    int getFrameIndex() const { return m_frameIndex; }
    int getLoopCount() const { return m_loopCount; }
    // Hundredths of a second; negative (ones' complement) when the frame waits for user input.
    int getDelay() const { return m_delay; }
    int getDisposal() const { return m_disposal; }
    int getTransparentIndex() const { return m_transparentIndex; }
    const std::uint8_t* getCanvas() const { return m_canvas.empty() ? nullptr : m_canvas.data(); }

private:
    struct GraphicControl {
        bool present = false;
        int transparentIndex = -1;
        int disposal = 0;
        int delay = 0;
    };

    int nextFrame();
    int readBlocks(bool stopBeforeImage);
    bool readImage(bool decodeIt);
    bool paletteIndicesValid(std::size_t count) const;

    const unsigned char* m_data = nullptr;
    const unsigned char* m_cursor = nullptr;
    int m_remaining = 0;

    int m_screenWidth = 0;
    int m_screenHeight = 0;
    int m_backgroundIndex = 0;
    const unsigned char* m_globalPalette = nullptr;
    int m_globalCount = 0;
    int m_frameCount = 0;
    int m_loopCount = -1;
    int m_frameIndex = -1;
    int m_skip = 0;

    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_interlaced = false;
    const unsigned char* m_palette = nullptr;
    int m_paletteCount = 0;
    int m_transparentIndex = -1;
    int m_disposal = 0;
    int m_delay = 0;
    std::size_t m_decodedCount = 0;
    GraphicControl m_pending;

    std::vector<unsigned char> m_work; // dictionary, then the index buffer
    std::vector<std::uint8_t> m_canvas;
    // The shown frame's disposal, carried out before the next frame is drawn: its area and, for
    // disposal 3, the canvas as it was before that frame.
    int m_shownDisposal = 0;
    int m_shownLeft = 0;
    int m_shownTop = 0;
    int m_shownWidth = 0;
    int m_shownHeight = 0;
    std::vector<std::uint8_t> m_beforeShown;
};

// Plays an animated GIF frame by frame over bytes the caller keeps alive.
class AnimatedGIF {
public:
    // Files larger than this are refused.
    static constexpr unsigned long kMaxFileSize = 64ul * 1024ul * 1024ul;

    bool initialize(const void* data, unsigned long size);
    int getWidth() const;
    int getHeight() const;
    int getFrameNumber() const;
    int getFrameCount() const;
    // True with a frame (canvas pointer and delay in milliseconds stored), or after restarting a
    // repeating animation (nothing stored); false when it has ended.
    bool getNextFrameData(const std::uint8_t** pixels, int* delayMs);

private:
    GIFDecoder m_decoder;
    const void* m_data = nullptr;
    unsigned long m_size = 0;
    int m_repetitions = -1;
    bool m_initialized = false;
};

} // namespace F2::media::video
