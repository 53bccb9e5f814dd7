#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <cstring>
#include <unistd.h>

#include "f2/renderer/bc/BlockCompression.h"

using F2::renderer::BlockCompression;
namespace fs = std::filesystem;

namespace {

const std::string Key = "0123456789abcdef0123456789abcdef";

std::vector<std::uint8_t> gradient(unsigned width, unsigned height, bool alpha)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            std::uint8_t* p = &rgba[(y * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 255 / std::max(1u, width - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / std::max(1u, height - 1));
            p[2] = static_cast<std::uint8_t>((x + y) * 3);
            p[3] = alpha ? static_cast<std::uint8_t>(255 - x * 4) : 255;
        }
    return rgba;
}

double rmse(const std::uint8_t* a, const std::uint8_t* b, std::size_t count)
{
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum / static_cast<double>(count));
}

class TempDir {
public:
    TempDir() : path(fs::temp_directory_path() / ("kestrel-bc-" + std::to_string(::getpid())))
    {
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
    fs::path path;
};

} // namespace

TEST(BlockCompression, SidesMustBeMultiplesOfFour)
{
    BlockCompression codec;
    const auto rgba = gradient(32, 32, true);
    EXPECT_EQ(codec.compress(BlockCompression::BC7, BlockCompression::Fast, rgba.data(), 30, 32), nullptr);
    EXPECT_EQ(codec.decompress(BlockCompression::BC7, rgba.data(), 32, 30), nullptr);
    struct Case {
        BlockCompression::Type type;
        std::size_t blockBytes;
    } cases[] = {{BlockCompression::BC1, 8}, {BlockCompression::BC3, 16}, {BlockCompression::BC7, 16}};
    for (const auto& c : cases) {
        const auto* blocks = codec.compress(c.type, BlockCompression::Normal, rgba.data(), 4, 4);
        ASSERT_NE(blocks, nullptr);
        // One block; BC1 fills only the first half of the 16-byte buffer.
        EXPECT_EQ(c.blockBytes == 8 ? std::vector<std::uint8_t>(blocks + 8, blocks + 16)
                                    : std::vector<std::uint8_t>(8, 0),
                  std::vector<std::uint8_t>(8, 0));
    }
}

TEST(BlockCompression, RoundTripsWithinError)
{
    const unsigned w = 64;
    const unsigned h = 32;
    const auto translucent = gradient(w, h, true);
    const auto opaque = gradient(w, h, false);
    struct Case {
        BlockCompression::Type type;
        BlockCompression::Level level;
        double maxError;
        bool alpha;
    } cases[] = {
        {BlockCompression::BC7, BlockCompression::Fastest, 6.0, true},
        {BlockCompression::BC7, BlockCompression::Normal, 5.0, true},
        {BlockCompression::BC7, BlockCompression::Slowest, 5.0, true},
        {BlockCompression::BC3, BlockCompression::Normal, 8.0, true},
        {BlockCompression::BC1, BlockCompression::Normal, 8.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + static_cast<int>(c.level));
        const auto& rgba = c.alpha ? translucent : opaque;
        BlockCompression codec;
        const auto* blocks = codec.compress(c.type, c.level, rgba.data(), w, h);
        ASSERT_NE(blocks, nullptr);
        const std::vector<std::uint8_t> copy(blocks, blocks + w * h);
        BlockCompression decoder;
        const auto* pixels = decoder.decompress(c.type, copy.data(), w, h);
        ASSERT_NE(pixels, nullptr);
        if (c.alpha) {
            EXPECT_LT(rmse(pixels, rgba.data(), w * h * 4), c.maxError);
        } else {
            for (std::size_t i = 0; i < w * h; ++i)
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_LE(std::abs(pixels[i * 4 + ch] - rgba[i * 4 + ch]), 40);
        }
    }
}

TEST(BlockCompression, BC7OfRandomBlocksStaysClose)
{
    std::mt19937 random(7);
    std::vector<std::uint8_t> rgba(16 * 16 * 4);
    for (auto& b : rgba)
        b = static_cast<std::uint8_t>(random() & 0xFF);
    BlockCompression codec;
    const auto* blocks = codec.compress(BlockCompression::BC7, BlockCompression::Slowest, rgba.data(), 16, 16);
    const std::vector<std::uint8_t> copy(blocks, blocks + 256);
    const auto* pixels = codec.decompress(BlockCompression::BC7, copy.data(), 16, 16);
    // Noise is the worst case for one subset; the error stays well below the noise itself (~104).
    EXPECT_LT(rmse(pixels, rgba.data(), rgba.size()), 70.0);
}

TEST(BlockCompression, CacheFileRoundTripsAndRefusesBadInput)
{
    TempDir dir;
    const auto rgba = gradient(64, 32, true);
    BlockCompression codec;
    const auto* blocks = codec.compress(BlockCompression::BC7, BlockCompression::Fast, rgba.data(), 64, 32);
    const std::vector<std::uint8_t> data(blocks, blocks + 64 * 32);
    const std::string path = dir.file("a.png.bc7");
    ASSERT_TRUE(codec.saveFile(path, Key, data.data(), 64, 32));
    EXPECT_EQ(fs::file_size(path), 2096u);

    unsigned width = 0;
    unsigned height = 0;
    const auto* loaded = codec.loadFile(path, Key, width, height);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(width, 64u);
    EXPECT_EQ(height, 32u);
    EXPECT_EQ(std::vector<std::uint8_t>(loaded, loaded + data.size()), data);

    for (const std::string& key : {Key.substr(1), Key + "0"}) {
        EXPECT_EQ(codec.loadFile(path, key, width, height), nullptr);
        EXPECT_FALSE(codec.saveFile(dir.file("b.bc7"), key, data.data(), 64, 32));
        EXPECT_FALSE(fs::exists(dir.file("b.bc7")));
    }
    std::string other = Key;
    other[31] = 'x';
    width = height = 0;
    EXPECT_EQ(codec.loadFile(path, other, width, height), nullptr);
    EXPECT_EQ(width, 64u) << "the header is still read";

    fs::resize_file(path, 2095);
    EXPECT_EQ(codec.loadFile(path, Key, width, height), nullptr);
    EXPECT_EQ(codec.loadFile(dir.file("missing.bc7"), Key, width, height), nullptr);
}

TEST(BlockCompression, HostileHeadersAreRefused)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::uint32_t width, height;
        std::size_t dataBytes;
    } cases[] = {
        // 0x10000 x 0x10000 wraps to 0 in 32 bits: a 48-byte-plus file would otherwise match.
        {"size wraps in 32 bits", 0x10000, 0x10000, 4},
        {"side not a multiple of 4", 6, 8, 48},
        {"side above 16384", 16388, 4, 16},
        {"zero side", 0, 4, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> file(48 + c.dataBytes, 0);
        std::memcpy(file.data(), "bc7_data", 8);
        for (int i = 0; i < 4; ++i) {
            file[8 + i] = static_cast<std::uint8_t>(c.width >> (8 * i));
            file[12 + i] = static_cast<std::uint8_t>(c.height >> (8 * i));
        }
        std::memcpy(file.data() + 16, Key.data(), 32);
        const std::string path = dir.file("hostile.bc7");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                    static_cast<std::streamsize>(file.size()));
        BlockCompression codec;
        unsigned width = 0;
        unsigned height = 0;
        EXPECT_EQ(codec.loadFile(path, Key, width, height), nullptr);
    }
}

TEST(BlockCompression, VendorTest)
{
    struct Case {
        const char* name;
        BlockCompression::BC1Mode mode;
    } cases[] = {
        {"NVIDIA GeForce", BlockCompression::BC1Mode::NVIDIA},
        {"nvidia quadro", BlockCompression::BC1Mode::NVIDIA},
        {"AMD Radeon", BlockCompression::BC1Mode::AMD},
        {"amd and nvidia", BlockCompression::BC1Mode::NVIDIA},
        {"llvmpipe", BlockCompression::BC1Mode::Ideal},
        {"", BlockCompression::BC1Mode::Ideal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlockCompression::bc1ModeFor(c.name), c.mode) << c.name;
}

TEST(BlockCompression, ParallelJobsShareOneSetUp)
{
    const auto rgba = gradient(32, 32, true);
    std::vector<std::thread> threads;
    std::vector<std::vector<std::uint8_t>> results(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            BlockCompression codec;
            const auto* blocks = codec.compress(BlockCompression::BC7, BlockCompression::Normal, rgba.data(), 32, 32);
            results[static_cast<std::size_t>(t)].assign(blocks, blocks + 32 * 32);
        });
    for (auto& thread : threads)
        thread.join();
    for (int t = 1; t < 4; ++t)
        EXPECT_EQ(results[static_cast<std::size_t>(t)], results[0]);
}
