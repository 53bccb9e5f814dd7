#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "f2/renderer/testing/RecordingCanvas.h"
#include "mv/utils/keyboard/VirtualKeyboard.h"
#include "mv/utils/keyboard/VirtualKeyboardPadFactory.h"
#include "mv/utils/keyboard/ZrThemeData.h"
#include "mv/utils/keyboard/testing/FakeKeyboardEnvironment.h"
#include "mv/utils/log/Logger.h"

using F2::Color;
using F2::VirtualKeyboard;
using F2::VirtualKeyboardDefaultPadFactory;
using F2::VirtualKeyboardDigitsPadFactory;
using F2::renderer::testing::RecordingCanvas;
using Event = VirtualKeyboard::ButtonCaseEvent;
using Events = std::vector<Event>;
namespace Defines = F2::VirtualKeyboardDefines;

namespace {

const Event Backspace(18, 0);
const Event Enter(7, 0);
const Event Space(9, 32);

Event typed(char32_t c)
{
    return Event(0, static_cast<std::uint32_t>(c));
}

F2::vec2_t<float> centre(const VirtualKeyboard::Button& key)
{
    return {(key.rect.left + key.rect.right) / 2, (key.rect.top + key.rect.bottom) / 2};
}

F2::ZrThemeData sampleTheme(const std::string& style)
{
    F2::ZrThemeData theme;
    theme.virtualKeyboardStyle = style;
    theme.btnSolidStyle = "color=#646464";
    theme.btnDisabledStyle = "color=#C8C8C8";
    theme.btnHollowStyle = "color=#505050";
    theme.btnTextStyle = "color=#101010";
    theme.btnDisabledTextStyle = "color=#202020";
    theme.btnTextSelectedStyle = "color=#303030";
    theme.accent = Color(0, 100, 200, 255);
    theme.accentGrey = Color(60, 60, 60, 255);
    theme.white = Color(255, 255, 255, 255);
    theme.grey = Color(128, 128, 128, 255);
    theme.backgroundTopColor = Color(9, 8, 7, 0);
    return theme;
}

class PadTest : public ::testing::Test {
protected:
    VirtualKeyboard::Button& key(std::uint32_t row, std::uint32_t index)
    {
        return *keyboard.getButtonInRow(row, index);
    }
    std::uint32_t clickKey(std::uint32_t row, std::uint32_t index) { return keyboard.click(centre(key(row, index))); }

    F2::testing::ScopedKeyboardEnvironment environment;
    VirtualKeyboard keyboard;
};

TEST_F(PadTest, LetterPadContentIs574By161)
{
    VirtualKeyboardDefaultPadFactory::create(&keyboard);
    ASSERT_TRUE(keyboard.make(574, 161));
    EXPECT_EQ(keyboard.getScale(), 1.0f);
    EXPECT_EQ(keyboard.getRectWidth(), 574.0f);
    EXPECT_EQ(keyboard.getRectHeight(), 161.0f);
    ASSERT_EQ(keyboard.rows.size(), 4u);
    const std::size_t sizes[] = {10, 9, 9, 4};
    const float bottoms[] = {3, 3, 3, 2};
    for (std::size_t r = 0; r < 4; ++r) {
        EXPECT_EQ(keyboard.rows[r].buttons.size(), sizes[r]);
        EXPECT_EQ(keyboard.rows[r].marginBottom, bottoms[r]);
        EXPECT_EQ(keyboard.getRowWidth(keyboard.rows[r]), r == 1 ? 542.0f : 570.0f) << r;
    }
    EXPECT_EQ(key(0, 0).rect, (F2::rect_t<float>{3, 3, 58, 38}));
    // Row 1 (513 wide) is centred: shifted by 28.5, then rounded (so it measures 542 after).
    EXPECT_EQ(key(1, 0).rect, (F2::rect_t<float>{32, 43, 87, 78}));
    EXPECT_EQ(key(2, 0).rect.right, 72.0f);  // 3 + 69.25, rounded
    EXPECT_EQ(key(2, 8).rect.right, 571.0f);
    EXPECT_EQ(key(3, 3).rect, (F2::rect_t<float>{431, 123, 571, 158}));

    EXPECT_FALSE(keyboard.isAlwaysFullscreenWidth());
    EXPECT_FALSE(keyboard.isStickySide());
    EXPECT_EQ(keyboard.getColorChangeSpeed(), 10.0f);
    EXPECT_EQ(*keyboard.getPadColor(), Color(0xEB, 0xEE, 0xF0, 0xFF));

    // Twice the size scales by 2.
    ASSERT_TRUE(keyboard.make(1148, 1000));
    EXPECT_EQ(keyboard.getScale(), 2.0f);
    EXPECT_EQ(keyboard.getRectHeight(), 322.0f);
}

TEST_F(PadTest, DigitsPadContentIs154By154)
{
    VirtualKeyboardDigitsPadFactory::create(&keyboard);
    ASSERT_TRUE(keyboard.make(154, 154));
    EXPECT_EQ(keyboard.getScale(), 1.0f);
    EXPECT_EQ(keyboard.getRectWidth(), 154.0f);
    EXPECT_EQ(keyboard.getRectHeight(), 154.0f);
    const float bottoms[] = {0, 0, 0, 2};
    for (std::size_t r = 0; r < 4; ++r) {
        EXPECT_EQ(keyboard.rows[r].marginBottom, bottoms[r]);
        EXPECT_EQ(keyboard.getRowWidth(keyboard.rows[r]), 148.0f) << r;
    }
    EXPECT_EQ(key(3, 2).rect, (F2::rect_t<float>{115, 115, 150, 150}));
    EXPECT_FALSE(keyboard.isAlwaysFullscreenWidth());
    EXPECT_TRUE(keyboard.isStickySide());
}

struct ClickCase {
    std::uint32_t row, index;
    bool shift;
    std::uint32_t mode;
    std::uint32_t action;
    Events recorded;
};

class LetterPadClickTest : public PadTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(LetterPadClickTest, KeysRecordTheirEvents)
{
    const ClickCase& c = GetParam();
    VirtualKeyboardDefaultPadFactory::create(&keyboard);
    ASSERT_TRUE(keyboard.make(574, 161));
    keyboard.setMode(c.mode);
    keyboard.setShiftModificator(c.shift);
    EXPECT_EQ(clickKey(c.row, c.index), c.action);
    EXPECT_EQ(keyboard.getLastKeysSequence(), c.recorded);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LetterPadClickTest,
    ::testing::Values(ClickCase{0, 0, false, 0, VirtualKeyboard::Input, {typed('q')}},
                      ClickCase{0, 0, true, 0, VirtualKeyboard::Input, {typed('Q')}},
                      ClickCase{0, 0, false, 1, VirtualKeyboard::Input, {typed('1')}},
                      ClickCase{1, 0, false, 1, VirtualKeyboard::Input, {typed('-')}},   // shown as U+2212
                      ClickCase{1, 7, false, 1, VirtualKeyboard::Input, {typed('@')}},
                      ClickCase{1, 8, false, 1, VirtualKeyboard::Input, {typed('"')}},
                      ClickCase{2, 5, false, 1, VirtualKeyboard::Input, {typed('\'')}},
                      ClickCase{2, 7, true, 0, VirtualKeyboard::Input, {typed('M')}},
                      ClickCase{3, 2, false, 0, VirtualKeyboard::Input, {typed('.')}},
                      ClickCase{3, 2, true, 0, VirtualKeyboard::Input, {typed(',')}},
                      ClickCase{3, 1, true, 0, VirtualKeyboard::Input, {Space}},
                      ClickCase{2, 8, true, 0, VirtualKeyboard::Input, {Backspace}},
                      ClickCase{2, 8, false, 1, VirtualKeyboard::Input, {Backspace}},
                      ClickCase{3, 3, false, 0, VirtualKeyboard::Command, {Enter}},
                      ClickCase{3, 3, true, 1, VirtualKeyboard::Command, {Enter}},
                      ClickCase{2, 0, false, 0, VirtualKeyboard::Shift, {}},
                      ClickCase{2, 0, false, 1, VirtualKeyboard::NoKey, {}},  // no shift in symbols
                      ClickCase{3, 0, true, 0, VirtualKeyboard::ModeSwitch, {}}));

TEST_F(PadTest, DigitsPadKeys)
{
    VirtualKeyboardDigitsPadFactory::create(&keyboard);
    ASSERT_TRUE(keyboard.make(154, 154));
    struct Case {
        std::uint32_t row, index, action;
        Event recorded;
    };
    const Case cases[] = {
        {0, 0, VirtualKeyboard::Input, typed('1')}, {0, 3, VirtualKeyboard::Input, typed('.')},
        {1, 3, VirtualKeyboard::Input, typed('+')}, {2, 3, VirtualKeyboard::Input, typed('-')},
        {3, 0, VirtualKeyboard::Input, typed('0')}, {3, 1, VirtualKeyboard::Command, Enter},
        {3, 2, VirtualKeyboard::Input, Backspace},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clickKey(c.row, c.index), c.action) << c.row << "." << c.index;
        EXPECT_EQ(keyboard.getLastKeysSequence(), (Events{c.recorded})) << c.row << "." << c.index;
    }
    EXPECT_EQ(key(2, 3).modes.at(0).label, Defines::BUTTON_KEY_MINUS);
    EXPECT_EQ(Defines::BUTTON_KEY_MINUS, "\xE2\x88\x92");
}

TEST_F(PadTest, SymbolsModeDisablesShiftAndAbcReturns)
{
    VirtualKeyboardDefaultPadFactory::create(&keyboard);
    ASSERT_TRUE(keyboard.make(574, 161));
    EXPECT_EQ(clickKey(3, 0), VirtualKeyboard::ModeSwitch);
    EXPECT_FALSE(keyboard.isButtonEnabled(key(2, 0)));

    keyboard.update({-1, -1});
    const F2::ZrThemeData theme = sampleTheme("dark");
    keyboard.applyStyle(&theme);
    EXPECT_EQ(*keyboard.getPadColor(), Color(9, 8, 7, 255));

    RecordingCanvas canvas;
    keyboard.render(&canvas);
    // Row 0 and row 1 keys draw 6 calls each; the shift key only its transparent background.
    const std::size_t shiftAt = 19 * 6;
    ASSERT_GT(canvas.calls.size(), shiftAt + 4);
    EXPECT_EQ(canvas.calls[shiftAt + 1].substr(0, 6), "brush ");
    EXPECT_EQ(canvas.calls[shiftAt + 1].substr(canvas.calls[shiftAt + 1].size() - 2), ",0");
    EXPECT_EQ(canvas.calls[shiftAt + 2].rfind("roundRectangle 3,83,", 0), 0u) << canvas.calls[shiftAt + 2];
    EXPECT_EQ(canvas.calls[shiftAt + 4], "beginPath");
    // The mode key reads "ABC" and takes the pad back to letters.
    bool drewAbc = false;
    for (const auto& call : canvas.calls)
        drewAbc |= call.rfind("text \"ABC\"", 0) == 0;
    EXPECT_TRUE(drewAbc);

    EXPECT_EQ(clickKey(3, 0), VirtualKeyboard::ModeSwitch);
    EXPECT_TRUE(keyboard.isButtonEnabled(key(2, 0)));
    EXPECT_EQ(clickKey(0, 0), VirtualKeyboard::Input);
    EXPECT_EQ(keyboard.getLastKeysSequence(), (Events{typed('q')}));
}

TEST_F(PadTest, ShiftShowsShiftLabelsAndIcons)
{
    VirtualKeyboardDefaultPadFactory::create(&keyboard);
    ASSERT_TRUE(keyboard.make(574, 161));
    EXPECT_EQ(clickKey(2, 0), VirtualKeyboard::Shift);
    EXPECT_TRUE(key(2, 0).shiftActive);

    RecordingCanvas canvas;
    keyboard.render(&canvas);
    std::vector<std::string> texts;
    std::vector<std::string> sprites;
    for (const auto& call : canvas.calls) {
        if (call.rfind("text ", 0) == 0)
            texts.push_back(call.substr(0, call.find(' ', 6)));
        if (call.rfind("sprite ", 0) == 0)
            sprites.push_back(call.substr(0, call.find(' ', 7)));
    }
    EXPECT_EQ(texts.front(), "text \"Q\"");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "text \",\""), texts.end());
    EXPECT_EQ(sprites, (std::vector<std::string>{"sprite keyboard:key_shift", "sprite keyboard:key_delete",
                                                 "sprite keyboard:key_enter"}));
}

TEST_F(PadTest, ColourFactorsFollowTheKeyKind)
{
    VirtualKeyboardDefaultPadFactory::create(&keyboard);
    const auto& letterBg = key(0, 0).background.colors;
    EXPECT_EQ(*letterBg[VirtualKeyboard::Hovered].color, Color(0xC5, 0xC8, 0xC9, 0xFF));
    EXPECT_EQ(*key(0, 0).background.current, Color(0xC5, 0xC8, 0xC9, 0xFF));
    EXPECT_EQ(*key(0, 0).foreground.current, Color(0x38, 0x3F, 0x45, 0xFF));
    EXPECT_FLOAT_EQ(letterBg[VirtualKeyboard::Hovered].alphaMultipliers.at("normal"), 1.3f);
    EXPECT_FLOAT_EQ(letterBg[VirtualKeyboard::Disabled].alphaMultipliers.at("light"), 0.0f);
    EXPECT_FLOAT_EQ(key(0, 0).foreground.colors[VirtualKeyboard::Disabled].alphaMultipliers.at("dark"), 0.0f);

    const auto& shiftBg = key(2, 0).background.colors;
    EXPECT_FLOAT_EQ(shiftBg[VirtualKeyboard::Normal].rgbMultipliers.at("normal"), 1.3f);
    EXPECT_FLOAT_EQ(shiftBg[VirtualKeyboard::Pressed].rgbMultipliers.at("dark"), 1.9f);
    EXPECT_FLOAT_EQ(shiftBg[VirtualKeyboard::Hovered].alphaMultipliers.at("light"), 0.4f);
    EXPECT_FLOAT_EQ(key(2, 0).foreground.colors[VirtualKeyboard::Disabled].alphaMultipliers.at("dark"), 1.0f);
    EXPECT_EQ(key(2, 0).foreground.colors[VirtualKeyboard::Pressed].paletteIndex, 1u);

    const auto& enter = key(3, 3);
    EXPECT_FLOAT_EQ(enter.background.colors[VirtualKeyboard::Pressed].alphaMultipliers.at("normal"), 0.8f);
    for (std::size_t s = 0; s < 4; ++s) {
        EXPECT_EQ(enter.background.colors[s].paletteIndex, 1u);
        EXPECT_EQ(enter.foreground.colors[s].paletteIndex, 2u);
    }

    // Under a theme: a letter key's hovered fill is 0x50 x 1.2; the enter key's label is white x 4.
    const F2::ZrThemeData theme = sampleTheme("normal");
    keyboard.applyStyle(&theme);
    EXPECT_EQ(*letterBg[VirtualKeyboard::Hovered].color, Color(96, 96, 96, 255));
    EXPECT_EQ(*enter.foreground.colors[VirtualKeyboard::Normal].color, Color(255, 255, 255, 255));
    EXPECT_EQ(*enter.background.colors[VirtualKeyboard::Hovered].color, Color(0, 100, 200, 204));
}

TEST_F(PadTest, FactoryReplacesRowsButKeepsShiftState)
{
    VirtualKeyboardDefaultPadFactory::create(&keyboard);
    ASSERT_TRUE(keyboard.make(574, 161));
    keyboard.setShiftModificator(true);

    VirtualKeyboardDigitsPadFactory::create(&keyboard);
    EXPECT_EQ(keyboard.rows.size(), 4u);
    EXPECT_EQ(keyboard.rows[3].buttons.size(), 3u);
    EXPECT_TRUE(keyboard.shiftModificator);
    EXPECT_EQ(keyboard.getRectWidth(), 574.0f);
    // Not laid out until the next make.
    EXPECT_FALSE(keyboard.isButtonEnabled(key(0, 0)));
}

TEST(PadFactoryTest, NullKeyboardIsLogged)
{
    VirtualKeyboardDefaultPadFactory::create(nullptr);
    VirtualKeyboardDigitsPadFactory::create(nullptr);
    EXPECT_NE(F2::GetLastLoggedMessages().find("keyboard == 0"), std::string::npos);
}

} // namespace
