#pragma once

namespace F2 {

class VirtualKeyboard;

// Fill a keyboard with the letter pad (letters, with a symbols mode) after clearing it.
// The keys are laid out by the keyboard's next make and follow the theme after applyStyle.
class VirtualKeyboardDefaultPadFactory {
public:
    static void create(VirtualKeyboard* keyboard);
};

// Fill a keyboard with the numeric pad after clearing it.
class VirtualKeyboardDigitsPadFactory {
public:
    static void create(VirtualKeyboard* keyboard);
};

} // namespace F2
