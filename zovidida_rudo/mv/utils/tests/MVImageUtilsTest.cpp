#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "mv/io/MemoryFileDevice.h"
#include "mv/utils/MVImageUtils.h"

namespace F2 {
namespace {

using Pixels = std::vector<unsigned char>;

Pixels gradient(int width, int height)
{
    Pixels pixels(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = static_cast<unsigned char>(x * 40 + y);
            p[1] = static_cast<unsigned char>(y * 50);
            p[2] = static_cast<unsigned char>((x * 7 + y * 13) & 255);
            p[3] = 100;
        }
    }
    return pixels;
}

TEST(MVImageUtilsTest, FormatFromName)
{
    const struct {
        const char* name;
        MVImageFileFormat format;
    } cases[] = {
        {"a.png", IMAGE_FORMAT_PNG},       {"abc", IMAGE_FORMAT_UNKNOWN},   {"x.JPEG", IMAGE_FORMAT_JPEG},
        {"x.webp", IMAGE_FORMAT_UNKNOWN},  {"x.Png", IMAGE_FORMAT_UNKNOWN}, {"picture.icon.png", IMAGE_FORMAT_ICO},
        {"photo.jpg", IMAGE_FORMAT_JPEG},  {".png", IMAGE_FORMAT_PNG},      {"ICON.ICO", IMAGE_FORMAT_ICO},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MVImageUtils::GetImageFormatFromName(c.name), c.format) << c.name;
}

TEST(MVImageUtilsTest, FormatFromContent)
{
    const struct {
        std::string head;
        MVImageFileFormat format;
    } cases[] = {
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\0", 12), IMAGE_FORMAT_PNG},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), IMAGE_FORMAT_UNKNOWN},
        {std::string("\0\0\1\0\0\0\0\0\0\0\0\0", 12), IMAGE_FORMAT_ICO},
        {std::string("\xFF\xD8\xFF\xE0\0\0\0\0\0\0\0\0", 12), IMAGE_FORMAT_JPEG},
        {std::string("RIFF\x10\0\0\0WEBPVP8 ", 12), IMAGE_FORMAT_WEBP},
        {std::string("RIFF\x10\0\0\0WAVEfmt ", 12), IMAGE_FORMAT_UNKNOWN},
        {"GIF89a......", IMAGE_FORMAT_UNKNOWN},
    };

    char pattern[] = "/tmp/imageutilsXXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::filesystem::path dir(pattern);
    int index = 0;
    for (const auto& c : cases) {
        const std::string path = (dir / ("f" + std::to_string(index++))).string();
        std::ofstream(path, std::ios::binary) << c.head;
        EXPECT_EQ(MVImageUtils::GetImageFormat(path), c.format) << index;

        io::MemoryFileDevice device;
        ASSERT_TRUE(device.open("mem", io::IODevice::Read | io::IODevice::Write));
        device.write(c.head.data(), static_cast<int64_t>(c.head.size()));
        device.seek(0);
        EXPECT_EQ(MVImageUtils::GetImageFormat(&device), c.format) << index;
        EXPECT_EQ(device.position(), 0); // peeked, not read
    }
    EXPECT_EQ(MVImageUtils::GetImageFormat((dir / "missing.png").string()), IMAGE_FORMAT_UNKNOWN);
    EXPECT_EQ(MVImageUtils::GetImageFormat(static_cast<io::IODevice*>(nullptr)), IMAGE_FORMAT_UNKNOWN);

    MVImageUtils::setResourcePeeker([](const std::string& name, size_t, std::string& head) {
        if (name != "res/icon")
            return false;
        head.assign("\xFF\xD8\xFF\0\0\0\0\0\0\0\0\0", 12);
        return true;
    });
    EXPECT_EQ(MVImageUtils::GetImageFormat("res/icon"), IMAGE_FORMAT_JPEG);
    EXPECT_EQ(MVImageUtils::GetImageFormat((dir / "f0").string()), IMAGE_FORMAT_PNG);
    MVImageUtils::setResourcePeeker(nullptr);
    std::filesystem::remove_all(dir);
}

TEST(MVImageUtilsTest, ShrinkAveragesCoveredArea)
{
    const Pixels src = gradient(4, 4);
    Pixels dst(2 * 2 * 4, 0);
    MVImageUtils::resize(src.data(), 4, 4, dst.data(), 2, 2);
    auto at = [&](int x, int y, int c) { return unsigned(src[(size_t(y) * 4 + size_t(x)) * 4 + size_t(c)]); };
    for (int c = 0; c < 3; ++c) {
        const unsigned topLeft = (at(0, 0, c) + at(1, 0, c) + at(0, 1, c) + at(1, 1, c)) / 4;
        EXPECT_EQ(dst[size_t(c)], topLeft);
        // Bottom right: columns and rows 2 and 3 weigh 256 and 255.
        const unsigned weighted = at(2, 2, c) * 256 * 256 + at(3, 2, c) * 255 * 256 + at(2, 3, c) * 256 * 255
                                + at(3, 3, c) * 255 * 255;
        EXPECT_EQ(dst[12 + size_t(c)], weighted / (256 * 256 + 255 * 256 + 256 * 255 + 255 * 255));
    }
    EXPECT_EQ(dst[3], 255);
    EXPECT_EQ(dst[15], 255);
}

TEST(MVImageUtilsTest, EnlargeIsBilinearAndOpaque)
{
    Pixels src = gradient(2, 2);
    for (size_t i = 3; i < src.size(); i += 4)
        src[i] = 0;
    Pixels dst(4 * 4 * 4, 0);
    MVImageUtils::resize(src.data(), 2, 2, dst.data(), 4, 4);
    for (size_t i = 3; i < dst.size(); i += 4)
        EXPECT_EQ(dst[i], 255);
    EXPECT_EQ(dst[0], src[0]); // the first output pixel sits on the first source pixel
    // Column 1 lies halfway between source columns 0 and 1.
    EXPECT_EQ(dst[4], (unsigned(src[0]) * 128 * 256 + unsigned(src[4]) * 128 * 256) >> 16);
}

TEST(MVImageUtilsTest, DegenerateSizesStayInBounds)
{
    Pixels dst(8 * 8 * 4, 7);
    const Pixels src = gradient(4, 4);
    for (auto [w1, h1, w2, h2] : {std::array{0, 4, 2, 2}, {4, -1, 2, 2}, {4, 4, 0, 2}, {4, 4, 2, -3}}) {
        MVImageUtils::resize(src.data(), w1, h1, dst.data(), w2, h2);
        EXPECT_TRUE(std::all_of(dst.begin(), dst.end(), [](unsigned char b) { return b == 7; }));
    }
    // One pixel wide or high sources, enlarged both ways: the edge repeats.
    const Pixels column = gradient(1, 3);
    MVImageUtils::resize(column.data(), 1, 3, dst.data(), 8, 8);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(dst[size_t(x) * 4], column[0]);
    const Pixels single = gradient(1, 1);
    MVImageUtils::resize(single.data(), 1, 1, dst.data(), 8, 8);
    for (size_t i = 0; i < dst.size(); i += 4)
        EXPECT_EQ(dst[i + 1], single[1]);
    // Extreme reduction: every weight is shifted and still sums without overflow.
    const Pixels wide = gradient(3000, 3000);
    Pixels tiny(4, 0);
    MVImageUtils::resize(wide.data(), 3000, 3000, tiny.data(), 1, 1);
    EXPECT_EQ(tiny[3], 255);
}

TEST(MVImageUtilsTest, ConcurrentResizesDoNotInterfere)
{
    const Pixels src = gradient(37, 23);
    Pixels expectedSmall(13 * 7 * 4), expectedLarge(91 * 50 * 4);
    MVImageUtils::resize(src.data(), 37, 23, expectedSmall.data(), 13, 7);
    MVImageUtils::resize(src.data(), 37, 23, expectedLarge.data(), 91, 50);
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const bool small = (i + t) % 2 == 0;
                Pixels out(small ? expectedSmall.size() : expectedLarge.size());
                MVImageUtils::resize(src.data(), 37, 23, out.data(), small ? 13 : 91, small ? 7 : 50);
                if (out != (small ? expectedSmall : expectedLarge))
                    ++mismatches;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}

TEST(MVImageUtilsTest, CopyFlipAndRecolour)
{
    const Pixels src = gradient(3, 2);
    auto copied = MVImageUtils::copy(src.data(), 3, 2);
    ASSERT_TRUE(copied);
    EXPECT_EQ(std::memcmp(copied.get(), src.data(), src.size()), 0);

    auto flipped = MVImageUtils::flipVertical(src.data(), 3, 2);
    ASSERT_TRUE(flipped);
    EXPECT_EQ(std::memcmp(flipped.get(), src.data() + 12, 12), 0);
    EXPECT_EQ(std::memcmp(flipped.get() + 12, src.data(), 12), 0);
    auto oneRow = MVImageUtils::flipVertical(src.data(), 3, 1);
    EXPECT_EQ(std::memcmp(oneRow.get(), src.data(), 12), 0);
    EXPECT_FALSE(MVImageUtils::flipVertical(src.data(), 0, 2));
    EXPECT_FALSE(MVImageUtils::copy(src.data(), 3, -1));

    unsigned char pixels[] = {10, 20, 30, 255, 10, 20, 30, 0, 255, 255, 255, 255, 0, 0, 0, 255, 90, 90, 90, 128};
    MVImageUtils::setTransparentColor(pixels, 2, 1, 2, 3);
    EXPECT_EQ(std::vector<unsigned char>(pixels, pixels + 8), (std::vector<unsigned char>{10, 20, 30, 255, 1, 2, 3, 0}));
    MVImageUtils::convertGrayscaleToAlpha(pixels + 8, 3);
    EXPECT_EQ(std::vector<unsigned char>(pixels + 8, pixels + 20),
              (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 128}));
}

TEST(MVImageUtilsTest, StackBlur)
{
    EXPECT_EQ(stackblur_mul[0], 512);
    EXPECT_EQ(stackblur_mul[3], 512);
    EXPECT_EQ(stackblur_shr[2], 12);
    EXPECT_EQ(stackblur_shr[3], 13);

    // A flat image stays flat whatever the radius, edges included.
    for (unsigned radius : {1u, 3u, 254u, 1000u}) {
        for (auto [w, h] : {std::array{1u, 1u}, {1u, 9u}, {9u, 1u}, {5u, 4u}}) {
            Pixels flat(size_t(w) * h * 4);
            for (size_t i = 0; i < flat.size(); ++i)
                flat[i] = static_cast<unsigned char>(40 + i % 4);
            const Pixels before = flat;
            std::vector<unsigned char> stack((size_t(std::min(radius, 254u)) * 2 + 1) * 4);
            for (int step = 1; step <= 2; ++step)
                for (int core = 0; core < 2; ++core)
                    stackblurJob(flat.data(), w, h, radius, 2, core, step, stack.data());
            EXPECT_EQ(flat, before) << radius << " " << w << "x" << h;
        }
    }

    // A single bright pixel spreads symmetrically and its neighbours gain.
    Pixels spot(7 * 1 * 4, 0);
    spot[3 * 4] = 255;
    stackblurJob(spot.data(), 7, 1, 2, 1, 0, 1, nullptr);
    EXPECT_GT(spot[3 * 4], spot[2 * 4]);
    EXPECT_EQ(spot[2 * 4], spot[4 * 4]);
    EXPECT_EQ(spot[1 * 4], spot[5 * 4]);
    EXPECT_GT(spot[1 * 4], 0);
    EXPECT_EQ(spot[0], 0);

    // Steps other than 1 and 2, and stackblur itself, change nothing.
    Pixels image = gradient(5, 5);
    const Pixels original = image;
    stackblurJob(image.data(), 5, 5, 2, 1, 0, 3, nullptr);
    MVImageUtils::stackblur(image.data(), 5, 5, 2, 1);
    EXPECT_EQ(image, original);
}

} // namespace
} // namespace F2
