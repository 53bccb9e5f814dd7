#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace F2::renderer {

namespace api {
class ITexture2D;
}

enum TextureAtlasItemFlag : std::uint32_t {
    UseNinePatch = 0x001,
    RepeatY = 0x002,
    RepeatX = 0x004,
    NeedsBlack = 0x008,
    NeedsWhite = 0x010,
    NeedsTransparent = 0x020,
    HasBlack = 0x040,
    HasWhite = 0x080,
    HasTransparent = 0x100,
    Loading = 0x200,
    Unavailable = 0x400,
};

struct NinePatchInfo {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
};

// A rectangle of a texture with its drawing settings. Corners are signed 16-bit normalised
// texture coordinates (value / 32767 of the texture side); texture-less items carry pixel
// positions inside the lookup block instead.
class TextureAtlasItem {
public:
    TextureAtlasItem() = default;
    TextureAtlasItem(TextureAtlasItemFlag flags, short left, short top, short right, short bottom)
        : width(static_cast<std::uint16_t>(right - left)), height(static_cast<std::uint16_t>(bottom - top)),
          left(left), top(top), right(right), bottom(bottom), flags(flags)
    {
    }

    // Applies the option words after the first (base name) word; aliases expand in place.
    void setupFromString(const std::string& description, const std::unordered_map<std::string, std::string>& aliases);
    // Heap copy owned by the caller: texture, size, corners, insets, scale and flags; the tile
    // and padding settings and the requested size at their defaults.
    TextureAtlasItem* clone() const;

    static const TextureAtlasItem Transparent;
    static const TextureAtlasItem White;
    static const TextureAtlasItem Black;

    const api::ITexture2D* texture = nullptr;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    NinePatchInfo ninePatch;
    float scale = 1.0f;
    std::uint32_t flags = 0;
    std::uint16_t tileOffset = 0;
    bool tileOffsetAlongX = true;
    bool tileOffsetOnEven = true;
    std::uint16_t paddingX = 0;
    std::uint16_t paddingY = 0;
    std::uint32_t requestedWidth = 0;
    std::uint32_t requestedHeight = 0;
    // Diagnostic label (the name it was registered under, when known); never drawn.
    std::string name;
};

} // namespace F2::renderer
