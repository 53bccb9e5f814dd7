#include <gtest/gtest.h>

#include <climits>

#include "f2/media/tests/GifWriter.h"
#include "f2/media/video/GIFDecoder.h"

using namespace gif_test;
using F2::media::video::AnimatedGIF;

namespace {

// The RGBA of palette entry i as the test palette defines it.
std::uint32_t colour(int i)
{
    const auto c = [i](int k) { return static_cast<std::uint32_t>((i * 40 + k) & 0xFF); };
    return c(0) | (c(1) << 8) | (c(2) << 16) | 0xFF000000u;
}

std::uint32_t pixelAt(const std::uint8_t* canvas, int width, int x, int y)
{
    const std::uint8_t* p = canvas + (static_cast<std::size_t>(y) * width + x) * 4;
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<std::uint32_t>(p[3]) << 24);
}

Bytes fill(int count, std::uint8_t index) { return Bytes(static_cast<std::size_t>(count), index); }

struct Playback {
    std::vector<int> delays;
    std::vector<std::vector<std::uint32_t>> frames; // canvas snapshots
    int calls = 0;
};

// Pulls frames until the animation ends (or a bound), snapshotting the canvas.
Playback play(AnimatedGIF& gif, int bound = 100)
{
    Playback run;
    const std::uint8_t* pixels = nullptr;
    int delay = 0;
    while (run.calls < bound && gif.getNextFrameData(&pixels, &delay)) {
        ++run.calls;
        if (!pixels)
            continue;
        run.delays.push_back(delay);
        std::vector<std::uint32_t> snapshot;
        for (int y = 0; y < gif.getHeight(); ++y)
            for (int x = 0; x < gif.getWidth(); ++x)
                snapshot.push_back(pixelAt(pixels, gif.getWidth(), x, y));
        run.frames.push_back(snapshot);
        pixels = nullptr;
    }
    return run;
}

} // namespace

TEST(GIFDecoderTest, RefusesWhatIsNotAGif)
{
    const Bytes good = header(2, 2) + image(0, 0, 2, 2, lzw(fill(4, 1))) + trailer();
    Bytes wrongVersion = good;
    wrongVersion[4] = '8';
    const Bytes cases[] = {wrongVersion, Bytes(good.begin(), good.begin() + 13), header(2, 2) + trailer(), Bytes{}};
    for (const Bytes& data : cases) {
        AnimatedGIF gif;
        EXPECT_FALSE(gif.initialize(data.data(), data.size()));
        EXPECT_EQ(gif.getWidth(), -1);
        EXPECT_EQ(gif.getHeight(), -1);
        EXPECT_EQ(gif.getFrameNumber(), -1);
        EXPECT_EQ(gif.getFrameCount(), -1);
        EXPECT_FALSE(gif.getNextFrameData(nullptr, nullptr));
    }
}

TEST(GIFDecoderTest, FramesDelaysAndComposition)
{
    const Bytes data = header(3, 2) + graphicControl(0, 0) + image(0, 0, 3, 2, lzw(Bytes{0, 1, 2, 3, 0, 1})) +
                       graphicControl(1, 5) + image(1, 1, 2, 1, lzw(Bytes{3, 3})) + trailer();
    AnimatedGIF gif;
    ASSERT_TRUE(gif.initialize(data.data(), data.size()));
    EXPECT_EQ(gif.getWidth(), 3);
    EXPECT_EQ(gif.getHeight(), 2);
    EXPECT_EQ(gif.getFrameCount(), 2);
    EXPECT_EQ(gif.getFrameNumber(), -1);
    const Playback run = play(gif);
    ASSERT_EQ(run.frames.size(), 2u);
    EXPECT_EQ(run.delays, (std::vector<int>{66, 50}));
    EXPECT_EQ(run.frames[0], (std::vector<std::uint32_t>{colour(0), colour(1), colour(2), colour(3), colour(0), colour(1)}));
    EXPECT_EQ(run.frames[1], (std::vector<std::uint32_t>{colour(0), colour(1), colour(2), colour(3), colour(3), colour(3)}));
    EXPECT_EQ(gif.getFrameNumber(), 1);
}

TEST(GIFDecoderTest, TransparentPixelsShowWhatLiesBelow)
{
    const Bytes data = header(2, 1) + image(0, 0, 2, 1, lzw(Bytes{0, 0})) + graphicControl(1, 1, 2) +
                       image(0, 0, 2, 1, lzw(Bytes{2, 3})) + trailer();
    AnimatedGIF gif;
    ASSERT_TRUE(gif.initialize(data.data(), data.size()));
    const Playback run = play(gif);
    ASSERT_EQ(run.frames.size(), 2u);
    EXPECT_EQ(run.frames[1], (std::vector<std::uint32_t>{colour(0), colour(3)}));
}

TEST(GIFDecoderTest, DisposalTakesEffectAfterTheFrameAsGIF89aSays)
{
    // A 3 x 1 screen painted with index 0; the middle frame covers the left two pixels with index
    // 1 (its right pixel transparent where noted); the last frame paints the right pixel only.
    constexpr std::uint32_t kClear = 0;
    struct Case {
        const char* name;
        int disposal;
        Bytes middle;
        std::vector<std::uint32_t> shown; // the middle frame
        std::vector<std::uint32_t> after; // the last frame
    };
    const Case cases[] = {
        {"none", 1, Bytes{1, 1}, {colour(1), colour(1), colour(0)}, {colour(1), colour(1), colour(3)}},
        // Cleared to transparent, not to an opaque box of the background colour.
        {"background", 2, Bytes{1, 1}, {colour(1), colour(1), colour(0)}, {kClear, kClear, colour(3)}},
        {"background, transparent pixel", 2, Bytes{1, 2}, {colour(1), colour(0), colour(0)}, {kClear, kClear, colour(3)}},
        {"previous", 3, Bytes{1, 1}, {colour(1), colour(1), colour(0)}, {colour(0), colour(0), colour(3)}},
    };
    for (const Case& c : cases) {
        const Bytes data = header(3, 1, 1, 1) + image(0, 0, 3, 1, lzw(Bytes{0, 0, 0})) +
                           graphicControl(c.disposal, 1, 2) + image(0, 0, 2, 1, lzw(c.middle)) +
                           graphicControl(1, 1) + image(2, 0, 1, 1, lzw(Bytes{3})) + trailer();
        AnimatedGIF gif;
        ASSERT_TRUE(gif.initialize(data.data(), data.size())) << c.name;
        const Playback run = play(gif);
        ASSERT_EQ(run.frames.size(), 3u) << c.name;
        EXPECT_EQ(run.frames[1], c.shown) << c.name;
        EXPECT_EQ(run.frames[2], c.after) << c.name;
    }
}

TEST(GIFDecoderTest, InterlacedRowsLandInPassOrder)
{
    Bytes rows;
    for (int r = 0; r < 10; ++r)
        rows.push_back(static_cast<std::uint8_t>(r));
    const Bytes data = header(1, 10, 3) + image(0, 0, 1, 10, lzw(rows, {.minCodeSize = 4}), true) + trailer();
    AnimatedGIF gif;
    ASSERT_TRUE(gif.initialize(data.data(), data.size()));
    const Playback run = play(gif);
    ASSERT_EQ(run.frames.size(), 1u);
    const int canvasRowOfDecoded[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(run.frames[0][static_cast<std::size_t>(canvasRowOfDecoded[r])], colour(r)) << r;
}

TEST(GIFDecoderTest, FramePastTheEdgeIsClippedRowByRow)
{
    // A 3x2 frame at x=1 on a 2x2 screen: only its first column fits.
    const Bytes data = header(2, 2) + image(0, 0, 2, 2, lzw(fill(4, 0))) + image(1, 0, 3, 2, lzw(Bytes{1, 2, 3, 3, 2, 1})) +
                       image(5, 0, 1, 1, lzw(Bytes{1})) + trailer();
    AnimatedGIF gif;
    ASSERT_TRUE(gif.initialize(data.data(), data.size()));
    const Playback run = play(gif);
    ASSERT_EQ(run.frames.size(), 3u);
    EXPECT_EQ(run.frames[1], (std::vector<std::uint32_t>{colour(0), colour(1), colour(0), colour(3)}));
    EXPECT_EQ(run.frames[2], run.frames[1]); // entirely off screen: nothing drawn
}

TEST(GIFDecoderTest, LoopCounts)
{
    const Bytes frame = image(0, 0, 1, 1, lzw(Bytes{1}));
    struct Case {
        Bytes data;
        int frames;
    };
    const Case cases[] = {
        {header(1, 1) + frame + trailer(), 1},
        {header(1, 1) + loop(2) + frame + trailer(), 3},
        {header(1, 1) + frame + loop(2) + trailer(), 1}, // after the first image: ignored
        {header(1, 1) + loop(0) + frame + trailer(), 50}, // without end (bounded here)
    };
    for (const Case& c : cases) {
        AnimatedGIF gif;
        ASSERT_TRUE(gif.initialize(c.data.data(), c.data.size()));
        const Playback run = play(gif, 99);
        EXPECT_EQ(static_cast<int>(run.frames.size()), c.frames);
    }
}

TEST(GIFDecoderTest, MissingTrailerStillPlays)
{
    const Bytes data = header(1, 1) + image(0, 0, 1, 1, lzw(Bytes{1})) + image(0, 0, 1, 1, lzw(Bytes{2}));
    AnimatedGIF gif;
    ASSERT_TRUE(gif.initialize(data.data(), data.size()));
    EXPECT_EQ(gif.getFrameCount(), -2);
    EXPECT_EQ(play(gif).frames.size(), 2u);
}

TEST(GIFDecoderTest, BadImageDataFailsTheFrame)
{
    Bytes invalidCode = lzw(Bytes{1, 1});
    // Replace the data with: clear (4), then code 7 while the next free entry is 6.
    invalidCode = Bytes{2, 1, static_cast<std::uint8_t>(4 | (7 << 3)), 0};
    Bytes badIndex = lzw(Bytes{1, 3}); // palette of 2 entries, index 3 is outside it
    struct Case {
        const char* name;
        Bytes data;
    };
    const Case cases[] = {
        {"code size 1", header(1, 1) + image(0, 0, 1, 1, lzw(Bytes{1}, {.minCodeSize = 1})) + trailer()},
        {"code size 9", header(1, 1) + image(0, 0, 1, 1, Bytes{9, 2, 0, 0, 0}) + trailer()},
        {"no clear code", header(1, 1) + image(0, 0, 1, 1, lzw(Bytes{1}, {.startWithClear = false})) + trailer()},
        {"invalid code", header(1, 1) + image(0, 0, 1, 1, invalidCode) + trailer()},
        // Clear (4), the root code 1, then 7: one above the next free entry (6), which only a
        // code right after a root code can reach.
        {"invalid code after a root code", header(3, 1) + image(0, 0, 3, 1, Bytes{2, 2, 0xCC, 0x01, 0}) + trailer()},
        {"palette index", header(2, 1, 0) + image(0, 0, 2, 1, badIndex) + trailer()},
        {"no colour table", header(1, 1, -1) + image(0, 0, 1, 1, lzw(Bytes{1})) + trailer()},
    };
    for (const Case& c : cases) {
        AnimatedGIF gif;
        if (!gif.initialize(c.data.data(), c.data.size()))
            continue; // refused up front is fine too
        EXPECT_EQ(play(gif).frames.size(), 0u) << c.name;
    }
}

TEST(GIFDecoderTest, FullTableKeepsTwelveBitCodes)
{
    Bytes indices;
    for (int i = 0; i < 5000; ++i)
        indices.push_back(static_cast<std::uint8_t>((i * 7) % 256));
    const Bytes data = header(100, 50, 7) + image(0, 0, 100, 50, lzw(indices, {.minCodeSize = 8})) + trailer();
    AnimatedGIF gif;
    ASSERT_TRUE(gif.initialize(data.data(), data.size()));
    const Playback run = play(gif);
    ASSERT_EQ(run.frames.size(), 1u);
    for (std::size_t i = 0; i < indices.size(); ++i)
        ASSERT_EQ(run.frames[0][i], colour(indices[i]) | 0xFF000000u) << i;
}

TEST(GIFDecoderTest, MoreDataThanTheFrameIsNotWrittenPastIt)
{
    // 1x1 frame whose data decodes to 300 indices, then a clear-separated second image.
    const Bytes data = header(1, 1) + image(0, 0, 1, 1, lzw(fill(300, 1), {.clearEvery = 50})) + image(0, 0, 1, 1, lzw(Bytes{2})) + trailer();
    AnimatedGIF gif;
    ASSERT_TRUE(gif.initialize(data.data(), data.size()));
    const Playback run = play(gif);
    ASSERT_EQ(run.frames.size(), 2u);
    EXPECT_EQ(run.frames[0][0], colour(1));
    EXPECT_EQ(run.frames[1][0], colour(2));
}

TEST(GIFDecoderTest, TruncatedFilesAreRefusedOrEndCleanly)
{
    const Bytes data = header(4, 4) + loop(1) + graphicControl(2, 3, 1) + image(0, 0, 4, 4, lzw(fill(16, 2))) +
                       image(1, 1, 2, 2, lzw(Bytes{3, 0, 1, 2}), true, 1) + trailer();
    for (std::size_t cut = 0; cut <= data.size(); ++cut) {
        // An exact-size copy, so a read past the end is caught by the sanitizers.
        std::vector<std::uint8_t> copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(cut));
        AnimatedGIF gif;
        if (gif.initialize(copy.data(), copy.size())) {
            EXPECT_LE(play(gif).frames.size(), 4u) << cut;
        }
    }
}

TEST(GIFDecoderTest, HugeScreensAreRefused)
{
    const Bytes data = header(65535, 65535) + image(0, 0, 1, 1, lzw(Bytes{1})) + trailer();
    AnimatedGIF gif;
    EXPECT_FALSE(gif.initialize(data.data(), data.size()));
    const Bytes hugeFrame = header(1, 1) + image(0, 0, 65535, 65535, lzw(Bytes{1})) + trailer();
    EXPECT_FALSE(gif.initialize(hugeFrame.data(), hugeFrame.size()));
}
