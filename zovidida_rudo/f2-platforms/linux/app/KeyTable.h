#pragma once

#include <cstdint>
#include <string>

namespace F2::shell {

// Modifier flag bits of the desktop key model the framework's key translation expects.
enum ModifierFlag : std::uint32_t {
    FlagShift = 0x20000,
    FlagControl = 0x40000,
    FlagOption = 0x80000,
    FlagCommand = 0x100000,
    FlagFunction = 0x800000,
};

// Virtual key codes of that model for an SDL scancode; -1 for keys it has no code for.
int VirtualKeyFromScancode(int scancode);
// Flags for an SDL modifier state: Ctrl plays Command, Super plays Control.
std::uint32_t ModifierFlagsFromSDL(std::uint16_t mod);
// The character the model reports with a non-printing key (Return, arrows...); 0 for none.
int ControlCharacterForKey(int virtualKey);

// Whether an SDL event of this type may reach the views. While a native modal dialog is up,
// keys, text, pointer and wheel events are held back (dropped); window, quit and the client's
// own events always pass.
bool PassesModalGate(std::uint32_t sdlEventType, bool modalDialogUp);

// Where the keyboard intake delivers what it makes of SDL's key events.
class IKeySink {
public:
    virtual ~IKeySink() = default;
    virtual void keyDown(int code) = 0;
    virtual void keyUp(int code) = 0;
    virtual void character(int code) = 0;
    virtual void terminate() = 0;
    virtual void hide() = 0;
};

// Turns SDL key and text events into key downs, key ups, characters and modifier changes.
// Window's thread only.
class KeyboardIntake {
public:
    explicit KeyboardIntake(IKeySink& sink) : m_sink(sink) {}

    void keyDown(int scancode, std::uint16_t mod, bool repeat);
    void keyUp(int scancode, std::uint16_t mod);
    // UTF-8 text of a text-input event; one character per UTF-16 unit.
    void text(const std::string& utf8);
    // The window became key: a modifier held meanwhile is not reported as released later.
    void resetFlags() { m_flags = 0; }
    std::uint32_t flags() const { return m_flags; }

private:
    void flagsChanged(std::uint32_t flags);

    IKeySink& m_sink;
    std::uint32_t m_flags = 0;
};

} // namespace F2::shell
