#pragma once

#include <cstdint>
#include <string_view>

namespace F2 {

// A colour of the interface: red, green, blue and alpha bytes in that order (255 alpha is
// opaque). As one 32-bit value, red is the least significant byte.
struct Color {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color() = default;
    constexpr Color(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
        : r(red), g(green), b(blue), a(alpha)
    {
    }

    static constexpr Color FromPacked(uint32_t value)
    {
        return Color(static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                     static_cast<uint8_t>(value >> 24));
    }
    constexpr uint32_t packed() const
    {
        return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
               static_cast<uint32_t>(a) << 24;
    }

    // Reads rgb(r, g, b), rgba(r, g, b, a), "#" with 3, 4, 6 or 8 hex digits anywhere in the
    // text, or a CSS colour name anywhere in it. Anything else gives transparent black and
    // sets *ok false; ok may be null.
    static Color FromCSSString(std::string_view text, bool* ok);

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

} // namespace F2
