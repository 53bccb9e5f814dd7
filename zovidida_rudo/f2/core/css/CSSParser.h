#pragma once

#include <cstddef>

#include "f2/core/css/CSSValue.h"

namespace F2::core::css {

// Reads CSS property values written by hand in style text and sent by the server. The text is
// scanned once, left to right, with a bounded nesting depth, so any input is safe to parse.
class CSSParser {
public:
    // One value: a number, an angle, a distance with its unit, a colour ("#" with 3, 4, 6 or 8
    // hex digits, a colour name, rgb() or rgba()), a quoted or bare string, a function with
    // comma-separated arguments, or several of these separated by blanks (an array). Null for
    // a null or empty text and for anything else.
    static CSSValuePtr ParseValue(const char* text, std::size_t length);
};

} // namespace F2::core::css
