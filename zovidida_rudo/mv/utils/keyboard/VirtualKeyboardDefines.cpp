#include "mv/utils/keyboard/VirtualKeyboardDefines.h"

namespace F2::VirtualKeyboardDefines {

const std::string KEYBOARD_TEXTURE_KEY = "keyboard:";
const std::string KEYBOARD_TEXTURE_SHIFT = "keyboard:key_shift";
const std::string KEYBOARD_TEXTURE_ENTER = "keyboard:key_enter";
const std::string KEYBOARD_TEXTURE_BACKSPACE = "keyboard:key_delete";
const std::string BUTTON_KEY_MINUS = "\xE2\x88\x92";

namespace {

const char* const STYLE_NORMAL = "normal";
const char* const STYLE_DARK = "dark";
const char* const STYLE_LIGHT = "light";

StyleMultipliers byStyle(std::pair<float, float> normal, std::pair<float, float> dark, std::pair<float, float> light)
{
    return {{STYLE_NORMAL, normal}, {STYLE_DARK, dark}, {STYLE_LIGHT, light}};
}

} // namespace

std::string getDefaultStyle()
{
    return STYLE_NORMAL;
}

std::set<std::string> getStylesNames()
{
    return {STYLE_NORMAL, STYLE_DARK, STYLE_LIGHT};
}

StyleMultipliers getHoveredStyleMultipliers()
{
    return byStyle({1.2f, 1.3f}, {1.0f, 1.0f}, {1.0f, 0.3f});
}

StyleMultipliers getPressedStyleMultipliers()
{
    return byStyle({1.2f, 1.3f}, {1.0f, 1.0f}, {1.0f, 0.3f});
}

StyleMultipliers getAccentStyleMultipliers()
{
    return byStyle({1.0f, 0.8f}, {1.0f, 0.8f}, {1.0f, 0.8f});
}

std::vector<StyleMultipliers> getSpecialKeyStyleOffset()
{
    return {
        byStyle({0.3f, 0.0f}, {0.5f, 0.0f}, {-0.2f, 0.1f}),  // Normal
        byStyle({0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}),   // Disabled
        byStyle({0.4f, 0.0f}, {0.3f, 0.0f}, {-0.3f, 0.1f}),  // Hovered
        byStyle({0.4f, 0.0f}, {0.9f, 0.0f}, {-0.3f, 0.1f}),  // Pressed
    };
}

} // namespace F2::VirtualKeyboardDefines
