#include "f2-platforms/renderer/METAL/MetalTextureFormat.h"

#include <algorithm>
#include <array>
#include <bit>

namespace F2::renderer::Metal {

namespace {

using Size = std::uint32_t (*)(std::uint32_t, std::uint32_t);

template <std::uint32_t Bytes>
std::uint32_t Plain(std::uint32_t w, std::uint32_t h)
{
    return w * h * Bytes;
}

// 8 bytes per 4 x 4 block.
std::uint32_t Blocks8(std::uint32_t w, std::uint32_t h)
{
    return ((2 * w + 6) & ~7u) * ((h + 3) >> 2);
}

// 16 bytes per 4 x 4 block.
std::uint32_t Blocks16(std::uint32_t w, std::uint32_t h)
{
    return ((4 * w + 12) & ~15u) * ((h + 3) >> 2);
}

std::uint32_t Pvrtc2(std::uint32_t w, std::uint32_t h)
{
    return (std::max(w, 16u) * std::max(h, 8u) * 2 + 7) >> 3;
}

std::uint32_t Pvrtc4(std::uint32_t w, std::uint32_t h)
{
    return (std::max(w, 8u) * std::max(h, 8u) * 4 + 7) >> 3;
}

std::uint32_t Pvrtc2V2(std::uint32_t w, std::uint32_t h)
{
    return ((w + 7) & ~7u) * ((h + 3) >> 2);
}

constexpr MetalTextureFormat Entry(std::uint64_t pixelFormat, std::uint32_t bits, Size size, bool compressed = false)
{
    return MetalTextureFormat{pixelFormat, bits, size, compressed};
}

const std::array<MetalTextureFormat, api::TextureFormatCount> Table{
    Entry(0, 0, nullptr),          // None
    Entry(0, 24, Plain<3>),        // RGB8
    Entry(70, 32, Plain<4>),       // RGBA8: RGBA8Unorm
    Entry(10, 8, Plain<1>),        // L8: R8Unorm
    Entry(30, 16, Plain<2>),       // LA8: RG8Unorm
    Entry(0, 16, Plain<2>),        // RGB565
    Entry(0, 16, Plain<2>),        // RGBA4
    Entry(0, 16, Plain<2>),        // RGB5_A1
    Entry(250, 16, Plain<2>),      // Depth16: Depth16Unorm
    Entry(0, 32, Plain<4>),        // Depth24
    Entry(0, 32, Plain<4>),        // Depth32
    Entry(0, 8, Plain<1>),         // Stencil1
    Entry(0, 8, Plain<1>),         // Stencil4
    Entry(253, 8, Plain<1>),       // Stencil8
    Entry(255, 32, Plain<4>),      // Depth24Stencil8: Depth24Unorm_Stencil8
    Entry(0, 4, Blocks8, true),    // ETC1
    Entry(0, 4, Blocks8, true),    // ETC2_RGB8
    Entry(0, 8, Blocks16, true),   // ETC2_RGBA8
    Entry(0, 4, Blocks8, true),    // ETC2_RGB8A1
    Entry(0, 4, Blocks8, true),    // ETC2_R11
    Entry(0, 4, Blocks8, true),    // ETC2_SR11
    Entry(0, 8, Blocks16, true),   // ETC2_RG11
    Entry(0, 8, Blocks16, true),   // ETC2_SRG11
    Entry(0, 4, Blocks8, true),    // ATC_RGB
    Entry(0, 8, Blocks16, true),   // ATC_RGBA_EA
    Entry(0, 8, Blocks16, true),   // ATC_RGBA_IA
    Entry(130, 4, Blocks8, true),  // BC1: BC1_RGBA
    Entry(132, 8, Blocks16, true), // BC2: BC2_RGBA
    Entry(134, 8, Blocks16, true), // BC3: BC3_RGBA
    Entry(140, 4, Blocks8, true),  // BC4: BC4_RUnorm
    Entry(142, 8, Blocks16, true), // BC5: BC5_RGUnorm
    Entry(150, 8, Blocks16, true), // BC6H: BC6H_RGBFloat
    Entry(152, 8, Blocks16, true), // BC7: BC7_RGBAUnorm
    Entry(0, 2, Pvrtc2, true),     // PVRTC_RGB_2BPP_V1
    Entry(0, 2, Pvrtc2, true),     // PVRTC_RGBA_2BPP_V1
    Entry(0, 4, Pvrtc4, true),     // PVRTC_RGB_4BPP_V1
    Entry(0, 4, Pvrtc4, true),     // PVRTC_RGBA_4BPP_V1
    Entry(0, 2, Pvrtc2V2, true),   // PVRTC_RGBA_2BPP_V2
    Entry(0, 4, Blocks8, true),    // PVRTC_RGBA_4BPP_V2
    Entry(0, 48, Plain<6>),        // RGB16F
    Entry(115, 64, Plain<8>),      // RGBA16F: RGBA16Float
    Entry(25, 16, Plain<2>),       // L16F: R16Float
    Entry(65, 32, Plain<4>),       // LA16F: RG16Float
    Entry(0, 96, Plain<12>),       // RGB32F
    Entry(125, 128, Plain<16>),    // RGBA32F: RGBA32Float
    Entry(55, 32, Plain<4>),       // L32F: R32Float
    Entry(105, 64, Plain<8>),      // LA32F: RG32Float
};

} // namespace

const MetalTextureFormat& MetalTextureFormat::GetFormat(api::TextureFormat format)
{
    return format < Table.size() ? Table[format] : Table[0];
}

std::uint32_t ClampedMipLevels(std::uint32_t width, std::uint32_t height, std::uint32_t asked)
{
    const std::uint32_t largest = std::max(width, height);
    const std::uint32_t full = largest ? std::uint32_t(std::bit_width(largest)) : 1;
    return std::min(std::max(asked, 1u), full);
}

} // namespace F2::renderer::Metal
