#include <gtest/gtest.h>

#include "mv/utils/keyboard/VirtualKeyboard.h"
#include "mv/utils/keyboard/VirtualKeyboardDefines.h"
#include "mv/utils/keyboard/ZrThemeData.h"

using F2::Color;
using F2::VirtualKeyboard;
namespace Defines = F2::VirtualKeyboardDefines;

namespace {

struct FadeCase {
    std::uint8_t from;
    std::uint8_t to;
    float start;
    float delta;
    std::uint8_t expected;
    float expectedProgress;
};

class ColorFadeTest : public ::testing::TestWithParam<FadeCase> {};

TEST_P(ColorFadeTest, BytesFadeLinearlyAndClampToTheEnds)
{
    const FadeCase& c = GetParam();
    VirtualKeyboard::ColorStatus state;
    *state.from = Color(c.from, c.from, c.from, c.from);
    *state.to = Color(c.to, c.to, c.to, c.to);
    state.progress = c.start;
    state.updateProgress(c.delta);
    EXPECT_EQ(*state.current, Color(c.expected, c.expected, c.expected, c.expected));
    EXPECT_FLOAT_EQ(state.progress, c.expectedProgress);
}

INSTANTIATE_TEST_SUITE_P(Cases, ColorFadeTest,
                         ::testing::Values(FadeCase{10, 20, 0.0f, 0.5f, 15, 0.5f},   // halfway up
                                           FadeCase{20, 10, 0.0f, 0.5f, 15, 0.5f},   // halfway down
                                           FadeCase{10, 20, 0.5f, 3.0f, 20, 1.0f},   // overshoot: exact target
                                           FadeCase{0, 255, 0.9f, 10.0f, 255, 1.0f}, // full range
                                           FadeCase{10, 20, 0.0f, -2.0f, 10, 0.0f},  // never below the start
                                           FadeCase{10, 13, 0.0f, 0.5f, 11, 0.5f},   // 11.5 truncates
                                           FadeCase{13, 10, 0.0f, 0.5f, 11, 0.5f},   // 11.5 truncates downward too
                                           FadeCase{7, 7, 0.0f, 0.3f, 7, 0.3f}));    // nothing to fade

TEST(ColorStatusTest, StartCopiesValuesAndKeepsCells)
{
    VirtualKeyboard::ColorStatus state;
    const auto currentCell = state.current;
    *state.current = Color(1, 2, 3, 4);
    *state.colors[VirtualKeyboard::Hovered].color = Color(50, 60, 70, 80);

    state.startColorProgress(VirtualKeyboard::Hovered);

    EXPECT_EQ(*state.from, Color(1, 2, 3, 4));
    EXPECT_EQ(*state.to, Color(50, 60, 70, 80));
    EXPECT_EQ(state.progress, 0.0f);
    EXPECT_EQ(state.current, currentCell);
    EXPECT_NE(state.to, state.colors[VirtualKeyboard::Hovered].color);

    // A later change of the target colour does not steer the running fade.
    *state.colors[VirtualKeyboard::Hovered].color = Color();
    state.updateProgress(1.0f);
    EXPECT_EQ(*state.current, Color(50, 60, 70, 80));
}

TEST(ColorStatusTest, NewCellsAreTransparentBlackAndCopiesShareThem)
{
    VirtualKeyboard::ColorStatus state;
    EXPECT_EQ(state.progress, -1.0f);
    EXPECT_EQ(*state.current, Color());
    for (const auto& type : state.colors) {
        EXPECT_EQ(*type.color, Color());
        EXPECT_EQ(type.paletteIndex, 0u);
    }
    EXPECT_NE(state.colors[0].color, state.colors[1].color);

    VirtualKeyboard::ColorStatus copy = state;
    *copy.current = Color(9, 9, 9, 9);
    *copy.colors[2].color = Color(1, 1, 1, 1);
    EXPECT_EQ(*state.current, Color(9, 9, 9, 9));
    EXPECT_EQ(*state.colors[2].color, Color(1, 1, 1, 1));
}

TEST(VirtualKeyboardDefinesTest, StyleTables)
{
    EXPECT_EQ(Defines::getDefaultStyle(), "normal");
    EXPECT_EQ(Defines::getStylesNames(), (std::set<std::string>{"normal", "dark", "light"}));

    using Pair = std::pair<float, float>;
    const auto hovered = Defines::getHoveredStyleMultipliers();
    EXPECT_EQ(hovered.at("normal"), (Pair{1.2f, 1.3f}));
    EXPECT_EQ(hovered.at("dark"), (Pair{1.0f, 1.0f}));
    EXPECT_EQ(hovered.at("light"), (Pair{1.0f, 0.3f}));
    EXPECT_EQ(Defines::getPressedStyleMultipliers(), hovered);
    for (const auto& [style, factors] : Defines::getAccentStyleMultipliers())
        EXPECT_EQ(factors, (Pair{1.0f, 0.8f})) << style;

    const auto offsets = Defines::getSpecialKeyStyleOffset();
    ASSERT_EQ(offsets.size(), 4u);
    EXPECT_EQ(offsets[VirtualKeyboard::Normal].at("light"), (Pair{-0.2f, 0.1f}));
    EXPECT_EQ(offsets[VirtualKeyboard::Disabled].at("dark"), (Pair{0.0f, 0.0f}));
    EXPECT_EQ(offsets[VirtualKeyboard::Hovered].at("normal"), (Pair{0.4f, 0.0f}));
    EXPECT_EQ(offsets[VirtualKeyboard::Pressed].at("dark"), (Pair{0.9f, 0.0f}));
}

TEST(VirtualKeyboardDefinesTest, EachCallReturnsAnIndependentValue)
{
    auto first = Defines::getHoveredStyleMultipliers();
    first["normal"].first = 99.0f;
    first.erase("dark");
    const auto second = Defines::getHoveredStyleMultipliers();
    EXPECT_EQ(second.at("normal").first, 1.2f);
    EXPECT_TRUE(second.contains("dark"));

    auto offsets = Defines::getSpecialKeyStyleOffset();
    offsets[0].clear();
    EXPECT_EQ(Defines::getSpecialKeyStyleOffset()[0].size(), 3u);

    auto names = Defines::getStylesNames();
    names.clear();
    EXPECT_EQ(Defines::getStylesNames().size(), 3u);
}

// applyStyle: a key with one multiplier set per style, under each theme style name.
struct StyleCase {
    const char* themeStyle;
    Color expectedNormal;
};

class ApplyStyleTest : public ::testing::TestWithParam<StyleCase> {};

TEST_P(ApplyStyleTest, ScalesThemeColoursByTheStyleMultipliers)
{
    VirtualKeyboard keyboard;
    keyboard.rows.emplace_back();
    VirtualKeyboard::Button& key = keyboard.rows[0].buttons.emplace_back();
    auto& normal = key.background.colors[VirtualKeyboard::Normal];
    normal.rgbMultipliers = {{"normal", 2.0f}, {"dark", 0.5f}};
    normal.alphaMultipliers = {{"normal", 0.5f}, {"light", 3.0f}};

    F2::ZrThemeData theme;
    theme.virtualKeyboardStyle = GetParam().themeStyle;
    theme.btnSolidStyle = "color=#64C8FA;alpha=0.4";  // 100,200,250 alpha 102
    theme.backgroundTopColor = Color(1, 2, 3, 4);
    keyboard.applyStyle(&theme);

    EXPECT_EQ(*normal.color, GetParam().expectedNormal);
    EXPECT_EQ(*key.background.current, GetParam().expectedNormal);
    EXPECT_EQ(key.background.progress, -1.0f);
    EXPECT_EQ(*keyboard.getPadColor(), Color(1, 2, 3, 255));
}

INSTANTIATE_TEST_SUITE_P(Styles, ApplyStyleTest,
                         ::testing::Values(StyleCase{"normal", Color(200, 255, 255, 51)},  // clamped at 255
                                           StyleCase{"dark", Color(50, 100, 125, 102)},    // no alpha factor: 1
                                           StyleCase{"light", Color(100, 200, 250, 255)},  // 306 clamps
                                           StyleCase{"neon", Color(200, 255, 255, 51)},    // unknown: "normal"
                                           StyleCase{"", Color(200, 255, 255, 51)}));

TEST(ApplyStyleTest, PaletteRowsAndStatusColumns)
{
    VirtualKeyboard keyboard;
    keyboard.rows.emplace_back();
    VirtualKeyboard::Button& key = keyboard.rows[0].buttons.emplace_back();
    key.status = VirtualKeyboard::Hovered;
    key.background.progress = 0.5f;
    for (auto& type : key.background.colors)
        type.paletteIndex = 1;
    for (auto& type : key.foreground.colors)
        type.paletteIndex = 2;

    F2::ZrThemeData theme;
    theme.accent = Color(10, 20, 30, 40);
    theme.accentGrey = Color(5, 5, 5, 5);
    theme.white = Color(250, 250, 250, 250);
    theme.grey = Color(7, 7, 7, 7);
    keyboard.applyStyle(&theme);

    EXPECT_EQ(*key.background.colors[VirtualKeyboard::Disabled].color, Color(5, 5, 5, 5));
    EXPECT_EQ(*key.background.colors[VirtualKeyboard::Pressed].color, Color(10, 20, 30, 40));
    EXPECT_EQ(*key.foreground.colors[VirtualKeyboard::Disabled].color, Color(7, 7, 7, 7));
    // The current colour is the one of the key's status, with no fade running.
    EXPECT_EQ(*key.background.current, Color(10, 20, 30, 40));
    EXPECT_EQ(*key.foreground.current, Color(250, 250, 250, 250));
    EXPECT_EQ(key.background.progress, -1.0f);

    keyboard.applyStyle(nullptr);
    EXPECT_EQ(*key.background.current, Color(10, 20, 30, 40));
}

} // namespace
