#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace F2::VirtualKeyboardDefines {

// A label containing this anywhere names a texture (an icon) rather than text.
extern const std::string KEYBOARD_TEXTURE_KEY;
extern const std::string KEYBOARD_TEXTURE_SHIFT;
extern const std::string KEYBOARD_TEXTURE_ENTER;
extern const std::string KEYBOARD_TEXTURE_BACKSPACE;
// U+2212 MINUS SIGN, shown on minus keys (they type the hyphen-minus).
extern const std::string BUTTON_KEY_MINUS;

// The mode every pad defines and the one a mode-switch key returns to.
inline constexpr std::uint32_t DEFAULT_BUTTON_MODE = 0;

// Per keyboard style name: (factor for red, green and blue; factor for alpha).
using StyleMultipliers = std::unordered_map<std::string, std::pair<float, float>>;

// Each call builds a new value, so callers may change what they get.
std::string getDefaultStyle();
std::set<std::string> getStylesNames();
StyleMultipliers getHoveredStyleMultipliers();
StyleMultipliers getPressedStyleMultipliers();
StyleMultipliers getAccentStyleMultipliers();
// Four maps indexed by VirtualKeyboard::ButtonStatus: amounts added to special keys' factors.
std::vector<StyleMultipliers> getSpecialKeyStyleOffset();

} // namespace F2::VirtualKeyboardDefines
