#pragma once

namespace F2::html {

// How a tag takes part in the layout.
enum Display : int {
    BLOCK = 0,
    INLINE = 1,
    INLINE_BLOCK = 2,
    NONE = 3,
};

} // namespace F2::html
