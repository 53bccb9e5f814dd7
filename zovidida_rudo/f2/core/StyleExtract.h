#pragma once

#include <string>

#include "f2/core/Color.h"

// Colours of theme style texts: key=value pairs separated by ";", such as
// "color=#1A2B3C;alpha=0.5".
namespace F2::extract {

// The text after the first occurrence of key up to the next ";" (or the end). The key is
// found anywhere, even inside another pair's key: "bgcolor=" contains "color=".
std::string extractValue(const std::string& style, const std::string& key);

// Puts "#" in front of a value whose first character is a digit or a letter a to f.
std::string adjustColorValue(const std::string& value);

// The colour of "color=" with the opacity of "alpha=" (0 to 1, 1 when absent) as its alpha.
Color getColorFromStyle(const std::string& style);

} // namespace F2::extract
