#include "f2/renderer/bc/BlockCompression.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <squish.h>

#include "f2/renderer/bc/BC7.h"

namespace F2::renderer {

namespace {

constexpr char Magic[8] = {'b', 'c', '7', '_', 'd', 'a', 't', 'a'};
constexpr std::size_t HeaderSize = 48;
constexpr std::size_t KeySize = 32;

std::once_flag g_setup;
std::mutex g_providerMutex;
std::function<std::string()> g_provider;
BlockCompression::BC1Mode g_bc1Mode = BlockCompression::BC1Mode::Ideal;

// Process-wide codec state, set once before any job encodes.
void setUpCodecs()
{
    std::call_once(g_setup, [] {
        std::function<std::string()> provider;
        {
            std::lock_guard lock(g_providerMutex);
            provider = g_provider;
        }
        g_bc1Mode = BlockCompression::bc1ModeFor(provider ? provider() : std::string());
    });
}

int squishFlags(int quality)
{
    if (quality >= 15)
        return squish::kColourIterativeClusterFit;
    if (quality >= 10)
        return squish::kColourClusterFit;
    return squish::kColourRangeFit;
}

void putU32(std::uint8_t* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t getU32(const std::uint8_t* at)
{
    return at[0] | (static_cast<std::uint32_t>(at[1]) << 8) | (static_cast<std::uint32_t>(at[2]) << 16) |
           (static_cast<std::uint32_t>(at[3]) << 24);
}

bool validSides(unsigned width, unsigned height)
{
    return width % 4 == 0 && height % 4 == 0;
}

} // namespace

BlockCompression::BC1Mode BlockCompression::bc1ModeFor(const std::string& hardwareName)
{
    std::string upper = hardwareName;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    if (upper.find("NVIDIA") != std::string::npos)
        return BC1Mode::NVIDIA;
    if (upper.find("AMD") != std::string::npos)
        return BC1Mode::AMD;
    return BC1Mode::Ideal;
}

void BlockCompression::setHardwareNameProvider(std::function<std::string()> provider)
{
    std::lock_guard lock(g_providerMutex);
    g_provider = std::move(provider);
}

BlockCompression::BC1Mode BlockCompression::currentBC1Mode()
{
    setUpCodecs();
    return g_bc1Mode;
}

void BlockCompression::initialize(Type type, Level level)
{
    m_type = type;
    setUpCodecs();
    if (type == BC7) {
        static constexpr int refinements[5] = {0, 1, 2, 3, 4};
        m_bc7.refinements = level <= Slowest ? refinements[level] : 0;
        m_bc7.tryAllPBits = level >= Normal && level <= Slowest;
    } else {
        // The chosen BC1 mode is kept, but the block codec has one way of encoding for all GPUs.
        static constexpr int qualities[5] = {0, 4, 10, 15, 18};
        m_bc1Quality = level <= Slowest ? qualities[level] : 10;
    }
}

const std::uint8_t* BlockCompression::compress(Type type, Level level, const std::uint8_t* rgba, unsigned width,
                                               unsigned height)
{
    if (!validSides(width, height) || rgba == nullptr)
        return nullptr;
    initialize(type, level);
    m_buffer.assign(static_cast<std::size_t>(width) * height, 0);
    std::uint8_t* out = m_buffer.data();
    std::uint8_t pixels[64];
    const int flags = squishFlags(m_bc1Quality);
    for (unsigned by = 0; by < height; by += 4) {
        for (unsigned bx = 0; bx < width; bx += 4) {
            for (unsigned row = 0; row < 4; ++row)
                std::memcpy(pixels + row * 16, rgba + ((static_cast<std::size_t>(by) + row) * width + bx) * 4, 16);
            switch (type) {
            case BC1:
                squish::Compress(pixels, out, squish::kDxt1 | flags);
                out += 8;
                break;
            case BC3:
                squish::Compress(pixels, out, squish::kDxt5 | flags);
                out += 16;
                break;
            case BC7:
                bc7::encodeBlockMode6(pixels, out, m_bc7.refinements, m_bc7.tryAllPBits);
                out += 16;
                break;
            }
        }
    }
    return m_buffer.data();
}

const std::uint8_t* BlockCompression::decompress(Type type, const std::uint8_t* blocks, unsigned width,
                                                 unsigned height)
{
    if (!validSides(width, height) || blocks == nullptr)
        return nullptr;
    initialize(type, Normal);
    m_buffer.assign(static_cast<std::size_t>(width) * height * 4, 0);
    const std::uint8_t* in = blocks;
    std::uint8_t pixels[64];
    for (unsigned by = 0; by < height; by += 4) {
        for (unsigned bx = 0; bx < width; bx += 4) {
            switch (type) {
            case BC1:
                squish::Decompress(pixels, in, squish::kDxt1);
                in += 8;
                break;
            case BC3:
                squish::Decompress(pixels, in, squish::kDxt5);
                in += 16;
                break;
            case BC7:
                bc7::decodeBlock(in, pixels);
                in += 16;
                break;
            }
            for (unsigned row = 0; row < 4; ++row)
                std::memcpy(m_buffer.data() + ((static_cast<std::size_t>(by) + row) * width + bx) * 4, pixels + row * 16,
                            16);
        }
    }
    return m_buffer.data();
}

const std::uint8_t* BlockCompression::loadFile(const std::string& path, const std::string& key, unsigned& width,
                                               unsigned& height)
{
    if (key.size() != KeySize)
        return nullptr;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return nullptr;
    const std::uint64_t fileSize = std::filesystem::file_size(path, error);
    if (error || fileSize <= HeaderSize)
        return nullptr;
    std::ifstream in(path, std::ios::binary);
    std::uint8_t header[HeaderSize];
    if (!in.read(reinterpret_cast<char*>(header), HeaderSize) || std::memcmp(header, Magic, sizeof(Magic)) != 0)
        return nullptr;
    width = getU32(header + 8);
    height = getU32(header + 12);
    // Sides the cache never writes, and sizes that would wrap, are refused before reading on.
    if (width == 0 || height == 0 || width > MaxSide || height > MaxSide || !validSides(width, height))
        return nullptr;
    const std::uint64_t expected = static_cast<std::uint64_t>(width) * height + HeaderSize;
    if (fileSize != expected)
        return nullptr;
    const std::string stored(reinterpret_cast<const char*>(header + 16), strnlen(reinterpret_cast<const char*>(header + 16), KeySize));
    if (stored != key.substr(0, strnlen(key.c_str(), KeySize)))
        return nullptr;
    m_buffer.resize(static_cast<std::size_t>(width) * height);
    if (!in.read(reinterpret_cast<char*>(m_buffer.data()), static_cast<std::streamsize>(m_buffer.size())))
        return nullptr;
    return m_buffer.data();
}

bool BlockCompression::saveFile(const std::string& path, const std::string& key, const std::uint8_t* blocks,
                                unsigned width, unsigned height) const
{
    if (key.size() != KeySize || blocks == nullptr)
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    std::uint8_t header[HeaderSize];
    std::memcpy(header, Magic, sizeof(Magic));
    putU32(header + 8, width);
    putU32(header + 12, height);
    std::memcpy(header + 16, key.data(), KeySize);
    out.write(reinterpret_cast<const char*>(header), HeaderSize);
    out.write(reinterpret_cast<const char*>(blocks), static_cast<std::streamsize>(static_cast<std::size_t>(width) * height));
    return static_cast<bool>(out);
}

} // namespace F2::renderer
