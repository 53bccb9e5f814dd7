#pragma once

#include <string>
#include <string_view>

namespace F2::ui {

// Writes a text as one double-quoted layout value, so that text from the server or the user
// stays literal: no ";", brace, "${...}" or "%N" in it can end the value, add an attribute, a
// binding or a placeholder. Put the result directly after "=" (a blank there would make the
// quotes plain text): "name=" + quoteAttributeValue(text) + ";".
std::string quoteAttributeValue(std::string_view text);

// "name=<quoted value>;".
std::string makeAttributeText(std::string_view name, std::string_view value);

} // namespace F2::ui
