#pragma once

#include <cstdint>

#include "f2/renderer/api/Enums.h"

namespace F2::renderer::Metal {

// What the Metal back end knows of one texture format: the Metal pixel format (0 when Metal
// cannot store it) and the byte size of one image, for every format, stored or not.
struct MetalTextureFormat {
    std::uint64_t pixelFormat = 0;
    std::uint32_t bitsPerPixel = 0;
    // Bytes of one width x height image; unsigned 32-bit arithmetic throughout.
    std::uint32_t (*dataSize)(std::uint32_t width, std::uint32_t height) = nullptr;
    bool compressed = false;

    // The entry of a format; formats past the table answer the entry of None.
    static const MetalTextureFormat& GetFormat(api::TextureFormat format);
};

// The levels a texture of this size gets: what it asks for, at least 1 and at most down to 1 x 1.
std::uint32_t ClampedMipLevels(std::uint32_t width, std::uint32_t height, std::uint32_t asked);

} // namespace F2::renderer::Metal
