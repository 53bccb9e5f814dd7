#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "f2-platforms/linux/app/KeyTable.h"

namespace F2::shell {
namespace {

TEST(KeyTable, ScancodesGiveDesktopKeyCodes)
{
    const struct {
        SDL_Scancode scancode;
        int code;
    } cases[] = {
        {SDL_SCANCODE_A, 0},       {SDL_SCANCODE_Q, 12},     {SDL_SCANCODE_W, 13},      {SDL_SCANCODE_H, 4},
        {SDL_SCANCODE_1, 18},      {SDL_SCANCODE_0, 29},     {SDL_SCANCODE_RETURN, 36}, {SDL_SCANCODE_TAB, 48},
        {SDL_SCANCODE_SPACE, 49},  {SDL_SCANCODE_BACKSPACE, 51}, {SDL_SCANCODE_ESCAPE, 53},
        {SDL_SCANCODE_LCTRL, 55},  {SDL_SCANCODE_LSHIFT, 56}, {SDL_SCANCODE_LALT, 58},   {SDL_SCANCODE_LGUI, 59},
        {SDL_SCANCODE_F1, 122},    {SDL_SCANCODE_F12, 111},  {SDL_SCANCODE_DELETE, 117}, {SDL_SCANCODE_LEFT, 123},
        {SDL_SCANCODE_RIGHT, 124}, {SDL_SCANCODE_DOWN, 125}, {SDL_SCANCODE_UP, 126},    {SDL_SCANCODE_KP_0, 82},
        {SDL_SCANCODE_KP_ENTER, 76}, {SDL_SCANCODE_UNKNOWN, -1}, {SDL_SCANCODE_MUTE, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyFromScancode(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
}

struct Recorder final : IKeySink {
    void keyDown(int code) override { log.push_back("down " + std::to_string(code)); }
    void keyUp(int code) override { log.push_back("up " + std::to_string(code)); }
    void character(int code) override { log.push_back("char " + std::to_string(code)); }
    void terminate() override { log.push_back("terminate"); }
    void hide() override { log.push_back("hide"); }
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST(KeyboardIntake, ModifierChangesBecomeKeyDownsAndUps)
{
    Recorder sink;
    KeyboardIntake intake(sink);
    intake.keyDown(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, false);
    intake.keyUp(SDL_SCANCODE_LSHIFT, KMOD_NONE);
    EXPECT_EQ(sink.log, (Log{"down 56", "up 56"}));

    // Ctrl plays Command and is reported before Shift when both change at once.
    sink.log.clear();
    intake.keyDown(SDL_SCANCODE_A, KMOD_LCTRL | KMOD_LSHIFT, false);
    EXPECT_EQ(sink.log, (Log{"down 55", "down 56", "down 0"}));

    // Super plays Control, Alt plays Option.
    sink.log.clear();
    intake.keyUp(SDL_SCANCODE_A, KMOD_LGUI | KMOD_LALT);
    EXPECT_EQ(sink.log, (Log{"up 55", "down 59", "down 58", "up 56", "up 0"}));
}

TEST(KeyboardIntake, CommandQTerminatesAndCommandHHidesWithoutReachingTheCore)
{
    const struct {
        std::uint16_t mod;
        SDL_Scancode key;
        Log expected;
    } cases[] = {
        {KMOD_LCTRL, SDL_SCANCODE_Q, {"down 55", "terminate"}},
        {KMOD_LCTRL | KMOD_LSHIFT, SDL_SCANCODE_Q, {"down 55", "down 56", "terminate"}},
        {KMOD_RCTRL, SDL_SCANCODE_H, {"down 55", "hide"}},
        {KMOD_NONE, SDL_SCANCODE_Q, {"down 12"}},
        {KMOD_LGUI, SDL_SCANCODE_Q, {"down 59", "down 12"}},
    };
    for (const auto& c : cases) {
        Recorder sink;
        KeyboardIntake intake(sink);
        intake.keyDown(c.key, c.mod, false);
        EXPECT_EQ(sink.log, c.expected);
    }
}

// Holding Ctrl-Q or Ctrl-H repeats the key: the first press quits or hides once, the repeats
// neither act again nor reach the core as keys.
TEST(KeyboardIntake, HeldCommandQOrHActsOnceAndItsRepeatsAreDropped)
{
    const struct {
        SDL_Scancode key;
        const char* action;
    } cases[] = {{SDL_SCANCODE_Q, "terminate"}, {SDL_SCANCODE_H, "hide"}};
    for (const auto& c : cases) {
        Recorder sink;
        KeyboardIntake intake(sink);
        intake.keyDown(c.key, KMOD_LCTRL, false);
        intake.keyDown(c.key, KMOD_LCTRL, true);
        intake.keyDown(c.key, KMOD_LCTRL, true);
        EXPECT_EQ(sink.log, (Log{"down 55", c.action}));
    }
}

TEST(KeyboardIntake, ResetFlagsDropsTheReleaseOfAModifierHeldAcrossFocus)
{
    Recorder sink;
    KeyboardIntake intake(sink);
    intake.keyDown(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, false);
    intake.resetFlags();
    sink.log.clear();
    intake.keyUp(SDL_SCANCODE_LSHIFT, KMOD_NONE);
    EXPECT_TRUE(sink.log.empty());
}

TEST(KeyboardIntake, CharactersAreUtf16UnitsAndControlKeysCarryTheirCharacter)
{
    Recorder sink;
    KeyboardIntake intake(sink);
    intake.text("a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(sink.log, (Log{"char 97", "char 233", "char 55357", "char 56832"}));
    sink.log.clear();
    intake.text("\xC3"); // cut short: nothing
    EXPECT_TRUE(sink.log.empty());
    intake.keyDown(SDL_SCANCODE_RETURN, KMOD_NONE, false);
    intake.keyDown(SDL_SCANCODE_LEFT, KMOD_NONE, false);
    EXPECT_EQ(sink.log, (Log{"down 36", "char 13", "down 123", "char 63234"}));
}

} // namespace
} // namespace F2::shell

namespace F2::shell {
namespace {

TEST(ModalGate, NothingReachesTheViewsWhileANativeDialogIsUp)
{
    const struct {
        std::uint32_t type;
        bool passesWhileModal;
    } cases[] = {
        {SDL_KEYDOWN, false},        {SDL_KEYUP, false},         {SDL_TEXTINPUT, false},
        {SDL_TEXTEDITING, false},    {SDL_MOUSEMOTION, false},   {SDL_MOUSEBUTTONDOWN, false},
        {SDL_MOUSEBUTTONUP, false},  {SDL_MOUSEWHEEL, false},    {SDL_FINGERDOWN, false},
        {SDL_DROPFILE, false},       {SDL_WINDOWEVENT, true},    {SDL_QUIT, true},
        {SDL_USEREVENT + 3, true},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(PassesModalGate(c.type, false)) << "event " << c.type << " without a dialog";
        EXPECT_EQ(PassesModalGate(c.type, true), c.passesWhileModal) << "event " << c.type << " with a dialog";
    }
}

} // namespace
} // namespace F2::shell
