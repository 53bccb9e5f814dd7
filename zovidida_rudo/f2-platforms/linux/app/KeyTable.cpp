#include "f2-platforms/linux/app/KeyTable.h"

#include <SDL.h>

namespace F2::shell {

namespace {

struct KeyEntry {
    SDL_Scancode scancode;
    int code;
};

// Codes by key position, as the desktop model numbers them.
const KeyEntry kKeys[] = {
    {SDL_SCANCODE_A, 0}, {SDL_SCANCODE_S, 1}, {SDL_SCANCODE_D, 2}, {SDL_SCANCODE_F, 3},
    {SDL_SCANCODE_H, 4}, {SDL_SCANCODE_G, 5}, {SDL_SCANCODE_Z, 6}, {SDL_SCANCODE_X, 7},
    {SDL_SCANCODE_C, 8}, {SDL_SCANCODE_V, 9}, {SDL_SCANCODE_NONUSBACKSLASH, 10}, {SDL_SCANCODE_B, 11},
    {SDL_SCANCODE_Q, 12}, {SDL_SCANCODE_W, 13}, {SDL_SCANCODE_E, 14}, {SDL_SCANCODE_R, 15},
    {SDL_SCANCODE_Y, 16}, {SDL_SCANCODE_T, 17}, {SDL_SCANCODE_1, 18}, {SDL_SCANCODE_2, 19},
    {SDL_SCANCODE_3, 20}, {SDL_SCANCODE_4, 21}, {SDL_SCANCODE_6, 22}, {SDL_SCANCODE_5, 23},
    {SDL_SCANCODE_EQUALS, 24}, {SDL_SCANCODE_9, 25}, {SDL_SCANCODE_7, 26}, {SDL_SCANCODE_MINUS, 27},
    {SDL_SCANCODE_8, 28}, {SDL_SCANCODE_0, 29}, {SDL_SCANCODE_RIGHTBRACKET, 30}, {SDL_SCANCODE_O, 31},
    {SDL_SCANCODE_U, 32}, {SDL_SCANCODE_LEFTBRACKET, 33}, {SDL_SCANCODE_I, 34}, {SDL_SCANCODE_P, 35},
    {SDL_SCANCODE_RETURN, 36}, {SDL_SCANCODE_L, 37}, {SDL_SCANCODE_J, 38}, {SDL_SCANCODE_APOSTROPHE, 39},
    {SDL_SCANCODE_K, 40}, {SDL_SCANCODE_SEMICOLON, 41}, {SDL_SCANCODE_BACKSLASH, 42}, {SDL_SCANCODE_COMMA, 43},
    {SDL_SCANCODE_SLASH, 44}, {SDL_SCANCODE_N, 45}, {SDL_SCANCODE_M, 46}, {SDL_SCANCODE_PERIOD, 47},
    {SDL_SCANCODE_TAB, 48}, {SDL_SCANCODE_SPACE, 49}, {SDL_SCANCODE_GRAVE, 50}, {SDL_SCANCODE_BACKSPACE, 51},
    {SDL_SCANCODE_ESCAPE, 53}, {SDL_SCANCODE_RGUI, 54}, {SDL_SCANCODE_LCTRL, 55}, {SDL_SCANCODE_LSHIFT, 56},
    {SDL_SCANCODE_CAPSLOCK, 57}, {SDL_SCANCODE_LALT, 58}, {SDL_SCANCODE_LGUI, 59}, {SDL_SCANCODE_RSHIFT, 60},
    {SDL_SCANCODE_RALT, 61}, {SDL_SCANCODE_RCTRL, 62}, {SDL_SCANCODE_KP_PERIOD, 65}, {SDL_SCANCODE_KP_MULTIPLY, 67},
    {SDL_SCANCODE_KP_PLUS, 69}, {SDL_SCANCODE_NUMLOCKCLEAR, 71}, {SDL_SCANCODE_KP_DIVIDE, 75},
    {SDL_SCANCODE_KP_ENTER, 76}, {SDL_SCANCODE_KP_MINUS, 78}, {SDL_SCANCODE_KP_EQUALS, 81},
    {SDL_SCANCODE_KP_0, 82}, {SDL_SCANCODE_KP_1, 83}, {SDL_SCANCODE_KP_2, 84}, {SDL_SCANCODE_KP_3, 85},
    {SDL_SCANCODE_KP_4, 86}, {SDL_SCANCODE_KP_5, 87}, {SDL_SCANCODE_KP_6, 88}, {SDL_SCANCODE_KP_7, 89},
    {SDL_SCANCODE_KP_8, 91}, {SDL_SCANCODE_KP_9, 92}, {SDL_SCANCODE_F5, 96}, {SDL_SCANCODE_F6, 97},
    {SDL_SCANCODE_F7, 98}, {SDL_SCANCODE_F3, 99}, {SDL_SCANCODE_F8, 100}, {SDL_SCANCODE_F9, 101},
    {SDL_SCANCODE_F11, 103}, {SDL_SCANCODE_F13, 105}, {SDL_SCANCODE_F14, 107}, {SDL_SCANCODE_F10, 109},
    {SDL_SCANCODE_APPLICATION, 110}, {SDL_SCANCODE_F12, 111}, {SDL_SCANCODE_F15, 113}, {SDL_SCANCODE_INSERT, 114},
    {SDL_SCANCODE_HOME, 115}, {SDL_SCANCODE_PAGEUP, 116}, {SDL_SCANCODE_DELETE, 117}, {SDL_SCANCODE_F4, 118},
    {SDL_SCANCODE_END, 119}, {SDL_SCANCODE_F2, 120}, {SDL_SCANCODE_PAGEDOWN, 121}, {SDL_SCANCODE_F1, 122},
    {SDL_SCANCODE_LEFT, 123}, {SDL_SCANCODE_RIGHT, 124}, {SDL_SCANCODE_DOWN, 125}, {SDL_SCANCODE_UP, 126},
};

struct ModifierEntry {
    std::uint32_t flag;
    int code;
};

// The order in which one change of several modifiers is reported.
const ModifierEntry kModifiers[] = {
    {FlagCommand, 55}, {FlagControl, 59}, {FlagOption, 58}, {FlagFunction, 63}, {FlagShift, 56},
};

bool isModifierKey(int scancode)
{
    return scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI;
}

constexpr int kKeyQ = 12;
constexpr int kKeyH = 4;

} // namespace

int VirtualKeyFromScancode(int scancode)
{
    for (const auto& entry : kKeys) {
        if (entry.scancode == scancode)
            return entry.code;
    }
    return -1;
}

std::uint32_t ModifierFlagsFromSDL(std::uint16_t mod)
{
    std::uint32_t flags = 0;
    if (mod & KMOD_CTRL)
        flags |= FlagCommand;
    if (mod & KMOD_GUI)
        flags |= FlagControl;
    if (mod & KMOD_ALT)
        flags |= FlagOption;
    if (mod & KMOD_SHIFT)
        flags |= FlagShift;
    return flags;
}

int ControlCharacterForKey(int virtualKey)
{
    switch (virtualKey) {
    case 36: return 13;     // Return
    case 76: return 3;      // keypad Enter
    case 48: return 9;      // Tab
    case 51: return 127;    // Backspace
    case 53: return 27;     // Escape
    case 117: return 0xF728; // forward delete
    case 115: return 0xF729; // Home
    case 119: return 0xF72B; // End
    case 116: return 0xF72C; // Page Up
    case 121: return 0xF72D; // Page Down
    case 126: return 0xF700; // arrows
    case 125: return 0xF701;
    case 123: return 0xF702;
    case 124: return 0xF703;
    default: return 0;
    }
}

void KeyboardIntake::flagsChanged(std::uint32_t flags)
{
    const std::uint32_t changed = m_flags ^ flags;
    m_flags = flags;
    for (const auto& modifier : kModifiers) {
        if (!(changed & modifier.flag))
            continue;
        if (flags & modifier.flag)
            m_sink.keyDown(modifier.code);
        else
            m_sink.keyUp(modifier.code);
    }
}

void KeyboardIntake::keyDown(int scancode, std::uint16_t mod, bool repeat)
{
    const std::uint32_t flags = ModifierFlagsFromSDL(mod);
    if (flags != m_flags)
        flagsChanged(flags);
    if (isModifierKey(scancode))
        return;
    const int code = VirtualKeyFromScancode(scancode);
    if (code < 0)
        return;
    if (code == kKeyQ && (m_flags & FlagCommand)) {
        if (!repeat)
            m_sink.terminate();
        return;
    }
    if (code == kKeyH && (m_flags & FlagCommand)) {
        if (!repeat)
            m_sink.hide();
        return;
    }
    m_sink.keyDown(code);
    if (const int character = ControlCharacterForKey(code))
        m_sink.character(character);
}

void KeyboardIntake::keyUp(int scancode, std::uint16_t mod)
{
    const std::uint32_t flags = ModifierFlagsFromSDL(mod);
    if (flags != m_flags)
        flagsChanged(flags);
    if (isModifierKey(scancode))
        return;
    const int code = VirtualKeyFromScancode(scancode);
    if (code >= 0)
        m_sink.keyUp(code);
}

void KeyboardIntake::text(const std::string& utf8)
{
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size()) {
            ++i; // a broken byte is skipped
            continue;
        }
        std::uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid) {
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(length);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            m_sink.character(static_cast<int>(0xD800 + (cp >> 10)));
            m_sink.character(static_cast<int>(0xDC00 + (cp & 0x3FF)));
        } else {
            m_sink.character(static_cast<int>(cp));
        }
    }
}

bool PassesModalGate(std::uint32_t sdlEventType, bool modalDialogUp)
{
    if (!modalDialogUp)
        return true;
    switch (sdlEventType) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_DROPFILE:
        return false;
    default:
        return true;
    }
}

} // namespace F2::shell
