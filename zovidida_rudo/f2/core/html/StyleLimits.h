#pragma once

#include <cmath>

namespace F2::html {

// Style texts are untrusted: every number read from them, and every value resolved from
// those, is kept finite and within these bounds, so no huge or NaN value reaches a
// float-to-integer conversion or a raster size.
inline constexpr float kMaxStyleLength = 100000.0f; // lengths, sizes, margins, paddings (pixels, %, em)
inline constexpr float kMaxBorderWidth = 1000.0f;
inline constexpr float kMaxFontSize = 1000.0f; // pixels, percent and em numbers, and resolved sizes

inline float clampStyle(float value, float low, float high)
{
    if (std::isnan(value))
        return low > 0.0f ? low : (high < 0.0f ? high : 0.0f);
    return value < low ? low : (value > high ? high : value);
}

inline float clampLength(float value) { return clampStyle(value, -kMaxStyleLength, kMaxStyleLength); }

} // namespace F2::html
