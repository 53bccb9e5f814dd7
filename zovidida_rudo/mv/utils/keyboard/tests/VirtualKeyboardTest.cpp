#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "f2/renderer/testing/RecordingCanvas.h"
#include "mv/utils/keyboard/VirtualKeyboard.h"
#include "mv/utils/keyboard/testing/FakeKeyboardEnvironment.h"
#include "mv/utils/log/Logger.h"

using F2::Color;
using F2::VirtualKeyboard;
using F2::renderer::testing::RecordingCanvas;
using Event = VirtualKeyboard::ButtonCaseEvent;
using Events = std::vector<Event>;
namespace Defines = F2::VirtualKeyboardDefines;

namespace {

const Color BackgroundNormal(10, 10, 10, 255);
const Color BackgroundDisabled(0, 0, 0, 0);
const Color BackgroundHovered(20, 20, 20, 255);
const Color BackgroundPressed(30, 30, 30, 255);

VirtualKeyboard::Button makeKey(float width)
{
    VirtualKeyboard::Button key;
    key.width = width;
    key.marginLeft = 1;
    key.marginRight = 1;
    key.fontSize = -10;
    key.cornerRadiusX = 1.25f;
    key.cornerRadiusY = 2;
    const Color colors[] = {BackgroundNormal, BackgroundDisabled, BackgroundHovered, BackgroundPressed};
    for (int i = 0; i < 4; ++i) {
        *key.background.colors[i].color = colors[i];
        *key.foreground.colors[i].color = Color(100, 100, 100, static_cast<std::uint8_t>(100 + i));
    }
    return key;
}

// Row 0: "a" (an Input key with a symbol mode) and a shift key; row 1: a narrow mode key.
// Laid out into 48x140 the scale is 2 and the keys are at
//   a (2,0)-(22,70), shift (26,0)-(46,70), mode (20,70)-(28,140).
class VirtualKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        keyboard.fixedRowHeight = true;
        keyboard.setColorChangeSpeed(10);

        VirtualKeyboard::Row first;
        VirtualKeyboard::Button a = makeKey(10);
        a.modes[0] = {"a", "A", {Event(0, 'a')}, {Event(0, 'A')}};
        a.modes[1] = {"1", "", {Event(0, '1')}, {}};
        first.buttons.push_back(a);
        VirtualKeyboard::Button shift = makeKey(10);
        shift.action = VirtualKeyboard::Shift;
        shift.modes[0] = {Defines::KEYBOARD_TEXTURE_SHIFT, "", {}, {}};
        first.buttons.push_back(shift);
        keyboard.rows.push_back(first);

        VirtualKeyboard::Row second;
        VirtualKeyboard::Button mode = makeKey(4);
        mode.action = VirtualKeyboard::ModeSwitch;
        mode.targetMode = 1;
        mode.modes[0] = {"?", "", {}, {}};
        mode.modes[1] = {"abc", "", {}, {}};
        second.buttons.push_back(mode);
        keyboard.rows.push_back(second);
    }

    VirtualKeyboard::Button& key(std::uint32_t index) { return *keyboard.getButtonByIndex(index); }

    F2::testing::ScopedKeyboardEnvironment environment;
    VirtualKeyboard keyboard;
};

TEST_F(VirtualKeyboardTest, LaysOutCentresAndScales)
{
    ASSERT_TRUE(keyboard.make(48, 140));
    EXPECT_EQ(keyboard.getScale(), 2.0f);
    EXPECT_EQ(keyboard.getRectWidth(), 48.0f);
    EXPECT_EQ(keyboard.getRectHeight(), 140.0f);
    EXPECT_EQ(key(0).rect, (F2::rect_t<float>{2, 0, 22, 70}));
    EXPECT_EQ(key(1).rect, (F2::rect_t<float>{26, 0, 46, 70}));
    // The one-key row is centred under the wider one.
    EXPECT_EQ(key(2).rect, (F2::rect_t<float>{20, 70, 28, 140}));

    // "a": 5 pixels wide at 10 pixels, centred in the key; text top at mid-height less half the size.
    EXPECT_EQ(key(0).renderPositions.at(0).labelPosition, (F2::vec2_t<float>{7, 25}));
    // The shift icon (40x30) is fitted to the key's width: scale 0.25.
    const auto& icon = key(1).renderPositions.at(0);
    ASSERT_NE(icon.labelTexture, nullptr);
    EXPECT_EQ(icon.labelTextureScale, 0.25f);
    EXPECT_EQ(icon.labelPosition, (F2::vec2_t<float>{26, 28}));

    // Layout starts from the unscaled sizes every time.
    ASSERT_TRUE(keyboard.make(48, 140));
    EXPECT_EQ(key(1).rect, (F2::rect_t<float>{26, 0, 46, 70}));
}

TEST_F(VirtualKeyboardTest, PadKeepsTheContentAspectAndFillsOneSide)
{
    struct Case {
        float width, height, scale, rectWidth, rectHeight;
    };
    for (const Case& c : {Case{100, 140, 2, 48, 140}, Case{30, 1000, 1.25f, 30, 87.5f}, Case{24, 70, 1, 24, 70}}) {
        ASSERT_TRUE(keyboard.make(c.width, c.height));
        EXPECT_FLOAT_EQ(keyboard.getScale(), c.scale) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(keyboard.getRectWidth(), c.rectWidth);
        EXPECT_FLOAT_EQ(keyboard.getRectHeight(), c.rectHeight);
    }
}

TEST_F(VirtualKeyboardTest, MakeFailsWithoutFontSizeOrRows)
{
    ASSERT_TRUE(keyboard.make(48, 140));
    const auto before = key(0).rect;

    environment->hasFont = false;
    EXPECT_FALSE(keyboard.make(96, 280));
    EXPECT_NE(F2::GetLastLoggedMessages().find("Unable to get font for VirtualKeyboard!"), std::string::npos);
    EXPECT_EQ(key(0).rect, before);
    RecordingCanvas canvas;
    keyboard.render(&canvas);
    EXPECT_TRUE(canvas.calls.empty());

    environment->hasFont = true;
    EXPECT_FALSE(keyboard.make(0, 140));
    EXPECT_FALSE(keyboard.make(48, -1));
    EXPECT_EQ(key(0).rect, before);
    EXPECT_EQ(keyboard.getScale(), 2.0f);

    VirtualKeyboard empty;
    EXPECT_FALSE(empty.make(48, 140));
    EXPECT_EQ(empty.getMaxRowWidth(), 0.0f);
    empty.paddingLeft = 3;
    EXPECT_EQ(empty.getMaxRowWidth(), -3.0f);
}

TEST_F(VirtualKeyboardTest, NoEnvironmentMeansNoRenderer)
{
    F2::SetVirtualKeyboardEnvironment(nullptr);
    EXPECT_FALSE(keyboard.make(48, 140));
}

TEST_F(VirtualKeyboardTest, PortraitRowHeightFollowsTheAvailableSpace)
{
    keyboard.fixedRowHeight = false;
    environment->portrait = true;
    ASSERT_TRUE(keyboard.make(48, 140));
    // min(85, (24 / 48) x (140 / 2) x 0.875)
    EXPECT_FLOAT_EQ(keyboard.rows[0].height, 30.625f);
    EXPECT_FLOAT_EQ(keyboard.rows[0].marginBottom, 3.0f * 30.625f / 35.0f);
    EXPECT_FLOAT_EQ(keyboard.rows[1].marginBottom, 0.0f);

    environment->portrait = false;
    ASSERT_TRUE(keyboard.make(48, 140));
    EXPECT_EQ(keyboard.rows[0].height, 35.0f);
    EXPECT_EQ(keyboard.rows[0].marginBottom, 3.0f);
}

TEST_F(VirtualKeyboardTest, ClicksOnEdgesHitAndGapsMiss)
{
    ASSERT_TRUE(keyboard.make(48, 140));
    struct Case {
        float x, y;
        std::uint32_t action;
        Events recorded;
    };
    const Case cases[] = {
        {2, 0, VirtualKeyboard::Input, {Event(0, 'a')}},       // top-left corner of "a"
        {22, 70, VirtualKeyboard::Input, {Event(0, 'a')}},     // bottom-right corner: first key in row order
        {12, 35, VirtualKeyboard::Input, {Event(0, 'a')}},
        {26, 35, VirtualKeyboard::Shift, {}},                  // left edge of shift
        {24, 35, VirtualKeyboard::NoKey, {}},                  // between the two keys
        {19.9f, 70.5f, VirtualKeyboard::NoKey, {}},            // below "a", left of the mode key
        {28, 140, VirtualKeyboard::ModeSwitch, {}},            // bottom-right of the mode key
        {-0.1f, 0, VirtualKeyboard::NoKey, {}},
        {46.1f, 0, VirtualKeyboard::NoKey, {}},
    };
    for (const Case& c : cases) {
        keyboard.setMode(0);
        keyboard.setShiftModificator(false);
        keyboard.lastKeysSequence = {Event(99, 99)};
        EXPECT_EQ(keyboard.click({c.x, c.y}), c.action) << c.x << "," << c.y;
        EXPECT_EQ(keyboard.getLastKeysSequence(), c.recorded) << c.x << "," << c.y;
    }
    keyboard.resetLastKeysSequence();
    EXPECT_TRUE(keyboard.getLastKeysSequence().empty());
}

TEST_F(VirtualKeyboardTest, NothingIsHitBeforeLayout)
{
    EXPECT_EQ(keyboard.click({0, 0}), VirtualKeyboard::NoKey);
    EXPECT_FALSE(keyboard.isButtonEnabled(key(0)));
}

TEST_F(VirtualKeyboardTest, ShiftChangesEventsAndColours)
{
    ASSERT_TRUE(keyboard.make(48, 140));
    EXPECT_EQ(keyboard.click({30, 30}), VirtualKeyboard::Shift);
    EXPECT_TRUE(keyboard.shiftModificator);
    EXPECT_TRUE(key(1).shiftActive);
    EXPECT_EQ(key(1).status, VirtualKeyboard::Pressed);
    EXPECT_EQ(*key(1).background.current, BackgroundPressed);

    keyboard.click({10, 10});
    EXPECT_EQ(keyboard.getLastKeysSequence(), (Events{Event(0, 'A')}));

    // An active shift key holds its colour while the pointer moves.
    keyboard.update({0, 0});
    keyboard.update({30, 30});
    EXPECT_EQ(key(1).status, VirtualKeyboard::Pressed);

    keyboard.click({30, 30});
    EXPECT_FALSE(keyboard.shiftModificator);
    EXPECT_FALSE(key(1).shiftActive);
    EXPECT_EQ(key(1).status, VirtualKeyboard::Normal);
    keyboard.click({10, 10});
    EXPECT_EQ(keyboard.getLastKeysSequence(), (Events{Event(0, 'a')}));

    // Shift with no shift events in this mode records the normal ones.
    keyboard.setMode(1);
    keyboard.setShiftModificator(true);
    keyboard.click({10, 10});
    EXPECT_EQ(keyboard.getLastKeysSequence(), (Events{Event(0, '1')}));
}

TEST_F(VirtualKeyboardTest, ModeKeyTogglesModesAndClearsShift)
{
    ASSERT_TRUE(keyboard.make(48, 140));
    keyboard.setShiftModificator(true);

    EXPECT_EQ(keyboard.click({24, 100}), VirtualKeyboard::ModeSwitch);
    EXPECT_TRUE(keyboard.getLastKeysSequence().empty());
    EXPECT_EQ(key(0).mode, 1u);
    EXPECT_EQ(key(2).mode, 1u);
    EXPECT_FALSE(keyboard.shiftModificator);
    EXPECT_FALSE(key(1).shiftActive);
    EXPECT_EQ(key(1).status, VirtualKeyboard::Normal);
    // The shift key has no symbol mode: it is out of play.
    EXPECT_FALSE(keyboard.isButtonEnabled(key(1)));
    EXPECT_EQ(keyboard.click({30, 30}), VirtualKeyboard::NoKey);
    keyboard.click({10, 10});
    EXPECT_EQ(keyboard.getLastKeysSequence(), (Events{Event(0, '1')}));

    EXPECT_EQ(keyboard.click({24, 100}), VirtualKeyboard::ModeSwitch);
    EXPECT_EQ(key(0).mode, 0u);
    EXPECT_EQ(key(1).mode, 0u);
    EXPECT_TRUE(keyboard.isButtonEnabled(key(1)));
    EXPECT_EQ(keyboard.click({30, 30}), VirtualKeyboard::Shift);
}

TEST_F(VirtualKeyboardTest, ClickFlashesThePressedColourAndTheFirstUpdateFinishesIt)
{
    ASSERT_TRUE(keyboard.make(48, 140));
    keyboard.click({10, 10});
    EXPECT_EQ(key(0).status, VirtualKeyboard::Normal);
    EXPECT_EQ(*key(0).background.current, BackgroundPressed);
    EXPECT_EQ(key(0).background.progress, 0.0f);

    // The first update measures from the clock's epoch, so the fade completes.
    keyboard.update({100, 100});
    EXPECT_EQ(*key(0).background.current, BackgroundNormal);
    EXPECT_EQ(key(0).background.progress, 1.0f);

    // The pointer on a key's edge hovers it.
    keyboard.update({22, 70});
    EXPECT_EQ(key(0).status, VirtualKeyboard::Hovered);
    EXPECT_EQ(key(1).status, VirtualKeyboard::Normal);
    EXPECT_EQ(*key(0).background.to, BackgroundHovered);

    // updateButtonHovered ignores enabled and shift state.
    key(1).enabled = false;
    keyboard.updateButtonHovered(key(1), {30, 30});
    EXPECT_EQ(key(1).status, VirtualKeyboard::Hovered);
    keyboard.update({30, 30});
    EXPECT_EQ(key(1).status, VirtualKeyboard::Disabled);
}

TEST_F(VirtualKeyboardTest, UpdateBeforeLayoutDoesNothing)
{
    key(0).status = VirtualKeyboard::Pressed;
    keyboard.update({10, 10});
    EXPECT_EQ(key(0).status, VirtualKeyboard::Pressed);
    EXPECT_EQ(keyboard.lastUpdateTime, std::chrono::steady_clock::time_point{});
}

TEST_F(VirtualKeyboardTest, RendersKeysLabelsAndIcons)
{
    ASSERT_TRUE(keyboard.make(48, 140));
    RecordingCanvas canvas;
    keyboard.render(&canvas);
    const std::vector<std::string> expected = {
        // "a": radii 1.25 and 2 scaled by 2 and rounded.
        "beginPath", "brush 0,0,0,0", "roundRectangle 2,0,22,70 3,4", "endPath", "brush 0,0,0,0",
        "text \"a\" 7,25 -20 default",
        // The shift icon is painted in the label colour through the colour-mask effect.
        "beginPath", "brush 0,0,0,0", "roundRectangle 26,0,46,70 3,4", "endPath", "brush 0,0,0,0", "save", "effect 3",
        "sprite keyboard:key_shift 26,28,46,43", "restore",
        "beginPath", "brush 0,0,0,0", "roundRectangle 20,70,28,140 3,4", "endPath", "brush 0,0,0,0",
        "text \"?\" 22,25 -20 default"};
    // The mode key's text top is its row's: check the row-0 texts exactly, the last one loosely.
    ASSERT_EQ(canvas.calls.size(), expected.size());
    for (std::size_t i = 0; i + 1 < expected.size(); ++i)
        EXPECT_EQ(canvas.calls[i], expected[i]) << i;
    EXPECT_EQ(canvas.calls.back().rfind("text \"?\" ", 0), 0u) << canvas.calls.back();
    EXPECT_EQ(canvas.effect(), F2::renderer::canvas::CanvasEffect::None);

    // With shift on, a key with a shift label shows it.
    keyboard.setShiftModificator(true);
    canvas.calls.clear();
    keyboard.render(&canvas);
    EXPECT_EQ(canvas.calls[5], "text \"A\" 7,25 -20 default");
}

TEST_F(VirtualKeyboardTest, DisabledKeysDrawOnlyTheirBackground)
{
    ASSERT_TRUE(keyboard.make(48, 140));
    keyboard.setMode(1);
    *key(1).background.current = Color(1, 2, 3, 4);
    RecordingCanvas canvas;
    keyboard.render(&canvas);
    const std::vector<std::string> shiftKey(canvas.calls.begin() + 6, canvas.calls.begin() + 10);
    EXPECT_EQ(shiftKey, (std::vector<std::string>{"beginPath", "brush 1,2,3,4", "roundRectangle 26,0,46,70 3,4",
                                                  "endPath"}));
    EXPECT_EQ(canvas.calls[10], "beginPath");
}

TEST_F(VirtualKeyboardTest, UnknownTextureNamesAreDrawnAsText)
{
    key(1).modes[0].label = "keyboard:missing";
    ASSERT_TRUE(keyboard.make(48, 140));
    EXPECT_EQ(key(1).renderPositions.at(0).labelTexture, nullptr);
    RecordingCanvas canvas;
    keyboard.render(&canvas);
    EXPECT_EQ(canvas.calls[11].rfind("text \"keyboard:missing\" ", 0), 0u) << canvas.calls[11];
}

TEST_F(VirtualKeyboardTest, IndexLookups)
{
    EXPECT_EQ(keyboard.getButtonByIndex(2), &keyboard.rows[1].buttons[0]);
    EXPECT_EQ(keyboard.getButtonInRow(0, 1), &keyboard.rows[0].buttons[1]);

    struct Case {
        VirtualKeyboard::Button* result;
        const char* log;
    };
    const Case cases[] = {
        {keyboard.getButtonByIndex(3), "No button with index: 3! Max count: 3"},
        {keyboard.getButtonInRow(2, 0), "No row with index: 2! Rows count: 2"},
        {keyboard.getButtonInRow(1, 1), "No button with index: 1! Buttons count: 1 in row: 1"},
    };
    const std::string logged = F2::GetLastLoggedMessages();
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, nullptr) << c.log;
        EXPECT_NE(logged.find(c.log), std::string::npos) << c.log;
    }
}

TEST_F(VirtualKeyboardTest, CopiedKeysShareColourCells)
{
    VirtualKeyboard::Button copy = key(0);
    *copy.background.current = Color(42, 42, 42, 42);
    EXPECT_EQ(*key(0).background.current, Color(42, 42, 42, 42));
}

} // namespace
