#pragma once

#include <cstddef>

#include "f2/core/css/CSSValue.h"

namespace F2::core::css {

// Reads CSS property values written by hand in style text and sent by the server, through the
// style text parser's value mode; its output is converted and released before the call returns.
class CSSParser {
public:
    // One value: a number, an angle (in radians), a distance in pixels, percent or em (other
    // absolute lengths converted to pixels), a colour ("#" digits, a colour name, rgb() or
    // rgba()), a string, or a function with its comma-separated arguments grouped; several
    // values give an array. A length of 0 reads up to the first NUL. Null for a null or empty
    // text, a syntax error, or text of unsupported kinds only (ex, times and the like).
    static CSSValuePtr ParseValue(const char* text, std::size_t length);
};

} // namespace F2::core::css
