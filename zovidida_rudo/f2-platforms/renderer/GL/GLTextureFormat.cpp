#include "f2-platforms/renderer/GL/GLTextureFormat.h"

#include <algorithm>
#include <array>

namespace F2::renderer::GL {

namespace {

constexpr std::size_t N = api::TextureFormatCount;

std::uint32_t none(std::uint32_t, std::uint32_t)
{
    return 0;
}

template <std::uint32_t Bits>
std::uint32_t uncompressed(std::uint32_t w, std::uint32_t h)
{
    return w * h * Bits / 8;
}

// 4x4 blocks of 8 bytes: 8 * ceil(w/4) * ceil(h/4).
std::uint32_t blocks8(std::uint32_t w, std::uint32_t h)
{
    return ((2 * w + 6) & ~7u) * ((h + 3) / 4);
}

// 4x4 blocks of 16 bytes.
std::uint32_t blocks16(std::uint32_t w, std::uint32_t h)
{
    return ((4 * w + 12) & ~15u) * ((h + 3) / 4);
}

std::uint32_t pvrtc1_2bpp(std::uint32_t w, std::uint32_t h)
{
    return (std::max(w, 16u) * std::max(h, 8u) * 2 + 7) / 8;
}

std::uint32_t pvrtc1_4bpp(std::uint32_t w, std::uint32_t h)
{
    return (std::max(w, 8u) * std::max(h, 8u) * 4 + 7) / 8;
}

// 8x4 blocks of 8 bytes.
std::uint32_t pvrtc2_2bpp(std::uint32_t w, std::uint32_t h)
{
    return ((w + 7) & ~7u) * ((h + 3) / 4);
}

const GLenum formats[N] = {
    0, GL_RGB, GL_RGBA, GL_ALPHA, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA, GL_RGBA, GL_DEPTH_COMPONENT,
    GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_STENCIL_INDEX, GL_STENCIL_INDEX, GL_STENCIL_INDEX, GL_DEPTH_STENCIL,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 15..38 compressed
    GL_RGB, GL_RGBA, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA, GL_LUMINANCE, GL_LUMINANCE_ALPHA,
};

const GLenum data_types[N] = {
    0, GL_UNSIGNED_BYTE, GL_UNSIGNED_BYTE, GL_UNSIGNED_BYTE, GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT_5_6_5,
    GL_UNSIGNED_SHORT_4_4_4_4, GL_UNSIGNED_SHORT_5_5_5_1, GL_UNSIGNED_SHORT, GL_UNSIGNED_INT, GL_UNSIGNED_INT,
    GL_UNSIGNED_BYTE, GL_UNSIGNED_BYTE, GL_UNSIGNED_BYTE, GL_UNSIGNED_INT_24_8,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 15..38 compressed
    GL_HALF_FLOAT, GL_HALF_FLOAT, GL_HALF_FLOAT, GL_HALF_FLOAT, GL_FLOAT, GL_FLOAT, GL_FLOAT, GL_FLOAT,
};

const std::uint32_t data_format_bpp[N] = {
    0,  24, 32, 8, 16, 16, 16, 16, 16, 32, 32, 8, 8, 8, 32, // 0..14
    4,  4,  8,  4, 4,  4,  8,  8,                          // ETC1, ETC2
    4,  8,  8,                                             // ATC
    4,  8,  8,  4, 8,  8,  8,                              // BC1..BC7
    2,  2,  4,  4, 2,  4,                                  // PVRTC
    48, 64, 16, 32, 96, 128, 32, 64,                       // float formats
};

bool compressed_format(std::size_t value)
{
    return value >= api::TextureFormatETC1 && value <= api::TextureFormatPVRTC_RGBA_4BPP_V2;
}

// Compressed internal formats are the same in every table.
const GLenum compressedInternal[24] = {
    GL_ETC1_RGB8_OES,
    GL_COMPRESSED_RGB8_ETC2,
    GL_COMPRESSED_RGBA8_ETC2_EAC,
    GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2,
    GL_COMPRESSED_R11_EAC,
    GL_COMPRESSED_SIGNED_R11_EAC,
    GL_COMPRESSED_RG11_EAC,
    GL_COMPRESSED_SIGNED_RG11_EAC,
    GL_ATC_RGB_AMD,
    GL_ATC_RGBA_EXPLICIT_ALPHA_AMD,
    GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD,
    GL_COMPRESSED_RGB_S3TC_DXT1_EXT,
    GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
    GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
    GL_COMPRESSED_RED_RGTC1,
    GL_COMPRESSED_RG_RGTC2,
    GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT,
    GL_COMPRESSED_RGBA_BPTC_UNORM,
    GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG,
    GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG,
    GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG,
    GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG,
    GL_COMPRESSED_RGBA_PVRTC_2BPPV2_IMG,
    GL_COMPRESSED_RGBA_PVRTC_4BPPV2_IMG,
};

using InternalFormats = std::array<GLenum, N>;

InternalFormats withCompressed(std::array<GLenum, 15> head, std::array<GLenum, 8> tail)
{
    InternalFormats all{};
    std::copy(head.begin(), head.end(), all.begin());
    std::copy(std::begin(compressedInternal), std::end(compressedInternal), all.begin() + 15);
    std::copy(tail.begin(), tail.end(), all.begin() + 39);
    return all;
}

namespace ExplicitAlwaysSupported {
const InternalFormats internal_formats = withCompressed(
    {0, GL_RGB8, GL_RGBA8, GL_ALPHA8, GL_LUMINANCE8_ALPHA8, GL_RGB565, GL_RGBA4, GL_RGB5_A1, GL_DEPTH_COMPONENT16,
     GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32, GL_STENCIL_INDEX1, GL_STENCIL_INDEX4, GL_STENCIL_INDEX8,
     GL_DEPTH24_STENCIL8},
    {GL_RGB16F, GL_RGBA16F, GL_LUMINANCE16F_ARB, GL_LUMINANCE_ALPHA16F_ARB, GL_RGB32F, GL_RGBA32F,
     GL_LUMINANCE32F_ARB, GL_LUMINANCE_ALPHA32F_ARB});
}

namespace GLESv2Explicit {
const InternalFormats internal_formats = withCompressed(
    {0, GL_RGB8, GL_RGBA8, GL_ALPHA8, GL_LUMINANCE8_ALPHA8, GL_RGB565, GL_RGBA4, GL_RGB5_A1, GL_DEPTH_COMPONENT16,
     GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT32, GL_STENCIL_INDEX1, GL_STENCIL_INDEX4, GL_STENCIL_INDEX8,
     GL_DEPTH24_STENCIL8},
    {GL_RGB, GL_RGBA, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA, GL_LUMINANCE, GL_LUMINANCE_ALPHA});
}

namespace GLESv2Implicit {
const InternalFormats internal_formats = withCompressed(
    {0, GL_RGB, GL_RGBA, GL_ALPHA, GL_LUMINANCE_ALPHA, GL_RGB565, GL_RGBA4, GL_RGB5_A1, GL_DEPTH_COMPONENT,
     GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_STENCIL_INDEX, GL_STENCIL_INDEX, GL_STENCIL_INDEX,
     GL_DEPTH24_STENCIL8},
    {GL_RGB, GL_RGBA, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA, GL_LUMINANCE, GL_LUMINANCE_ALPHA});
}

using Table = std::array<GLTextureFormat, N>;

Table buildTable(const InternalFormats& internalFormats, bool redGreenChannels)
{
    Table table{};
    for (std::size_t i = 0; i < N; ++i) {
        table[i] = GLTextureFormat{internalFormats[i],      formats[i],
                                   data_types[i],           data_format_bpp[i],
                                   area_size::area_size_functions[i], compressed_format(i)};
    }
    if (redGreenChannels) {
        table[api::TextureFormatL8].internalFormat = GL_R8;
        table[api::TextureFormatL8].pixelFormat = GL_RED;
        table[api::TextureFormatLA8].internalFormat = GL_RG8;
        table[api::TextureFormatLA8].pixelFormat = GL_RG;
    }
    return table;
}

} // namespace

namespace area_size {
const AreaSizeFunction area_size_functions[N] = {
    none,
    uncompressed<24>,
    uncompressed<32>,
    uncompressed<8>,
    uncompressed<16>,
    uncompressed<16>,
    uncompressed<16>,
    uncompressed<16>,
    uncompressed<16>,
    uncompressed<32>,
    uncompressed<32>,
    uncompressed<8>,
    uncompressed<8>,
    uncompressed<8>,
    uncompressed<32>,
    blocks8,  // ETC1
    blocks8,  // ETC2 RGB8
    blocks16, // ETC2 RGBA8
    blocks8,  // ETC2 RGB8A1
    blocks8,  // ETC2 R11
    blocks8,  // ETC2 SR11
    blocks16, // ETC2 RG11
    blocks16, // ETC2 SRG11
    blocks8,  // ATC RGB
    blocks16, // ATC RGBA explicit
    blocks16, // ATC RGBA interpolated
    blocks8,  // BC1
    blocks16, // BC2
    blocks16, // BC3
    blocks8,  // BC4
    blocks16, // BC5
    blocks16, // BC6H
    blocks16, // BC7
    pvrtc1_2bpp,
    pvrtc1_2bpp,
    pvrtc1_4bpp,
    pvrtc1_4bpp,
    pvrtc2_2bpp,
    blocks8, // PVRTC2 4 bpp: 4x4 blocks of 8 bytes
    uncompressed<48>,
    uncompressed<64>,
    uncompressed<16>,
    uncompressed<32>,
    uncompressed<96>,
    uncompressed<128>,
    uncompressed<32>,
    uncompressed<64>,
};
} // namespace area_size

// Function-local statics: built once, on first use, thread-safely.
const GLTextureFormat* getES2ExplicitLookup()
{
    static const Table table = buildTable(GLESv2Explicit::internal_formats, false);
    return table.data();
}

const GLTextureFormat* getES2ImplicitLookup()
{
    static const Table table = buildTable(GLESv2Implicit::internal_formats, false);
    return table.data();
}

const GLTextureFormat* getExplicitLookup2()
{
    static const Table table = buildTable(ExplicitAlwaysSupported::internal_formats, false);
    return table.data();
}

const GLTextureFormat* getExplicitLookup3()
{
    static const Table table = buildTable(ExplicitAlwaysSupported::internal_formats, true);
    return table.data();
}

const GLTextureFormat& GLTextureFormat::GetGLFormat(api::TextureFormat format, API api, bool explicitFormats)
{
    const GLTextureFormat* table = nullptr;
    switch (api) {
    case APIES2:
    case APIES2Alternate:
        table = explicitFormats ? getES2ExplicitLookup() : getES2ImplicitLookup();
        break;
    case APIOpenGL3:
    case APIES3:
        table = getExplicitLookup3();
        break;
    default:
        table = getExplicitLookup2();
        break;
    }
    return table[format < N ? static_cast<std::size_t>(format) : 0];
}

std::uint64_t GLTextureFormat::areaSize64(std::uint32_t width, std::uint32_t height) const
{
    // 128-bit intermediates, saturated: a size no device can hold stays the largest value
    // instead of wrapping around to something small enough to pass the checks.
    __extension__ using Wide = unsigned __int128;
    const Wide w = width;
    const Wide h = height;
    Wide bytes = 0;
    if (!compressed) {
        bytes = w * h * bitsPerPixel / 8;
    } else if (areaSize == pvrtc2_2bpp) {
        bytes = ((w + 7) & ~Wide{7}) * ((h + 3) / 4);
    } else if (areaSize == pvrtc1_2bpp) {
        bytes = (std::max(w, Wide{16}) * std::max(h, Wide{8}) * 2 + 7) / 8;
    } else if (areaSize == pvrtc1_4bpp) {
        bytes = (std::max(w, Wide{8}) * std::max(h, Wide{8}) * 4 + 7) / 8;
    } else if (areaSize == blocks8) {
        bytes = ((2 * w + 6) & ~Wide{7}) * ((h + 3) / 4);
    } else {
        bytes = ((4 * w + 12) & ~Wide{15}) * ((h + 3) / 4);
    }
    constexpr std::uint64_t largest = ~std::uint64_t{0};
    return bytes > largest ? largest : static_cast<std::uint64_t>(bytes);
}

} // namespace F2::renderer::GL
