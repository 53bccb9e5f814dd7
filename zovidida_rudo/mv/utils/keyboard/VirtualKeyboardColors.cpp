#include <algorithm>
#include <array>

#include "f2/core/StyleExtract.h"
#include "mv/utils/keyboard/VirtualKeyboard.h"
#include "mv/utils/keyboard/ZrThemeData.h"

namespace F2 {

namespace {

// Rows: button, accent, white. Columns: Normal, Disabled, Hovered, Pressed.
using Palette = std::array<std::array<Color, 4>, 3>;

std::uint8_t fadeByte(std::uint8_t from, std::uint8_t to, float progress)
{
    const float f = from;
    const float t = to;
    const float value = std::clamp((t - f) * progress + f, std::min(f, t), std::max(f, t));
    return static_cast<std::uint8_t>(value);
}

std::uint8_t scaleByte(std::uint8_t byte, float factor)
{
    return static_cast<std::uint8_t>(std::clamp(static_cast<float>(byte) * factor, 0.0f, 255.0f));
}

float multiplierFor(const std::unordered_map<std::string, float>& multipliers, const std::string& style)
{
    const auto it = multipliers.find(style);
    return it != multipliers.end() ? it->second : 1.0f;
}

void applyPalette(VirtualKeyboard::ColorStatus& state, const Palette& palette, const std::string& style,
                  VirtualKeyboard::ButtonStatus shown)
{
    for (std::size_t status = 0; status < state.colors.size(); ++status) {
        VirtualKeyboard::ColorType& type = state.colors[status];
        // Pads only use rows 0 to 2; a stray index falls back to the button row.
        const Color& base = palette[type.paletteIndex < palette.size() ? type.paletteIndex : 0][status];
        const float rgb = multiplierFor(type.rgbMultipliers, style);
        const float alpha = multiplierFor(type.alphaMultipliers, style);
        *type.color = Color(scaleByte(base.r, rgb), scaleByte(base.g, rgb), scaleByte(base.b, rgb),
                            scaleByte(base.a, alpha));
    }
    *state.current = *state.colors[shown].color;
    state.progress = -1.0f;
}

} // namespace

VirtualKeyboard::ColorType::ColorType() : color(std::make_shared<Color>()) {}

VirtualKeyboard::ColorStatus::ColorStatus()
    : current(std::make_shared<Color>()), from(std::make_shared<Color>()), to(std::make_shared<Color>())
{
}

void VirtualKeyboard::ColorStatus::startColorProgress(const ButtonStatus& status)
{
    *from = *current;
    *to = *colors[status].color;
    progress = 0.0f;
}

void VirtualKeyboard::ColorStatus::updateProgress(float delta)
{
    progress = std::clamp(progress + delta, 0.0f, 1.0f);
    *current = Color(fadeByte(from->r, to->r, progress), fadeByte(from->g, to->g, progress),
                     fadeByte(from->b, to->b, progress), fadeByte(from->a, to->a, progress));
}

void VirtualKeyboard::startColorProgress(Button& button, ButtonStatus status)
{
    if (button.status == status)
        return;
    button.background.startColorProgress(status);
    button.foreground.startColorProgress(status);
    button.status = status;
}

void VirtualKeyboard::startColorProgress(Button& button, ButtonStatus from, ButtonStatus to)
{
    *button.background.current = *button.background.colors[from].color;
    *button.foreground.current = *button.foreground.colors[from].color;
    button.background.startColorProgress(to);
    button.foreground.startColorProgress(to);
    button.status = to;
}

void VirtualKeyboard::updateColorProgress(Button& button, float dt)
{
    for (ColorStatus* state : {&button.background, &button.foreground}) {
        if (state->progress > -1.0f)
            state->updateProgress(colorChangeSpeed * dt);
    }
}

void VirtualKeyboard::updateButtonHovered(Button& button, const vec2_t<float>& pointer)
{
    startColorProgress(button, button.rect.contains(pointer) ? Hovered : Normal);
}

void VirtualKeyboard::applyStyle(const ZrThemeData* theme)
{
    if (theme == nullptr)
        return;
    using extract::getColorFromStyle;
    const Palette background{{
        {getColorFromStyle(theme->btnSolidStyle), getColorFromStyle(theme->btnDisabledStyle),
         getColorFromStyle(theme->btnHollowStyle), getColorFromStyle(theme->btnHollowStyle)},
        {theme->accent, theme->accentGrey, theme->accent, theme->accent},
        {theme->white, theme->grey, theme->white, theme->white},
    }};
    const Palette foreground{{
        {getColorFromStyle(theme->btnTextStyle), getColorFromStyle(theme->btnDisabledTextStyle),
         getColorFromStyle(theme->btnTextSelectedStyle), getColorFromStyle(theme->btnTextSelectedStyle)},
        background[1],
        background[2],
    }};

    std::string style = theme->virtualKeyboardStyle;
    if (!VirtualKeyboardDefines::getStylesNames().contains(style))
        style = VirtualKeyboardDefines::getDefaultStyle();

    for (Row& row : rows) {
        for (Button& button : row.buttons) {
            applyPalette(button.background, background, style, button.status);
            applyPalette(button.foreground, foreground, style, button.status);
        }
    }

    Color pad = theme->backgroundTopColor;
    pad.a = 255;
    *padColor = pad;
}

} // namespace F2
