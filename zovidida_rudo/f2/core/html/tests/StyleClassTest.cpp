#include <gtest/gtest.h>

#include <vector>

#include "f2/core/html/Layout.h"
#include "f2/core/html/StyleClass.h"
#include "f2/core/html/StyleLimits.h"
#include "f2/core/html/testing/LogRecorder.h"

namespace F2::html {
namespace {

TEST(StyleClassTest, FreshClass)
{
    StyleClass style;
    EXPECT_EQ(style.getDisplay(), INLINE);
    EXPECT_EQ(style.getBackground()->getInitial(), F2::Color(0, 0, 0, 0));
    EXPECT_EQ(style.getBackground()->getInitialType(), Color::VALUE);
    EXPECT_EQ(style.getForeground()->getInitial(), F2::Color(0, 0, 0, 255));
    EXPECT_EQ(style.getForeground()->getInitialType(), Color::INHERIT);
    EXPECT_EQ(style.getDimensions(), style.getDimensions());
    EXPECT_EQ(style.getListSettings()->getIndexWord()->getString(), "");
    style.popDisplayState(); // an empty stack changes nothing
    EXPECT_EQ(style.getDisplay(), INLINE);
}

TEST(StyleClassTest, DisplayKeywords)
{
    struct Case {
        const char* text;
        Display display;
    };
    const Case cases[] = {{"block", BLOCK}, {"inline", INLINE}, {"inline-block", INLINE_BLOCK}, {"none", NONE},
                          {"flex", BLOCK},  {"BLOCK", BLOCK}};
    for (const auto& c : cases) {
        StyleClass style;
        style.setDisplay(NONE);
        style.readStyleDisplay(c.text);
        EXPECT_EQ(style.getDisplay(), c.display) << c.text;
    }

    testing::LogRecorder log;
    StyleClass style;
    style.readStyleDisplay("flex");
    EXPECT_EQ(log.count("Unhandled display type"), 0u);
    Layout::showHtmlErrors = true;
    style.readStyleDisplay("flex");
    Layout::showHtmlErrors = false;
    EXPECT_EQ(log.count("Unhandled display type: flex"), 1u);
}

TEST(StyleClassTest, DisplayStack)
{
    StyleClass style;
    style.pushDisplayState();
    style.setDisplay(NONE);
    style.popDisplayState();
    EXPECT_EQ(style.getDisplay(), INLINE);
    style.setDisplay(BLOCK);
    style.popDisplayState();
    EXPECT_EQ(style.getDisplay(), BLOCK);
}

struct BorderCase {
    const char* text;
    float width;
    StyleEdge::Type type;
    F2::Color colour;
    StyleBorder::Style style;
    bool logged;
};

void expectSide(const StyleClass& style, int side, const BorderCase& c)
{
    auto edge = style.getDimensions()->getBorder();
    EXPECT_EQ(edge->getInitialEdge(side), c.width) << c.text << " side " << side;
    EXPECT_EQ(edge->getType(side), c.type) << c.text << " side " << side;
    EXPECT_EQ(*style.getBorderStyle()->getColor(side), c.colour) << c.text << " side " << side;
    EXPECT_EQ(style.getBorderStyle()->getStyle(side), c.style) << c.text << " side " << side;
}

TEST(StyleClassTest, BorderShorthands)
{
    const F2::Color red(255, 0, 0, 255);
    const F2::Color transparent(0, 0, 0, 0);
    const BorderCase cases[] = {
        {"2px dashed #ff0000", 2, StyleEdge::PIXELS, red, StyleBorder::DASHED, false},
        {"rgb(0, 0, 255) solid 3em", 3, StyleEdge::EM, F2::Color(0, 0, 255, 255), StyleBorder::SOLID, false},
        {"1px 2px red", 2, StyleEdge::PIXELS, red, StyleBorder::SOLID, false},
        {"1px groove red", 1, StyleEdge::PIXELS, red, StyleBorder::SOLID, false},
        {"1px solid", 0, StyleEdge::PIXELS, transparent, StyleBorder::SOLID, true},
        {"inherit solid red", 0, StyleEdge::PIXELS, red, StyleBorder::SOLID, false},
        {"1px dotted blue", 1, StyleEdge::PIXELS, F2::Color(0, 0, 255, 255), StyleBorder::DOTTED, false},
        {"5% dotted red", 5, StyleEdge::PERCENT, red, StyleBorder::DOTTED, false},
        {"99999999px solid red", kMaxBorderWidth, StyleEdge::PIXELS, red, StyleBorder::SOLID, false},
        {"-3px solid red", 0, StyleEdge::PIXELS, red, StyleBorder::SOLID, false},
    };
    for (const auto& c : cases) {
        testing::LogRecorder log;
        StyleClass style;
        style.readStyleBorder(c.text);
        for (int side = 0; side < 4; ++side)
            expectSide(style, side, c);
        EXPECT_EQ(log.count("Wrong border values amount"), c.logged ? 1u : 0u) << c.text;
    }

    testing::LogRecorder log;
    StyleClass style;
    style.readStyleBorder("1px solid");
    EXPECT_EQ(log.count("Wrong border values amount: 2 (1px solid)"), 1u);
}

TEST(StyleClassTest, OneBorderSideLeavesTheOthers)
{
    StyleClass style;
    style.readStyleBorder("2px dashed #ff0000");
    style.readStyleBorderSide(3, "4px dotted blue");
    const BorderCase kept{"", 2, StyleEdge::PIXELS, F2::Color(255, 0, 0, 255), StyleBorder::DASHED, false};
    for (int side = 0; side < 3; ++side)
        expectSide(style, side, kept);
    expectSide(style, 3, {"", 4, StyleEdge::PIXELS, F2::Color(0, 0, 255, 255), StyleBorder::DOTTED, false});
}

TEST(StyleClassTest, BorderRecordForDrawing)
{
    StyleClass style;
    style.getDimensions()->getContent()->width = 10;
    style.getDimensions()->getBorder()->setLeft(2);
    auto border = style.getBorder(0);
    EXPECT_EQ(*border->getRect(), BlockRect(-2, 0, 12, 0));
    EXPECT_EQ(border->getBorders()->getLeft(), 2);
    EXPECT_EQ(border->getStyle(), style.getBorderStyle());
    EXPECT_EQ(border->getRectColor(), style.getBackground());
    EXPECT_EQ(border->getLineIndex(), 0);
}

} // namespace
} // namespace F2::html
