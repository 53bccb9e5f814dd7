#include <gtest/gtest.h>

#include "f2/core/html/StyleLimits.h"
#include "f2/core/html/TextStyle.h"
#include "f2/core/html/testing/FakeFont.h"
#include "f2/core/html/testing/LogRecorder.h"

namespace F2::html {
namespace {

TEST(FontSettingsTest, SizesAgainstAParentOf16Pixels)
{
    struct Case {
        const char* text; // null: no declaration
        float size;
    };
    const Case cases[] = {
        {nullptr, -16},  {"2em", -32},    {"150%", -24},  {"14px", -14},    {"14", -14},
        {"0.5px", -1},   {"inherit", -16}, {"medium", -16}, {"1e9px", -1},  {"-2em", -1},
        {"99999px", -kMaxFontSize},        {"999999999999999999999999999999999999999999em", -kMaxFontSize},
    };
    for (const auto& c : cases) {
        FontSettings font;
        if (c.text)
            font.readStyleSize(c.text);
        font.assignSize(-16);
        EXPECT_EQ(font.getSize(), c.size) << (c.text ? c.text : "(none)");
    }
}

TEST(FontSettingsTest, ZeroSizeIsLoggedAndStaysOnePixel)
{
    testing::LogRecorder log;
    FontSettings font;
    font.readStyleSize("0em");
    font.assignSize(-16);
    EXPECT_EQ(log.count("Wrong initial font size: 0 type: 2"), 1u);
    EXPECT_EQ(font.getSize(), -1);
    font.assignSize(-40);
    EXPECT_EQ(font.getSize(), -1);
    EXPECT_EQ(font.getSizeType(), FontSettings::PIXELS);
    EXPECT_EQ(log.count("Wrong initial font size"), 1u);
}

TEST(FontSettingsTest, ParentOfZeroCountsAsOne)
{
    struct Case {
        const char* text;
        float size;
    };
    const Case cases[] = {{"200%", 2}, {"3em", -3}, {"inherit", 1}};
    for (const auto& c : cases) {
        FontSettings font;
        font.readStyleSize(c.text);
        font.assignSize(0);
        EXPECT_EQ(font.getSize(), c.size) << c.text;
    }
}

TEST(FontSettingsTest, DeepEmChainsStayWithinBounds)
{
    float size = -16;
    for (int depth = 0; depth < 200; ++depth) {
        FontSettings font;
        font.readStyleSize("10em");
        font.assignSize(size);
        size = font.getSize();
    }
    EXPECT_EQ(size, -kMaxFontSize);
}

TEST(FontSettingsTest, WeightChoosesTheFont)
{
    testing::ScopedFakeFonts fonts;
    struct Case {
        const char* text;
        FontSettings::Weight parent;
        const char* font;
    };
    const Case cases[] = {
        {"bold", FontSettings::NORMAL, "robotobold"},
        {"lighter", FontSettings::BOLD, "robotothin"},
        {"normal", FontSettings::BOLD, "default"},
        {"700", FontSettings::BOLD, "robotobold"},
        {"inherit", FontSettings::LIGHTER, "robotothin"},
    };
    for (const auto& c : cases) {
        FontSettings font;
        font.readStyleWeight(c.text);
        font.assignWeight(c.parent);
        EXPECT_EQ(font.getName(), c.font) << c.text;
        auto chosen = std::dynamic_pointer_cast<testing::FakeFont>(font.getFont());
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->name, c.font);
        EXPECT_EQ(chosen->baseHeight, FontSettings::FONT_BASE_HEIGHT);
    }
}

TEST(FontSettingsTest, PixelSizeAndLineHeightFromTheFont)
{
    testing::ScopedFakeFonts fonts(1.5f);
    FontSettings font;
    font.initializeSize(-20, FontSettings::PIXELS);
    EXPECT_EQ(font.getPixelSize(), 20);
    EXPECT_EQ(font.getLineHeight(), 30);
    font.initializeSize(0.5f, FontSettings::PIXELS); // half the base height of 64
    EXPECT_EQ(font.getPixelSize(), 32);

    setHtmlFontManager(nullptr);
    EXPECT_EQ(font.getPixelSize(), 0);
    EXPECT_EQ(font.getLineHeight(), 0);
}

TEST(FontSettingsTest, DecorationAndComparison)
{
    struct Case {
        const char* text;
        FontSettings::Decoration decoration;
    };
    const Case cases[] = {{"underline", FontSettings::UNDERLINE},
                          {"line-through", FontSettings::LINE_THROUGH},
                          {"none", FontSettings::NONE},
                          {"blink", FontSettings::OVERLINE}}; // inherited from the parent
    for (const auto& c : cases) {
        FontSettings font;
        font.readStyleDecoration(c.text);
        font.assignDecoration(FontSettings::OVERLINE);
        EXPECT_EQ(font.getDecoration(), c.decoration) << c.text;
    }
    FontSettings a;
    FontSettings b;
    a.initializeDecoration(FontSettings::UNDERLINE);
    EXPECT_FALSE(a != b);
    b.initializeSize(-3, FontSettings::PIXELS);
    EXPECT_TRUE(a != b);
}

TEST(LineSettingsTest, HeightsWithAFontLineHeightOf20)
{
    struct Case {
        const char* text; // null: no declaration
        float height;
    };
    const Case cases[] = {
        {nullptr, 20}, {"20px", 20}, {"150%", 30}, {"1.5em", 30}, {"normal", 20}, {"1.5", 20}, {"inherit", 7},
    };
    for (const auto& c : cases) {
        LineSettings line;
        if (c.text)
            line.readStyleHeight(c.text);
        line.assign(7, 20);
        EXPECT_EQ(line.getHeight(), c.height) << (c.text ? c.text : "(none)");
    }
    LineSettings zeroFont;
    zeroFont.readStyleHeight("150%");
    zeroFont.assign(7, 0);
    EXPECT_EQ(zeroFont.getHeight(), 0);
}

TEST(TextAlignTest, Keywords)
{
    struct Case {
        const char* text;
        TextAlign::Type current;
    };
    const Case cases[] = {{"start", TextAlign::LEFT},     {"end", TextAlign::RIGHT},
                          {"center", TextAlign::CENTER},  {"justify", TextAlign::JUSTIFY},
                          {"middle", TextAlign::RIGHT},   {"inherit", TextAlign::RIGHT}};
    for (const auto& c : cases) {
        TextAlign align;
        align.readStyleAlign(c.text);
        align.assign(TextAlign::RIGHT);
        EXPECT_EQ(align.getCurrent(), c.current) << c.text;
    }
}

} // namespace
} // namespace F2::html
