#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "f2/core/html/BoxStyle.h"
#include "f2/core/html/StyleLimits.h"
#include "f2/core/html/testing/LogRecorder.h"

namespace F2::html {
namespace {

using Sides = std::array<float, 4>; // top, right, bottom, left

Sides current(const StyleEdge& edge) { return {edge.getTop(), edge.getRight(), edge.getBottom(), edge.getLeft()}; }

TEST(StyleEdgeTest, ShorthandsReadAndResolve)
{
    struct Case {
        const char* text;
        bool allowNegative;
        float referenceWidth;
        float em;
        Sides resolved;
    };
    const Case cases[] = {
        {"10px", true, 0, 0, {10, 10, 10, 10}},
        {"1px 2px", true, 0, 0, {1, 2, 1, 2}},
        {"1px 2px 3px", true, 0, 0, {1, 2, 3, 2}},
        {"1px 2px 3px 4px", true, 0, 0, {1, 2, 3, 4}},
        {"10%", true, 300, 0, {30, 30, 30, 30}},
        {"0%", true, 300, 0, {0, 0, 0, 0}},
        {"2em", true, 0, 16, {32, 32, 32, 32}},
        {"auto", true, 0, 0, {0, 0, 0, 0}},
        {"-5px 0", true, 0, 0, {-5, 0, -5, 0}},
        {"-5px 0", false, 0, 0, {0, 0, 0, 0}},
        {"12", true, 0, 0, {12, 12, 12, 12}},
        {"99999999999999999999999999999999999999999px", true, 0, 0,
         {kMaxStyleLength, kMaxStyleLength, kMaxStyleLength, kMaxStyleLength}},
        {"100000em", true, 0, 1e30f, {kMaxStyleLength, kMaxStyleLength, kMaxStyleLength, kMaxStyleLength}},
    };
    const StyleEdge parent;
    for (const auto& c : cases) {
        StyleEdge edge;
        edge.readStyleEdges(c.text, c.allowNegative);
        edge.assign(parent, BlockRect(0, 0, c.referenceWidth, 0), c.em);
        EXPECT_EQ(current(edge), c.resolved) << c.text;
    }
}

TEST(StyleEdgeTest, WrongAmountKeepsTheOldValues)
{
    testing::LogRecorder log;
    StyleEdge edge;
    edge.readStyleEdges("7px", false);
    edge.readStyleEdges("1px 2px 3px 4px 5px", false);
    edge.readStyleEdges("", false);
    EXPECT_EQ(log.count("Wrong edges amount: 5"), 1u);
    EXPECT_EQ(log.count("Wrong edges amount: 0"), 1u);
    edge.assign(StyleEdge(), BlockRect(), 0);
    EXPECT_EQ(current(edge), (Sides{7, 7, 7, 7}));
}

TEST(StyleEdgeTest, InheritKeepsTheInitialAndTakesTheParent)
{
    StyleEdge parent;
    parent.readStyleEdges("1px 2px 3px 4px", true);
    parent.assign(StyleEdge(), BlockRect(), 0);
    StyleEdge edge;
    edge.readStyleEdges("9px", true);
    edge.readStyleEdges("inherit", true);
    EXPECT_EQ(edge.getInitialTop(), 9);
    EXPECT_EQ(edge.getTypeLeft(), StyleEdge::INHERIT);
    edge.assign(parent, BlockRect(), 0);
    EXPECT_EQ(current(edge), (Sides{1, 2, 3, 4}));

    StyleEdge margin;
    margin.setValuesFromText(StyleEdge::LEFT, "-5", "px", true);
    StyleEdge padding;
    padding.setValuesFromText(StyleEdge::LEFT, "-5", "px", false);
    EXPECT_EQ(margin.getInitialLeft(), -5);
    EXPECT_EQ(padding.getInitialLeft(), 0);

    StyleEdge one;
    one.readStyleEdge(StyleEdge::BOTTOM, "3em 4px", true);
    EXPECT_EQ(one.getInitialBottom(), 3);
    EXPECT_EQ(one.getTypeBottom(), StyleEdge::EM);
    EXPECT_EQ(one.getInitialTop(), 0);
    one.assign(StyleEdge(), BlockRect(), 10);
    EXPECT_EQ(one.getHeight(), 30);
    EXPECT_FALSE(one.isEmpty());
    one.reset();
    EXPECT_TRUE(one.isEmpty());
    EXPECT_EQ(one.getInitialBottom(), 3);
}

TEST(StyleRectTest, SizesReadAndResolve)
{
    struct Case {
        const char* width;
        const char* height;
        StyleRect::SizeType widthType;
        float resolvedWidth;
        float resolvedHeight;
    };
    // The parent: 400 wide and 100 high, height in pixels.
    const Case cases[] = {
        {"50%", "50%", StyleRect::PERCENT, 200, 200},
        {"120", "30px", StyleRect::PIXELS, 120, 30},
        {"auto", "auto", StyleRect::AUTO, 0, 0},
        {"2em", "1.5em", StyleRect::EM, 20, 15},
        {"inherit", "inherit", StyleRect::INHERIT, 400, 100},
        {"12qq", "0%", StyleRect::PIXELS, 12, 0},
        {"1e39px", "nan", StyleRect::PIXELS, 1, 0},
        {"999999999999999999999999999999999999999999", "1px", StyleRect::PIXELS, kMaxStyleLength, 1},
    };
    StyleRect parent;
    parent.readStyleWidth("400px");
    parent.readStyleHeight("100px");
    parent.assign(StyleRect(), 0);
    for (const auto& c : cases) {
        StyleRect rect;
        rect.readStyleWidth(c.width);
        rect.readStyleHeight(c.height);
        EXPECT_EQ(rect.getWidthType(), c.widthType) << c.width;
        rect.assign(parent, 10);
        EXPECT_EQ(rect.width, c.resolvedWidth) << c.width;
        EXPECT_EQ(rect.height, c.resolvedHeight) << c.height;
    }
}

TEST(StyleRectTest, InheritedHeightUnderAnAutoParentTurnsAuto)
{
    StyleRect parent;
    parent.readStyleHeight("auto");
    parent.assign(StyleRect(), 0);
    StyleRect rect;
    rect.setInitialHeight(7);
    rect.readStyleHeight("inherit");
    rect.assign(parent, 0);
    EXPECT_EQ(rect.getHeightType(), StyleRect::AUTO);
    EXPECT_EQ(rect.height, 7);

    StyleRect positioned;
    positioned.setPositionTypeX(StyleRect::POSITION_PARENT);
    StyleRect at;
    at.x = 5;
    at.y = 6;
    positioned.assign(at, 0);
    EXPECT_EQ(positioned.x, 5);
    EXPECT_EQ(positioned.y, 0);
}

TEST(StyleBorderTest, FreshRecordAndSetters)
{
    StyleBorder border;
    for (int side = 0; side < 4; ++side) {
        EXPECT_EQ(*border.getColor(side), F2::Color(0, 0, 0, 0));
        EXPECT_EQ(border.getStyle(side), StyleBorder::SOLID);
    }
    const auto held = border.getBottomColor();
    border.setBottomtStyle(StyleBorder::DASHED);
    border.setBottomColor(std::make_shared<F2::Color>(1, 2, 3, 4));
    EXPECT_EQ(border.getBottomStyle(), StyleBorder::DASHED);
    EXPECT_EQ(border.getTopStyle(), StyleBorder::SOLID);
    EXPECT_EQ(border.getLeftStyle(), StyleBorder::SOLID);
    EXPECT_EQ(border.getRightStyle(), StyleBorder::SOLID);
    EXPECT_EQ(*held, F2::Color(1, 2, 3, 4)); // the same object, changed in place

    StyleBorder copy;
    copy.setStyle(border);
    EXPECT_EQ(*copy.getBottomColor(), F2::Color(1, 2, 3, 4));
    EXPECT_NE(copy.getBottomColor(), held);
}

TEST(ColorPropertyTest, InheritsUntilInitialised)
{
    Color colour;
    colour.assign(F2::Color(9, 9, 9, 9));
    EXPECT_EQ(colour.getValue(), F2::Color(9, 9, 9, 9));
    colour.initialize(F2::Color(1, 2, 3, 255));
    colour.assign(F2::Color(9, 9, 9, 9));
    EXPECT_EQ(colour.getValue(), F2::Color(1, 2, 3, 255));
    EXPECT_EQ(colour.getInitialType(), Color::VALUE);
}

TEST(DimensionsTest, Rectangles)
{
    Dimensions box;
    box.getContent()->x = 10;
    box.getContent()->y = 20;
    box.getContent()->width = 100;
    box.getContent()->height = 50;
    for (auto edge : {box.getMargin(), box.getBorder(), box.getPadding()})
        edge->readStyleEdges("1px", false);
    box.getMargin()->readStyleEdges("5px", false);
    box.getBorder()->readStyleEdges("1px", false);
    box.getPadding()->readStyleEdges("2px", false);
    for (auto edge : {box.getMargin(), box.getBorder(), box.getPadding()})
        edge->assign(StyleEdge(), BlockRect(), 0);

    auto expectRect = [](const std::shared_ptr<BlockRect>& r, BlockRect expected) { EXPECT_EQ(*r, expected); };
    expectRect(box.getBlockRect(), BlockRect(2, 12, 116, 66));
    expectRect(box.getInlineBlockRect(), BlockRect(2, 20, 116, 50));
    expectRect(box.getBackgroundRect(), BlockRect(7, 17, 106, 56));
    EXPECT_EQ(box.getOffsetWidth(), 16);
    EXPECT_EQ(box.getOffsetHeightWithoutMargin(), 6);
    EXPECT_EQ(box.getBlockHeight(), 66);

    Dimensions other;
    EXPECT_TRUE(box != other);
    EXPECT_FALSE(other != Dimensions());
}

TEST(BorderTest, CopiesRectAndEdgesAndSharesStyleAndColour)
{
    auto rect = std::make_shared<BlockRect>(1, 2, 3, 4);
    auto edges = std::make_shared<StyleEdge>();
    edges->setTop(5);
    auto style = std::make_shared<StyleBorder>();
    auto colour = std::make_shared<Color>();
    Border border(rect, edges, style, colour, 2);
    rect->x = 100;
    edges->setTop(50);
    EXPECT_EQ(border.getRect()->x, 1);
    EXPECT_EQ(border.getBorders()->getTop(), 5);
    EXPECT_EQ(border.getStyle(), style);
    EXPECT_EQ(border.getRectColor(), colour);
    EXPECT_EQ(border.getLineIndex(), 2);
}

} // namespace
} // namespace F2::html
