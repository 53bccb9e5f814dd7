#pragma once

#include <string>

#include "f2/core/Color.h"

namespace F2 {

// The theme's data record, as far as the on-screen keyboard reads it. Each member is named by
// the style-sheet key the theme loader fills it from.
struct ZrThemeData {
    // Style-sheet variable: "normal", "dark" or "light".
    std::string virtualKeyboardStyle;

    Color backgroundTopColor;
    Color accent;
    Color white;
    Color accentGrey;
    Color grey;

    // Style-attribute texts of the button classes ("color=...;alpha=...;").
    std::string btnSolidStyle;
    std::string btnHollowStyle;
    std::string btnTextStyle;
    std::string btnDisabledStyle;
    std::string btnDisabledTextStyle;
    std::string btnTextSelectedStyle;
};

} // namespace F2
