#pragma once

#include <cstdint>

#include "f2/renderer/api/Enums.h"

namespace F2::renderer {

// Pixel layout of decoded images and of atlases. The values are stored and compared.
enum ImageFormat : std::uint32_t {
    Alpha = 0, // one 8-bit channel: grey, or coverage for glyphs
    LA = 1,
    RGB = 2,
    RGBA = 3,
};

inline constexpr std::uint32_t ImageFormatCount = 4;

inline bool isKnownImageFormat(std::uint32_t format) { return format < ImageFormatCount; }
inline std::uint32_t bytesPerPixel(ImageFormat format) { return static_cast<std::uint32_t>(format) + 1; }

api::TextureFormat GetTextureFormat(ImageFormat format);

// Height of the lookup block of transparent, white and black texels per format.
extern const std::uint32_t specialTextureHeight[ImageFormatCount];
// The 3-pixel-wide lookup block of each format, rows top first, tightly packed.
const std::uint8_t* specialTextureData(ImageFormat format);

} // namespace F2::renderer
