#include "f2/core/Color.h"

#include <string>

#include <gtest/gtest.h>

namespace F2 {
namespace {

TEST(ColorTest, PackedLayout)
{
    Color c(0x11, 0x22, 0x33, 0x44);
    EXPECT_EQ(c.packed(), 0x44332211u);
    EXPECT_EQ(Color::FromPacked(0x44332211u), c);
    static_assert(sizeof(Color) == 4);
}

TEST(ColorTest, FromCSSString)
{
    struct Case {
        const char* text;
        Color color;
        bool ok;
    };
    const Case cases[] = {
        {"rgb(300, 0, 12)", {255, 0, 12, 255}, true},
        {"rgb ( 1,2 ,3 )", {1, 2, 3, 255}, true},
        {"RGB(1,2,3)", {0, 0, 0, 0}, false},
        {"rgb(1,2,3) ", {0, 0, 0, 0}, false},
        {"rgb(1,2,1234)", {0, 0, 0, 0}, false},
        {"rgba(10,20,30,0.5)", {10, 20, 30, 128}, true},
        {"rgba(10,20,30, 0.5 )", {10, 20, 30, 128}, true},
        {"rgba(10,20,30,0.25)", {10, 20, 30, 64}, true},
        {"rgba(10,20,30,1.5)", {10, 20, 30, 255}, true},
        {"rgba(10,20,30,1)", {10, 20, 30, 255}, true},
        {"rgba(10,20,30,2)", {0, 0, 0, 0}, false},
        {"rgba(10,20,30,0.)", {0, 0, 0, 0}, false},
        {"border: 1px solid #00ff00;", {0, 255, 0, 255}, true},
        {"#abc", {170, 187, 204, 255}, true},
        {"#1234", {17, 34, 51, 68}, true},
        {"#11223344", {17, 34, 51, 68}, true},
        {"#12345", {0, 0, 0, 0}, false},
        {"#1234567", {0, 0, 0, 0}, false},
        {"#abcx", {0, 0, 0, 0}, false},
        {"#abc_", {0, 0, 0, 0}, false},
        {"#112233 #445566", {0x44, 0x55, 0x66, 255}, true}, // the last one counts
        {"#445566 #zz", {0x44, 0x55, 0x66, 255}, true},
        {"#445566\n", {0, 0, 0, 0}, false},                 // one line only; no name either
        {"darkblue", {0, 0, 0x8B, 255}, true},
        {"lightgoldenrodyellow", {0xFA, 0xFA, 0xD2, 255}, true},
        {"indianred", {0xCD, 0x5C, 0x5C, 255}, true},
        {"Red", {255, 0, 0, 255}, true},
        {"#blue", {0, 0, 255, 255}, true},
        {"a darkslategrey line", {0x2F, 0x4F, 0x4F, 255}, true}, // the longest name wins
        {"transparent", {0, 0, 0, 0}, false},
        {"", {0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(Color::FromCSSString(c.text, &ok), c.color) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
        Color::FromCSSString(c.text, nullptr);
    }
}

TEST(ColorTest, HexReaders)
{
    struct Case {
        const char* text;
        Color rgb;  // FromHexRgb
        Color rgba; // FromHexRgba
    };
    const Color white(255, 255, 255, 255);
    const Case cases[] = {
        {"#abc", {170, 187, 204, 255}, {170, 187, 204, 255}},
        {"abc", {170, 187, 204, 255}, {170, 187, 204, 255}},
        {"#11223344", white, {17, 34, 51, 68}},
        {"#1234", white, {17, 34, 51, 68}},
        {"#ff8800", {255, 136, 0, 255}, {255, 136, 0, 255}},
        {"12345", white, white},
        {"", white, white},
        {"#", white, white},
        {"zz0000", {0, 0, 0, 255}, {0, 0, 0, 255}}, // a non-digit counts as 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Color::FromHexRgb(c.text), c.rgb) << c.text;
        EXPECT_EQ(Color::FromHexRgba(c.text), c.rgba) << c.text;
    }
    uint8_t r = 1, g = 2, b = 3;
    hexStringToColor("12345", r, g, b);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 2);
    EXPECT_EQ(b, 3);
    uint8_t a = 9;
    hexStringToColor("#abc", r, g, b, a);
    EXPECT_EQ(Color(r, g, b, a), Color(170, 187, 204, 255));
}

TEST(ColorTest, HexWriters)
{
    EXPECT_EQ(getHexRgb(1, 2, 255), "0102FF");
    EXPECT_EQ(getHexRgba(0, 0, 0, 0), "00000000");
    EXPECT_EQ(getHexRgba(0xAB, 0xCD, 0xEF, 0x12), "ABCDEF12");
}

TEST(ColorTest, FromStringAsksTheValueParserFirst)
{
    struct Case {
        const char* text;
        Color color;
        bool ok;
    };
    const Case cases[] = {
        {"ff8800", {255, 136, 0, 255}, true},    // bare digits reach the hex form
        {"008800", {0, 136, 0, 255}, true},      // even when they read as a number
        {"#abc", {170, 187, 204, 255}, true},
        {"red", {255, 0, 0, 255}, true},
        {"rgba(10, 20, 30, 0.5)", {10, 20, 30, 128}, true},
        {"a darkslategrey line", {0x2F, 0x4F, 0x4F, 255}, true},
        {"RGB(1,2,3)", {0, 0, 0, 0}, false},
        {"12px", {0, 0, 0, 0}, false},
        {"", {0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(Color::FromString(c.text, &ok), c.color) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(ColorTest, LongTextFromTheServerIsReadWithoutRecursion)
{
    // Long enough to overflow a backtracking matcher's stack.
    std::string text(1 << 20, '#');
    text += "00ff00";
    EXPECT_EQ(Color::FromCSSString(text, nullptr), Color(0, 255, 0, 255));
    std::string names(1 << 18, 'a');
    bool ok = true;
    EXPECT_EQ(Color::FromString(names, &ok), Color());
    EXPECT_FALSE(ok);
}

TEST(ColorTest, LerpTruncatesAndSaturatesPerChannel)
{
    const Color black(0, 0, 0, 255);
    const Color white(255, 255, 255, 255);
    EXPECT_EQ(lerp(black, white, 0.5f), Color(127, 127, 127, 255));
    EXPECT_EQ(lerp(black, white, 2.0f), white);
    EXPECT_EQ(lerp(white, black, 2.0f), Color(0, 0, 0, 255));
    EXPECT_EQ(lerp(Color(10, 20, 30, 40), Color(20, 10, 30, 40), 0.0f), Color(10, 20, 30, 40));
    EXPECT_EQ(Colors::TransparentBlack.packed(), 0u);
}

} // namespace
} // namespace F2
