#pragma once

#include <cstdint>
#include <string_view>

#include "f2/core/Color.h"

namespace F2::core::css {

// The colour of a CSS colour name, compared without regard to case; false for other words.
bool findNamedColor(std::string_view name, Color& color);

// Reads 3, 4, 6 or 8 hex digits as RGB, RGBA, RRGGBB or RRGGBBAA (short forms repeat each
// digit; a missing alpha is 255). False, with color unchanged, for any other text.
bool readHexDigits(std::string_view digits, Color& color);

} // namespace F2::core::css
