#include "mv/utils/keyboard/VirtualKeyboardPadFactory.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mv/utils/keyboard/VirtualKeyboard.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {

namespace Defines = VirtualKeyboardDefines;

using Button = VirtualKeyboard::Button;
using ButtonCaseEvent = VirtualKeyboard::ButtonCaseEvent;
using ButtonMode = VirtualKeyboard::ButtonMode;
using ColorStatus = VirtualKeyboard::ColorStatus;
using Events = std::vector<ButtonCaseEvent>;
using Multipliers = Defines::StyleMultipliers;

// UIInput::Key codes the pads produce.
constexpr std::uint32_t KeyEnter = 7;
constexpr std::uint32_t KeySpace = 9;
constexpr std::uint32_t KeyBackspace = 18;

const Color BackgroundColor(0xC5, 0xC8, 0xC9, 0xFF);
const Color ForegroundColor(0x38, 0x3F, 0x45, 0xFF);

Events typed(char32_t character)
{
    return {ButtonCaseEvent(0, static_cast<std::uint32_t>(character))};
}
Events backspace()
{
    return {ButtonCaseEvent(KeyBackspace, 0)};
}
Events enter()
{
    return {ButtonCaseEvent(KeyEnter, 0)};
}
Events space()
{
    return {ButtonCaseEvent(KeySpace, ' ')};
}

// The same (rgb, alpha) factors for every style.
Multipliers uniform(float rgb, float alpha)
{
    Multipliers multipliers;
    for (const std::string& style : Defines::getStylesNames())
        multipliers[style] = {rgb, alpha};
    return multipliers;
}

void setFactors(VirtualKeyboard::ColorType& type, const Multipliers& multipliers)
{
    for (const auto& [style, factors] : multipliers) {
        type.rgbMultipliers[style] = factors.first;
        type.alphaMultipliers[style] = factors.second;
    }
}

void fillColors(ColorStatus& state, const Color& color)
{
    for (auto& type : state.colors)
        *type.color = color;
    *state.current = color;
}

void setForegroundFactors(Button& button, float rgb, float alpha)
{
    for (auto& type : button.foreground.colors)
        setFactors(type, uniform(rgb, alpha));
}

// A key with the look every key starts with; the caller adds its modes.
Button baseKey(float width, float textOffsetY, float fontSize)
{
    Button button;
    button.width = width;
    button.marginLeft = 1;
    button.marginRight = 1;
    button.textOffsetY = textOffsetY;
    button.fontSize = fontSize;
    button.cornerRadiusX = 3;
    button.cornerRadiusY = 3;

    fillColors(button.background, BackgroundColor);
    setFactors(button.background.colors[VirtualKeyboard::Normal], uniform(1, 1));
    setFactors(button.background.colors[VirtualKeyboard::Disabled], uniform(1, 0));
    setFactors(button.background.colors[VirtualKeyboard::Hovered], Defines::getHoveredStyleMultipliers());
    setFactors(button.background.colors[VirtualKeyboard::Pressed], Defines::getPressedStyleMultipliers());

    fillColors(button.foreground, ForegroundColor);
    setForegroundFactors(button, 4, 4);
    setFactors(button.foreground.colors[VirtualKeyboard::Disabled], uniform(4, 0));
    return button;
}

void addSpecialKeyOffsets(Button& button)
{
    const auto offsets = Defines::getSpecialKeyStyleOffset();
    for (std::size_t status = 0; status < offsets.size(); ++status) {
        auto& type = button.background.colors[status];
        for (const auto& [style, offset] : offsets[status]) {
            type.rgbMultipliers[style] += offset.first;
            type.alphaMultipliers[style] += offset.second;
        }
    }
}

// The enter key's look: accent fill and white label on both pads.
void makeAccentKey(Button& button)
{
    setFactors(button.background.colors[VirtualKeyboard::Hovered], Defines::getAccentStyleMultipliers());
    setFactors(button.background.colors[VirtualKeyboard::Pressed], Defines::getAccentStyleMultipliers());
    for (auto& type : button.background.colors)
        type.paletteIndex = 1;
    for (auto& type : button.foreground.colors)
        type.paletteIndex = 2;
    setForegroundFactors(button, 4, 4);
}


// Appends rows of the given sizes from the keys in order, then sets the pad-wide row margins.
void fillRows(VirtualKeyboard& keyboard, std::vector<Button>&& keys, std::initializer_list<std::size_t> rowSizes)
{
    std::size_t next = 0;
    for (const std::size_t size : rowSizes) {
        VirtualKeyboard::Row row;
        row.height = 35;
        row.marginTop = 2;
        row.marginBottom = 0;
        for (std::size_t i = 0; i < size && next < keys.size(); ++i)
            row.buttons.push_back(std::move(keys[next++]));
        keyboard.rows.push_back(std::move(row));
    }
    keyboard.rows.back().marginBottom = 2;
}

void resetPad(VirtualKeyboard& keyboard)
{
    keyboard.clear();
    keyboard.colorChangeSpeed = 10;
    *keyboard.padColor = Color(0xEB, 0xEE, 0xF0, 0xFF);
}

struct LetterKey {
    std::string label;
    std::string shiftLabel;
    Events events;
    Events shiftEvents;
    // Mode 1; the shift key's entry is dropped after the table is built.
    std::string symbolLabel;
    Events symbolEvents;
};

LetterKey letter(char lower, char upper, std::string symbolLabel, char32_t symbol)
{
    return {std::string(1, lower), std::string(1, upper), typed(static_cast<unsigned char>(lower)),
            typed(static_cast<unsigned char>(upper)), std::move(symbolLabel), typed(symbol)};
}

std::vector<LetterKey> letterPadKeys()
{
    return {
        letter('q', 'Q', "1", '1'), letter('w', 'W', "2", '2'), letter('e', 'E', "3", '3'),
        letter('r', 'R', "4", '4'), letter('t', 'T', "5", '5'), letter('y', 'Y', "6", '6'),
        letter('u', 'U', "7", '7'), letter('i', 'I', "8", '8'), letter('o', 'O', "9", '9'),
        letter('p', 'P', "0", '0'),

        letter('a', 'A', Defines::BUTTON_KEY_MINUS, '-'), letter('s', 'S', "/", '/'),
        letter('d', 'D', ":", ':'), letter('f', 'F', ";", ';'), letter('g', 'G', "(", '('),
        letter('h', 'H', ")", ')'), letter('j', 'J', "$", '$'), letter('k', 'K', "@", '@'),
        letter('l', 'L', "\"", '"'),

        {Defines::KEYBOARD_TEXTURE_SHIFT, "", {}, {}, "", {}},
        letter('z', 'Z', "~", '~'), letter('x', 'X', ",", ','), letter('c', 'C', "?", '?'),
        letter('v', 'V', "!", '!'), letter('b', 'B', "'", '\''), letter('n', 'N', "%", '%'),
        letter('m', 'M', "+", '+'),
        {Defines::KEYBOARD_TEXTURE_BACKSPACE, "", backspace(), {}, Defines::KEYBOARD_TEXTURE_BACKSPACE,
         backspace()},

        {"?123", "", {}, {}, "ABC", {}},
        {"", "", space(), {}, "", space()},
        {".", ",", typed('.'), typed(','), ".", typed('.')},
        {Defines::KEYBOARD_TEXTURE_ENTER, "", enter(), enter(), Defines::KEYBOARD_TEXTURE_ENTER, enter()},
    };
}

} // namespace

void VirtualKeyboardDefaultPadFactory::create(VirtualKeyboard* keyboard)
{
    if (keyboard == nullptr) {
        GetLogger()->error("keyboard == 0");
        return;
    }
    resetPad(*keyboard);
    keyboard->fixedRowHeight = false;
    keyboard->alwaysFullscreenWidth = false;
    keyboard->stickySide = false;
    keyboard->paddingLeft = 2;
    keyboard->paddingRight = 2;
    keyboard->paddingTop = 1;
    keyboard->paddingBottom = 1;

    std::vector<Button> keys;
    for (LetterKey& key : letterPadKeys()) {
        Button button = baseKey(55, -2, -23);
        button.modes[Defines::DEFAULT_BUTTON_MODE] =
            ButtonMode{key.label, key.shiftLabel, std::move(key.events), std::move(key.shiftEvents)};
        button.modes[1] = ButtonMode{key.symbolLabel, "", std::move(key.symbolEvents), {}};
        keys.push_back(std::move(button));
    }
    fillRows(*keyboard, std::move(keys), {10, 9, 9, 4});

    Button& shift = keyboard->rows[2].buttons[0];
    shift.action = VirtualKeyboard::Shift;
    shift.width = 69.25f;
    shift.marginRight = 15.25f;
    shift.textOffsetY = 0;
    shift.modes.erase(1);
    addSpecialKeyOffsets(shift);
    setForegroundFactors(shift, 1, 1);
    // The active shift icon takes the accent colour.
    shift.foreground.colors[VirtualKeyboard::Pressed].paletteIndex = 1;

    Button& backspaceKey = keyboard->rows[2].buttons[8];
    backspaceKey.width = 62.625f;
    backspaceKey.marginLeft = 21.875f;
    backspaceKey.textOffsetY = 0;
    addSpecialKeyOffsets(backspaceKey);
    setForegroundFactors(backspaceKey, 1, 1);

    Button& modeKey = keyboard->rows[3].buttons[0];
    modeKey.action = VirtualKeyboard::ModeSwitch;
    modeKey.targetMode = 1;
    modeKey.width = 112;
    modeKey.fontSize = -18;
    addSpecialKeyOffsets(modeKey);

    keyboard->rows[3].buttons[1].width = 254.5f;

    Button& enterKey = keyboard->rows[3].buttons[3];
    enterKey.action = VirtualKeyboard::Command;
    enterKey.width = 140.5f;
    enterKey.textOffsetY = 0;
    makeAccentKey(enterKey);
}

void VirtualKeyboardDigitsPadFactory::create(VirtualKeyboard* keyboard)
{
    if (keyboard == nullptr) {
        GetLogger()->error("keyboard == 0");
        return;
    }
    resetPad(*keyboard);
    keyboard->fixedRowHeight = true;
    keyboard->alwaysFullscreenWidth = false;
    keyboard->stickySide = true;
    keyboard->paddingLeft = 3;
    keyboard->paddingRight = 3;
    keyboard->paddingTop = 2;
    keyboard->paddingBottom = 2;

    const std::vector<std::pair<std::string, Events>> table = {
        {"1", typed('1')}, {"2", typed('2')}, {"3", typed('3')}, {".", typed('.')},
        {"4", typed('4')}, {"5", typed('5')}, {"6", typed('6')}, {"+", typed('+')},
        {"7", typed('7')}, {"8", typed('8')}, {"9", typed('9')}, {Defines::BUTTON_KEY_MINUS, typed('-')},
        {"0", typed('0')}, {Defines::KEYBOARD_TEXTURE_ENTER, enter()}, {Defines::KEYBOARD_TEXTURE_BACKSPACE, backspace()},
    };
    std::vector<Button> keys;
    for (const auto& [label, events] : table) {
        Button button = baseKey(35, -1, -17);
        button.modes[Defines::DEFAULT_BUTTON_MODE] = ButtonMode{label, "", events, {}};
        keys.push_back(std::move(button));
    }
    fillRows(*keyboard, std::move(keys), {4, 4, 4, 3});

    Button& enterKey = keyboard->rows[3].buttons[1];
    enterKey.action = VirtualKeyboard::Command;
    enterKey.width = 72;
    enterKey.textOffsetY = 0;
    enterKey.textPaddingLeft = 22;
    enterKey.textPaddingRight = 22;
    makeAccentKey(enterKey);

    Button& backspaceKey = keyboard->rows[3].buttons[2];
    backspaceKey.textOffsetY = 0;
    backspaceKey.textPaddingLeft = 6;
    backspaceKey.textPaddingRight = 6;
    addSpecialKeyOffsets(backspaceKey);
    setForegroundFactors(backspaceKey, 1, 1);
}

} // namespace F2
