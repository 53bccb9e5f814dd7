#include <gtest/gtest.h>

#include <string>

#include "f2/core/element/UIElement.h"
#include "mv/utils/log/Logger.h"

using namespace F2;

namespace {

struct Child {
    Child() { parent.appendChild(&child); }
    ~Child() { child.deattach(); }
    UIElement parent;
    UIElement child;
};

} // namespace

TEST(ElementGeometry, PositionRules)
{
    struct Case {
        const char* name;
        UIContentAlignType parentContent;
        UIAlignType h, v;
        bool animated;
        bool xTaken, yTaken;
    };
    const Case cases[] = {
        {"free", UIContentNone, UIAlignFixed, UIAlignFixed, false, true, true},
        {"stack|horizontal parent", UIContentStackHorizontal, UIAlignFixed, UIAlignFixed, false, false, true},
        {"stack|vertical parent", UIContentStackVertical, UIAlignFixed, UIAlignFixed, false, true, false},
        {"uniform|horizontal parent", UIContentUniformHorizontal, UIAlignFixed, UIAlignFixed, false, false, true},
        {"float|left parent", UIContentFloatLeft, UIAlignFixed, UIAlignFixed, false, false, false},
        {"float|center parent", UIContentFloatCenter, UIAlignFixed, UIAlignFixed, false, false, false},
        {"centred", UIContentNone, UIAlignCenter, UIAlignCenter, false, false, false},
        {"centred while animated", UIContentNone, UIAlignCenter, UIAlignCenter, true, true, true},
        {"left and top", UIContentNone, UIAlignLeft, UIAlignTop, false, false, false},
        {"right and bottom", UIContentNone, UIAlignRight, UIAlignBottom, false, false, false},
        {"after and before", UIContentNone, UIAlignAfter, UIAlignBefore, false, true, true},
        {"horizontal words on the vertical axis", UIContentNone, UIAlignTop, UIAlignLeft, false, true, true},
        {"stacked parent beats the animation", UIContentStackHorizontal, UIAlignFixed, UIAlignFixed, true, false,
         true},
    };
    for (const auto& c : cases) {
        Child t;
        t.parent.setContentAlignment(c.parentContent);
        t.child.setHorizontalAlignment(c.h);
        t.child.setVerticalAlignment(c.v);
        t.child.setAnimationInProgress(c.animated);
        t.child.setPositionAnimationCount(c.animated ? 1 : 0);
        t.child.setPos({10, 20});
        EXPECT_EQ(t.child.getX(), c.xTaken ? 10.0f : 0.0f) << c.name;
        EXPECT_EQ(t.child.getY(), c.yTaken ? 20.0f : 0.0f) << c.name;
        t.child.setPosDirectly({30, 40});
        EXPECT_EQ(t.child.getX(), 30.0f) << c.name;
        EXPECT_EQ(t.child.getY(), 40.0f) << c.name;
    }
    UIElement orphan;
    orphan.setHorizontalAlignment(UIAlignCenter);
    orphan.setX(10);
    EXPECT_EQ(orphan.getX(), 10.0f);
}

TEST(ElementGeometry, SizeTypesAndStretchFactors)
{
    UIElement e;
    e.setStretchFactorWidth(3);
    e.setHorizontalSize(UISizeFixed);
    e.setHorizontalSize(UISizeStretch);
    EXPECT_EQ(e.getStretchFactorWidth(), 1.0f);
    e.setStretchFactorWidth(3);
    e.setHorizontalSize(UISizeStretch);
    EXPECT_EQ(e.getStretchFactorWidth(), 3.0f);

    e.setHorizontalSize(UISizeAuto);
    e.clearLayoutDirty();
    e.setHorizontalSize(UISizeFixed);
    EXPECT_FALSE(e.isLayoutDirty());

    e.setStretchFactorHeight(2);
    e.setVerticalSize(UISizeFixed);
    e.setStretchFactorHeight(2);
    EXPECT_EQ(e.getVerticalSize(), UISizeStretch);
}

TEST(ElementGeometry, PercentagesLogOutOfRange)
{
    SetLogLevel(spdlog::level::trace);
    struct Case {
        float value;
        bool logged;
    };
    const Case cases[] = {{0.5f, true}, {1.0f, false}, {1000.0f, false}, {1001.0f, true}, {-1.0f, true}};
    for (const auto& c : cases) {
        UIElement e;
        const std::string before = GetLastLoggedMessages();
        e.setPercentWidth(c.value);
        const std::string after = GetLastLoggedMessages();
        EXPECT_EQ(after != before, c.logged) << c.value;
        EXPECT_EQ(e.getPercentWidth(), c.value);
    }
    UIElement e;
    e.setPercentHeight(0.5f);
    EXPECT_NE(GetLastLoggedMessages().find("setPercentHeight 0.5%"), std::string::npos);
    e.clearLayoutDirty();
    e.setPercentHeight(0.5f);
    EXPECT_FALSE(e.isLayoutDirty());
    SetLogLevel(spdlog::level::err);
}

TEST(ElementGeometry, MinimumMarksOnlyWhenItMatters)
{
    UIElement e;
    e.setWidthDirectly(100);
    e.clearLayoutDirty();
    e.setMinWidth(50);
    EXPECT_FALSE(e.isLayoutDirty());
    e.setMinWidth(150);
    EXPECT_TRUE(e.isLayoutDirty());
}

TEST(ElementGeometry, MarginTexts)
{
    SetLogLevel(spdlog::level::trace);
    struct Case {
        const char* text;
        UIMargin expected;
        bool warns;
    };
    const Case cases[] = {
        {"5", {5, 5, 5, 5}, false},      {"1,2", {1, 2, 1, 2}, false},      {"1,2,3,4", {1, 2, 3, 4}, false},
        {"1,2,3", {0, 0, 0, 0}, true},   {"1,2,3,4,5", {0, 0, 0, 0}, true}, {"", {0, 0, 0, 0}, false},
        {"a,3", {0, 3, 0, 3}, false},    {" 7", {7, 7, 7, 7}, false},       {",", {0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        const std::string before = GetLastLoggedMessages();
        EXPECT_EQ(UIMargin(c.text), c.expected) << c.text;
        EXPECT_EQ(GetLastLoggedMessages() != before, c.warns) << c.text;
    }
    EXPECT_EQ(to_string(UIMargin(1, 2, 3, 4)), "1,2,3,4");
    SetLogLevel(spdlog::level::err);
}

TEST(ElementGeometry, MarginsAssignAndRead)
{
    UIElement e;
    e.setMargin(1, 2, 3, 4);
    EXPECT_EQ(e.getMargin(), UIMargin(1, 2, 3, 4));
    e.clearLayoutDirty();
    e.setMarginDirectly(UIMargin(5, 6, 7, 8));
    EXPECT_EQ(e.getMargin(), UIMargin(5, 6, 7, 8));
    EXPECT_FALSE(e.isLayoutDirty());
    e.setMarginVertical(9);
    EXPECT_EQ(e.getMargin(), UIMargin(5, 9, 7, 9));
    EXPECT_TRUE(e.isLayoutDirty());
}

TEST(ElementGeometry, RotationFlags)
{
    struct Case {
        float angle, pitch, pan;
        bool rotated;
    };
    const Case cases[] = {{360, 0, 0, false}, {0, -720, 0, false}, {0.5f, 0, 0, true},
                          {0, 0, 10, true},   {0, 1, 0, true},     {-360, 720, 1080, false}};
    for (const auto& c : cases) {
        UIElement e;
        e.setAngle(c.angle);
        e.setAnglePitch(c.pitch);
        e.setAnglePan(c.pan);
        EXPECT_EQ(e.hasRotation(), c.rotated) << c.angle << " " << c.pitch << " " << c.pan;
    }
}

TEST(ElementGeometry, PivotFallsBackUntilSet)
{
    UIElement e;
    EXPECT_EQ(e.getPivot({7, 8}), (vec2_t<float>{7, 8}));
    e.setPivot({3, 4});
    EXPECT_EQ(e.getPivot({7, 8}), (vec2_t<float>{3, 4}));
}

TEST(ElementGeometry, CellSizeMarksFillCellAxes)
{
    UIElement e;
    e.setCellSize({10, 10});
    e.setHorizontalSize(UISizeFillCell);
    e.clearLayoutDirty();
    e.setCellSize({10, 10});
    EXPECT_FALSE(e.isLayoutDirty());
    e.setCellSize({10, 20});
    EXPECT_FALSE(e.isLayoutDirty());
    e.setCellSize({20, 20});
    EXPECT_TRUE(e.isLayoutDirty());
}

TEST(ElementGeometry, ContentSize)
{
    struct Case {
        float x, width;
        float expected;
    };
    const Case cases[] = {{-20, 10, 10}, {5, 10, 15}};
    for (const auto& c : cases) {
        Child t;
        t.child.setXDirectly(c.x);
        t.child.setWidthDirectly(c.width);
        t.parent.updateContentSize();
        EXPECT_EQ(t.parent.getContentWidth(), c.expected) << c.x;
    }
    UIElement empty;
    empty.updateContentSize();
    EXPECT_EQ(empty.getContentWidth(), 0.0f);
    Child hidden;
    hidden.child.setWidthDirectly(50);
    hidden.child.hide();
    hidden.parent.updateContentSize();
    EXPECT_EQ(hidden.parent.getContentWidth(), 0.0f);
}

TEST(ElementGeometry, PixelAlignmentExpansion)
{
    UIElement screen, outer, inner;
    screen.setHorizontalSize(UISizeFullscreen);
    outer.setHorizontalSize(UISizeFill);
    inner.setHorizontalSize(UISizeFill);
    screen.appendChild(&outer);
    outer.appendChild(&inner);
    EXPECT_TRUE(inner.isPixelAlignmentExpandWidth());
    UIElement lone;
    lone.setHorizontalSize(UISizeFill);
    EXPECT_FALSE(lone.isPixelAlignmentExpandWidth());
    inner.deattach();
    outer.deattach();
}

TEST(ElementGeometry, WordTables)
{
    struct Case {
        int got;
        int expected;
        const char* what;
    };
    const Case cases[] = {
        {uiSizeTypeFromString("stretch"), 0, "stretch"},
        {uiSizeTypeFromString("Fill"), 0, "Fill"},
        {uiSizeTypeFromString("fixed"), 0, "fixed"},
        {uiSizeTypeFromString("fillcell"), 9, "fillcell"},
        {uiSizeTypeFromString("auto"), 1, "auto"},
        {uiContentAlignTypeFromString("stack|horizontal"), 1, "stack|horizontal"},
        {uiContentAlignTypeFromString("float|center"), 7, "float|center"},
        {uiContentAlignTypeFromString("none"), 0, "none"},
        {uiAlignTypeFromString("before"), 7, "before"},
        {uiAlignTypeFromString("Center"), 0, "Center"},
        {uiPicAligmentTypeFromString("fill"), 2, "fill"},
        {uiPicAligmentTypeFromString("center"), 0, "center"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_STREQ(uiSizeTypeToString(10), "");
    EXPECT_STREQ(uiSizeTypeToString(8), "stretch");
    EXPECT_STREQ(uiAlignTypeToString(8), "");
    EXPECT_STREQ(uiContentAlignTypeToString(2), "stack|vertical");
    EXPECT_STREQ(uiPicAligmentTypeToString(3), "");
}
