#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace F2::renderer {

// RGBA pixels to GPU block-compressed data and back, and the BC7 cache file of a texture.
class BlockCompression {
public:
    enum Type : std::uint32_t { BC1 = 0, BC3 = 1, BC7 = 2 };
    enum Level : std::uint32_t { Fastest = 0, Fast = 1, Normal = 2, Slow = 3, Slowest = 4 };
    // The GPU's BC1 decoder the encoder should aim at.
    enum class BC1Mode { Ideal, NVIDIA, AMD };

    static constexpr std::uint32_t MaxSide = 16384;

    void initialize(Type type, Level level);
    // Null when a side is not a multiple of 4.
    const std::uint8_t* compress(Type type, Level level, const std::uint8_t* rgba, unsigned width, unsigned height);
    const std::uint8_t* decompress(Type type, const std::uint8_t* blocks, unsigned width, unsigned height);
    const std::uint8_t* loadFile(const std::string& path, const std::string& key, unsigned& width, unsigned& height);
    bool saveFile(const std::string& path, const std::string& key, const std::uint8_t* blocks, unsigned width,
                  unsigned height) const;

    // Upper-cased vendor test on the rendering hardware's name: "NVIDIA" wins over "AMD".
    static BC1Mode bc1ModeFor(const std::string& hardwareName);
    // Where initialize reads the hardware name from (the swap chain in the application).
    static void setHardwareNameProvider(std::function<std::string()> provider);
    static BC1Mode currentBC1Mode();

    Type type() const { return m_type; }
    int bc1Quality() const { return m_bc1Quality; }

private:
    Type m_type = BC7;
    int m_bc1Quality = 10;
    struct BC7Parameters {
        int refinements = 2;
        bool tryAllPBits = true;
    } m_bc7;
    std::vector<std::uint8_t> m_buffer;
};

} // namespace F2::renderer
