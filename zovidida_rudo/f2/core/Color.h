#pragma once

#include <cstdint>
#include <string>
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

    // The CSS value parser's colour for the text when it reads one; otherwise FromCSSString of
    // "#" followed by the text, so bare hex digits (ff8800) and names still count.
    static Color FromString(std::string_view text, bool* ok);

    // "#" optional. RRGGBB or RGB; always opaque, and opaque white for any other text.
    static Color FromHexRgb(std::string_view text);
    // "#" optional. RRGGBBAA, RRGGBB, RGBA or RGB; opaque white for any other text.
    static Color FromHexRgba(std::string_view text);

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

namespace Colors {
inline constexpr Color TransparentBlack{0, 0, 0, 0};
} // namespace Colors

// An optional "#", then 6 digits (RRGGBB) or 3 (RGB, each digit doubled). Any other length
// leaves the outputs unchanged. Digits other than 0-9, a-f and A-F count as 0.
void hexStringToColor(std::string_view text, uint8_t& r, uint8_t& g, uint8_t& b);
// The same with 8 (RRGGBBAA), 6 (alpha 255), 4 (RGBA doubled) or 3 digits (alpha 255).
void hexStringToColor(std::string_view text, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a);
// Upper-case digits without "#": 1, 2, 255 give 0102FF.
std::string getHexRgb(uint8_t r, uint8_t g, uint8_t b);
std::string getHexRgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a);

// Each channel on its own: c0 + (c1 - c0) * t, truncated toward zero and clamped to 0..255.
// t is not clamped, so values outside 0..1 extrapolate and saturate.
template <typename T>
Color lerp(Color c0, Color c1, T t)
{
    auto channel = [t](uint8_t from, uint8_t to) {
        const T value = static_cast<T>(from) + (static_cast<T>(to) - static_cast<T>(from)) * t;
        if (!(value > 0))
            return uint8_t{0};
        if (value >= 255)
            return uint8_t{255};
        return static_cast<uint8_t>(value);
    };
    return Color(channel(c0.r, c1.r), channel(c0.g, c1.g), channel(c0.b, c1.b), channel(c0.a, c1.a));
}

} // namespace F2
