#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "f2/renderer/CanvasPaint.h"
#include "f2/renderer/testing/RecordingCanvas.h"
#include "mv/utils/log/Logger.h"

namespace F2::renderer::canvas {
namespace {

const Color Red(255, 0, 0, 255);
const Color Green(0, 128, 0, 255);
const Color Blue(0, 0, 255, 255);
const Color Yellow(255, 255, 0, 255);
const Color Black(0, 0, 0, 255);
const Color White(255, 255, 255, 255);

// Colours computed through float interpolation may land one below the exact channel.
::testing::AssertionResult near(Color actual, Color expected)
{
    const int d[] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b, actual.a - expected.a};
    for (int v : d) {
        if (v < -1 || v > 1)
            return ::testing::AssertionFailure() << "got " << getHexRgba(actual.r, actual.g, actual.b, actual.a)
                                                 << ", expected " << getHexRgba(expected.r, expected.g, expected.b, expected.a);
    }
    return ::testing::AssertionSuccess();
}

TEST(Pen, DashStylesAndPatterns)
{
    struct Case {
        PenStyle style;
        std::vector<float> pattern;
    };
    const Case cases[] = {
        {PenStyle::None, {}},          {PenStyle::Solid, {}}, {PenStyle::Dash, {4, 1}}, {PenStyle::Dot, {1, 1}},
        {PenStyle::DashDot, {4, 1, 1, 1}}, {PenStyle::Custom, {}}, {PenStyle::Source, {}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Pen(c.style).dashPattern.empty()) << "the style alone sets no pattern";
        const Pen pen(Red, 2.0f, c.style, CapStyle::Flat, JoinStyle::Bevel);
        EXPECT_EQ(pen.dashPattern, c.pattern) << static_cast<int>(c.style);
        EXPECT_EQ(pen.style, c.style);
    }
    Pen pen(PenStyle::Solid);
    EXPECT_EQ(pen.color, White);
    EXPECT_EQ(pen.width, 1.0f);
    EXPECT_EQ(pen.miterLimit, 10.0f);
    EXPECT_EQ(pen.joinStyle, JoinStyle::Bevel);
    pen.setDashPattern({3});
    EXPECT_EQ(pen.style, PenStyle::Solid);
    pen.setDashPattern({3, 1});
    EXPECT_EQ(pen.style, PenStyle::Custom);

    struct Source : IPenColorSource {
        Color getColor(const Pen&, float, float, const vec2_t<float>&, float, float) const override { return Red; }
    } source;
    pen.setColorSource(&source);
    EXPECT_EQ(pen.style, PenStyle::Source);
    pen.setColorSource(nullptr);
    EXPECT_EQ(pen.style, PenStyle::Custom) << "the pattern is still there";
    EXPECT_EQ(Pen(&source).style, PenStyle::Source);
    EXPECT_EQ(Pen(static_cast<const IPenColorSource*>(nullptr)).style, PenStyle::Solid);
}

TEST(Pen, FromCSSString)
{
    struct Case {
        const char* text;
        bool made;
        Color color;
        float width;
        const char* message; // logged when set
    };
    const Case cases[] = {
        {"pen(red)", true, Red, 1.0f, nullptr},
        {"pen(3px)", true, Black, 3.0f, nullptr},
        {"pen(3)", true, Black, 3.0f, nullptr},
        {"pen(red, 2)", true, Red, 2.0f, nullptr},
        {"pen(red, 2px)", true, Red, 2.0f, nullptr},
        {"blue", true, Blue, 1.0f, nullptr},
        {"4", true, Black, 4.0f, nullptr},
        {"0.5in", true, Black, 48.0f, nullptr},
        {"pen()", false, {}, 0, "Function pen([color], [width]) should have at least one argument (parsing 'pen()')"},
        {"pen(red, 2, 3)", false, {}, 0, "Too many argument for function pen([color], [width]) (parsing 'pen(red, 2, 3)')"},
        {"pen(red, 2em)", false, {}, 0,
         "Second argument for function pen(color, width) must be a CSS absolute distance or a CSS number (parsing "
         "'pen(red, 2em)')"},
        {"pen(solid)", false, {}, 0,
         "First argument for function pen(color, width) must be a color or a CSS absolute distance or a CSS number "
         "(parsing 'pen(solid)')"},
        {"2em", false, {}, 0, "Unsupported CSS type for Pen (parsing '2em')"},
        {"brush(red)", false, {}, 0, "Unsupported CSS type for Pen (parsing 'brush(red)')"},
        {"1px solid", false, {}, 0, "Unsupported CSS type for Pen (parsing '1px solid')"},
        {"pen(", false, {}, 0, nullptr},
    };
    for (const auto& c : cases) {
        const auto pen = Pen::FromCSSString(std::string(c.text));
        ASSERT_EQ(pen.has_value(), c.made) << c.text;
        if (pen) {
            EXPECT_EQ(pen->color, c.color) << c.text;
            EXPECT_EQ(pen->width, c.width) << c.text;
            EXPECT_EQ(pen->style, PenStyle::Solid);
            EXPECT_EQ(pen->joinStyle, JoinStyle::Miter) << "unlike the constructors";
            EXPECT_EQ(pen->capStyle, CapStyle::Flat);
        }
        if (c.message) {
            EXPECT_NE(GetLastLoggedMessages().find(c.message), std::string::npos) << c.text;
        }
    }
    // The length cuts the text, also in the message.
    EXPECT_FALSE(Pen::FromCSSString("2em trailing", 3));
    EXPECT_NE(GetLastLoggedMessages().find("(parsing '2em')"), std::string::npos);
    EXPECT_TRUE(Pen::FromCSSString("pen(red)", 0)) << "0 means up to the NUL";
}

TEST(Brush, EdgeColorsStartFromTheFill)
{
    Brush solid(Blue);
    solid.setEdgeColor(BrushEdge::TopRight, Red);
    EXPECT_EQ(solid.getType(), Brush::BrushType::EdgeColors);
    const Color expected[] = {Blue, Blue, Blue, Red};
    for (int edge = 0; edge < 4; ++edge)
        EXPECT_EQ(solid.getEdgeColor(static_cast<BrushEdge>(edge)), expected[edge]) << edge;
    EXPECT_EQ(solid.getColor(), Blue) << "the top-left corner";

    Brush gradient(Gradient::Linear({0, 0}, {0, 10}));
    gradient.setEdgeColor(BrushEdge::TopRight, Red);
    for (int edge = 0; edge < 3; ++edge)
        EXPECT_EQ(gradient.getEdgeColor(static_cast<BrushEdge>(edge)), Colors::TransparentBlack);
    EXPECT_EQ(gradient.getEdgeColor(BrushEdge::TopRight), Red);
}

TEST(Brush, OpacityScalesAlphaOnlyAndIsClamped)
{
    testing::RecordingCanvas canvas;
    const rect_t<float> rect{0, 0, 10, 10};
    struct Case {
        float opacity;
        std::uint8_t solidAlpha;
    };
    const Case cases[] = {{0.5f, 128}, {1.7f, 255}, {-0.2f, 0}, {1.0f, 255}, {0.0f, 0}};
    for (const auto& c : cases) {
        canvas.opacity = c.opacity;
        EXPECT_EQ(Brush(Red).getColor(&canvas, {1, 1}, rect, 0, 4), Color(255, 0, 0, c.solidAlpha)) << c.opacity;
        EXPECT_EQ(Brush(7, Red).getColor(&canvas, {1, 1}, rect, 0, 4), Red) << "an effect brush keeps its alpha";
    }
    EXPECT_EQ(Brush(7, Red).getEffectPass(), 7);
    EXPECT_EQ(Brush(Red).getEffectPass(), 255);
}

TEST(Brush, EdgeColorsAtTheCornersAreTheCorners)
{
    testing::RecordingCanvas canvas;
    canvas.opacity = 0.5f;
    Brush brush(Colors::TransparentBlack);
    const Color corners[] = {Red, Green, Blue, Yellow}; // by BrushEdge
    for (int edge = 0; edge < 4; ++edge)
        brush.setEdgeColor(static_cast<BrushEdge>(edge), corners[edge]);
    const rect_t<float> rect{10, 20, 110, 220};
    const vec2_t<float> at[] = {{10, 20}, {10, 220}, {110, 220}, {110, 20}};
    for (int edge = 0; edge < 4; ++edge) {
        Color expected = corners[edge];
        expected.a = 128;
        EXPECT_TRUE(near(brush.getColor(&canvas, at[edge], rect, 0, 4), expected)) << edge;
    }
    // An empty rectangle gives the top-left colour.
    EXPECT_EQ(brush.getColor(&canvas, {5, 5}, rect_t<float>{1, 1, 1, 1}, 0, 4), Color(255, 0, 0, 128));
}

TEST(Brush, ColorSourceIsAskedAndItsAnswerUsedAsIs)
{
    struct Source : IBrushColorSource {
        Color getColor(const Brush&, float opacity, const rect_t<float>&, const vec2_t<float>&,
                       unsigned long vertexIndex, unsigned long) const override
        {
            return Color(static_cast<std::uint8_t>(vertexIndex), 0, 0, static_cast<std::uint8_t>(opacity * 100));
        }
    } source;
    testing::RecordingCanvas canvas;
    canvas.opacity = 1.5f;
    Brush brush(Red);
    brush.setColorSource(&source);
    EXPECT_EQ(brush.getType(), Brush::BrushType::ColorSource);
    EXPECT_EQ(brush.getColor(&canvas, {0, 0}, {}, 3, 4), Color(3, 0, 0, 150)) << "opacity as stored";
    brush.setColorSource(nullptr);
    EXPECT_EQ(brush.getType(), Brush::BrushType::Solid);
}

TEST(Gradient, SetColorAtKeepsStopsSorted)
{
    Gradient g = Gradient::Linear({0, 0}, {10, 0}, Red, Blue);
    g.setColorAt(1.5f, Green);
    EXPECT_EQ(g.stops.size(), 2u);
    g.setColorAt(0.5f, Green);
    g.setColorAt(0.5f, Yellow);
    g.setColorAt(0.25f, White);
    ASSERT_EQ(g.stops.size(), 4u);
    EXPECT_EQ(g.stops[1].position, 0.25f);
    EXPECT_EQ(g.stops[2].position, 0.5f);
    EXPECT_EQ(g.stops[2].color, Yellow);
}

TEST(Gradient, SegmentRuleInAbsoluteCoordinates)
{
    testing::RecordingCanvas canvas;
    canvas.pixelScale = 2.0f;
    const Gradient g = Gradient::Linear({0, 0}, {10, 0}, Black, White);
    const rect_t<float> any{};
    EXPECT_EQ(g.getColor(&canvas, any, {-5, 0}), Black);
    EXPECT_EQ(g.getColor(&canvas, any, {10, 3}), Color(127, 127, 127, 255)) << "halfway in pixels";
    EXPECT_EQ(g.getColor(&canvas, any, {25, 0}), White);
    EXPECT_EQ(Gradient::Linear({1, 1}, {1, 1}, Red, Blue).getColor(&canvas, any, {0, 0}), Red)
        << "a line of no length gives the first stop";
    EXPECT_EQ(Gradient::Radial({0, 0}, 4).getColor(&canvas, any, {0, 0}), Colors::TransparentBlack);
    EXPECT_TRUE(g.isBoxGradient());
    EXPECT_FALSE(Gradient::Linear({0, 0}, {10, 10}).isBoxGradient());
}

struct Direction {
    const char* css;
    vec2_t<float> from; // where the first colour is pure, on a 100 x 200 rectangle at the origin
    vec2_t<float> to;   // where the last colour is pure
};

TEST(Gradient, CSSLinearGradientDirections)
{
    const rect_t<float> rect{0, 0, 100, 200};
    const Direction cases[] = {
        {"linear-gradient(red, blue)", {50, 0}, {50, 200}},
        {"linear-gradient(90deg, red, blue)", {0, 100}, {100, 100}},
        {"linear-gradient(to left, red, blue)", {100, 100}, {0, 100}},
        {"linear-gradient(to right, red, blue)", {0, 100}, {100, 100}},
        {"linear-gradient(to top, red, blue)", {50, 200}, {50, 0}},
        {"linear-gradient(to bottom, red, blue)", {50, 0}, {50, 200}},
        {"linear-gradient(to top left, red, blue)", {100, 200}, {0, 0}},
        {"linear-gradient(to left top, red, blue)", {100, 200}, {0, 0}},
        {"linear-gradient(to bottom right, red, blue)", {0, 0}, {100, 200}},
        {"linear-gradient(to Top, red, blue)", {50, 0}, {50, 200}},
        {"linear-gradient(180deg, red, blue)", {50, 0}, {50, 200}},
    };
    for (const auto& c : cases) {
        const auto g = Gradient::FromCSSGradient(c.css);
        ASSERT_TRUE(g.has_value()) << c.css;
        EXPECT_EQ(g->coordinateMode, Gradient::CoordinateMode::Relative);
        // The ends themselves, and a little beyond them where the colours saturate.
        const vec2_t<float> span{c.to.x - c.from.x, c.to.y - c.from.y};
        EXPECT_TRUE(near(g->getColor(nullptr, rect, c.from), Red)) << c.css;
        EXPECT_TRUE(near(g->getColor(nullptr, rect, c.to), Blue)) << c.css;
        EXPECT_EQ(g->getColor(nullptr, rect, {c.from.x - span.x / 10, c.from.y - span.y / 10}), Red) << c.css;
        EXPECT_EQ(g->getColor(nullptr, rect, {c.to.x + span.x / 10, c.to.y + span.y / 10}), Blue) << c.css;
    }
    const auto a = Gradient::FromCSSGradient("linear-gradient(to top left, red, blue)");
    const auto b = Gradient::FromCSSGradient("linear-gradient(to left top, red, blue)");
    EXPECT_EQ(*a, *b);
}

TEST(Gradient, CSSLinearGradientStops)
{
    const rect_t<float> rect{0, 0, 100, 200};
    auto three = Gradient::FromCSSGradient("linear-gradient(red, green, blue)");
    ASSERT_TRUE(three);
    EXPECT_TRUE(near(three->getColor(nullptr, rect, {50, 100}), Green)) << "green at 50%";
    auto four = Gradient::FromCSSGradient("linear-gradient(red, green, yellow, blue)");
    ASSERT_TRUE(four);
    EXPECT_TRUE(near(four->getColor(nullptr, rect, {50, 200.0f / 3}), Green)) << "one third";
    EXPECT_TRUE(near(four->getColor(nullptr, rect, {50, 400.0f / 3}), Yellow)) << "two thirds";
    auto mixed = Gradient::FromCSSGradient("linear-gradient(to bottom, red 10px, blue 50%)");
    ASSERT_TRUE(mixed);
    EXPECT_TRUE(mixed->stops[0].absolute);
    EXPECT_FALSE(mixed->stops[1].absolute);
    for (float y : {0.0f, 5.0f, 10.0f})
        EXPECT_EQ(mixed->getColor(nullptr, rect, {50, y}), Red) << y;
    for (float y : {100.0f, 150.0f, 200.0f})
        EXPECT_EQ(mixed->getColor(nullptr, rect, {50, y}), Blue) << y;
    EXPECT_EQ(three->getColor(nullptr, rect_t<float>{5, 5, 5, 5}, {5, 5}), Blue)
        << "a line of no length gives the last stop considered";

    const char* refused[] = {
        "linear-gradient(red)",         "linear-gradient(red 2em, blue)", "linear-gradient(red 10%, blue)",
        "linear-gradient(red, blue",    "radial-gradient(red, blue)",     "linear-gradient(to, red, blue)",
        "linear-gradient(from top, red, blue)", "linear-gradient(red, 3)",  "",
        "linear-gradient(to a b c, red, blue)",
    };
    for (const char* text : refused)
        EXPECT_FALSE(Gradient::FromCSSGradient(text)) << text;
}

TEST(Gradient, BoxGradientDetection)
{
    struct Case {
        Gradient gradient;
        bool box;
    };
    const Case cases[] = {
        {*Gradient::FromCSSGradient("linear-gradient(red, blue)"), true},
        {*Gradient::FromCSSGradient("linear-gradient(to left, red, blue)"), true},
        {*Gradient::FromCSSGradient("linear-gradient(45deg, red, blue)"), false},
        {*Gradient::FromCSSGradient("linear-gradient(to top left, red, blue)"), false},
        {*Gradient::FromCSSGradient("linear-gradient(red, green, blue)"), false},
        {Gradient::Radial({0, 0}, 1), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.gradient.isBoxGradient(), c.box);
        EXPECT_EQ(Brush(c.gradient).isTrivialBrush(), c.box);
    }
    // A non-box gradient cannot be drawn with vertex colours.
    EXPECT_EQ(Brush(cases[2].gradient).getColor(nullptr, {0, 0}, {0, 0, 10, 10}, 0, 4), Colors::TransparentBlack);
}

TEST(BoxGradient, BilinearWithRowOrderCorners)
{
    testing::RecordingCanvas canvas;
    BoxGradient box(rect_t<float>{0, 0, 10, 10});
    box.setColors(Red, Green, Blue, Yellow); // top-left, top-right, bottom-left, bottom-right
    EXPECT_EQ(box.getColor(&canvas, {0, 0}), Red);
    EXPECT_EQ(box.getColor(&canvas, {10, 0}), Green);
    EXPECT_EQ(box.getColor(&canvas, {0, 10}), Blue);
    EXPECT_EQ(box.getColor(&canvas, {10, 10}), Yellow);
    EXPECT_EQ(Brush(box).getColor(&canvas, {10, 10}, {}, 0, 4), Yellow);
}

} // namespace
} // namespace F2::renderer::canvas
