#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "f2/renderer/canvas/path/PathBuilder.h"
#include "f2/renderer/canvas/path/testing/FakePathHost.h"

using namespace F2::renderer::canvas::path;
using namespace F2::renderer::canvas;
using F2::Color;
using F2::rect_t;
using F2::renderer::canvas::path::testing::FakePathHost;

namespace {

// Keeps the points of every sub-path as it is closed, before the builder resets it.
class PathBuilderTest : public ::testing::Test {
protected:
    PathBuilderTest() : builder(&host, &arena)
    {
        host.currentBrush = Brush(Color(0, 0, 255, 255));
        host.currentPen = Pen(PenStyle::None);
    }
    std::vector<vec2f> points() const
    {
        const auto& p = builder.subPath()->points;
        return {p.begin(), p.end()};
    }

    Arena arena;
    FakePathHost host;
    PathBuilder builder;
};

} // namespace

TEST_F(PathBuilderTest, pointsCloserThanAPixelWaitAsThePendingPoint)
{
    builder.beginPath();
    builder.moveTo({10, 10});
    builder.lineTo({30, 10});
    builder.lineTo({30.5f, 10});
    EXPECT_EQ(points(), (std::vector<vec2f>{{10, 10}, {30, 10}}));
    EXPECT_TRUE(builder.subPath()->hasPendingPoint);
    host.currentBrush = Brush();
    builder.subPath()->closePath(false, 0, 0);
    EXPECT_EQ(points(), (std::vector<vec2f>{{10, 10}, {30.5f, 10}}));
}

TEST_F(PathBuilderTest, twoPointsAreStrokedButNotFilledThreeAreBoth)
{
    host.currentPen = Pen();
    builder.beginPath();
    builder.moveTo({10, 10});
    builder.lineTo({50, 10});
    builder.endPath();
    ASSERT_EQ(host.recorded.size(), 1u);
    EXPECT_EQ(host.recorded[0]->vertexFormat, static_cast<std::uint8_t>(VertexFormat::V2T1C));
    EXPECT_EQ(host.recorded[0]->renderState, 8);

    host.recorded.clear();
    builder.beginPath();
    builder.moveTo({10, 10});
    builder.lineTo({50, 10});
    builder.lineTo({50, 50});
    builder.endPath();
    ASSERT_EQ(host.recorded.size(), 2u);
    // Fills are recorded before strokes.
    EXPECT_EQ(host.recorded[0]->vertexFormat, static_cast<std::uint8_t>(VertexFormat::V2C));
    EXPECT_EQ(host.recorded[0]->renderState, 7);
    EXPECT_EQ(host.recorded[1]->vertexFormat, static_cast<std::uint8_t>(VertexFormat::V2T1C));
}

TEST_F(PathBuilderTest, ellipseAnglesAreNormalisedAndSegmentCountsBounded)
{
    builder.beginPath();
    host.currentBrush = Brush();
    // Keep the closed sub-path's points by not letting it finalise: use ellipseArc directly.
    builder.setCurrentPoint({60, 50});
    builder.ellipseArc({50, 50}, 10, 10, 0, 7.0f - 6.2831855f);
    const auto arc = points();
    ASSERT_FALSE(arc.empty());
    const float a = 7.0f - 6.2831855f;
    EXPECT_NEAR(arc.back().x, 50 + 10 * std::cos(a), 1e-4);
    EXPECT_NEAR(arc.back().y, 50 - 10 * std::sin(a), 1e-4);

    // ellipse() with 7.0 ends at the same point.
    host.currentPen = Pen();
    builder.beginPath();
    builder.ellipse({50, 50}, 10, 10, 0, 7.0f);
    builder.endPath();
    ASSERT_EQ(host.recorded.size(), 1u); // stroked only: no brush
    {
        // The end cross-section's middle is the last point: at 7.0 - 2*pi, not at 2*pi.
        const auto* stroke = static_cast<DrawPathStrokeCommand<V2T1C>*>(host.recorded[0]);
        ASSERT_GE(stroke->vertices.size(), 2u);
        const V2T1C& v0 = stroke->vertices[stroke->vertices.size() - 2];
        const V2T1C& v1 = stroke->vertices.back();
        EXPECT_NEAR(((v0.x + v1.x) / 2 + 1) * 100, 50 + 10 * std::cos(a), 1e-3);
        EXPECT_NEAR((1 - (v0.y + v1.y) / 2) * 50, 50 - 10 * std::sin(a), 1e-3);
    }

    // Radii small against the pen width: three segments (two points added after the start).
    builder.beginPath();
    host.currentPen.width = 20;
    builder.setCurrentPoint({52, 50});
    builder.ellipseArc({50, 50}, 2, 2, 0, 3.0f);
    EXPECT_EQ(points().size(), 4u);

    // Non-finite angles or radii add nothing; huge radii are capped.
    builder.beginPath();
    builder.setCurrentPoint({0, 0});
    builder.ellipseArc({50, 50}, 10, 10, 0, std::numeric_limits<float>::infinity());
    builder.ellipseArc({50, 50}, std::numeric_limits<float>::quiet_NaN(), 10, 0, 1);
    EXPECT_TRUE(points().empty());
    host.currentPen.width = 1;
    builder.ellipseArc({0, 0}, 1e30f, 1e30f, 0, 6.28f);
    EXPECT_LE(points().size(), PathBuilder::MaxArcSegments + 1);
    builder.beginPath();
    builder.ellipse({0, 0}, 10, 10, 1e30f, -1e30f); // ends at once
    builder.ellipse({0, 0}, 10, 10, std::numeric_limits<float>::quiet_NaN(), 1);
}

TEST_F(PathBuilderTest, roundRectangleClampsItsRadii)
{
    rect_t<float> bounds;
    host.currentBrush = Brush();
    host.currentPen = Pen();
    builder.beginPath();
    builder.roundRectangle({10, 10, 50, 30}, 100, 100);
    builder.endPath();
    ASSERT_EQ(host.recorded.size(), 1u);
    // The outline stays inside the rectangle (plus the stroke's half width).
    const auto* stroke = static_cast<DrawPathStrokeCommand<V2T1C>*>(host.recorded[0]);
    for (const V2T1C& v : stroke->vertices) {
        const float px = (v.x + 1) * 100;
        const float py = (1 - v.y) * 50;
        EXPECT_GE(px, 10 - 1.01f);
        EXPECT_LE(px, 50 + 1.01f);
        EXPECT_GE(py, 10 - 1.01f);
        EXPECT_LE(py, 30 + 1.01f);
    }
    (void)bounds;
    builder.beginPath();
    builder.roundRectangle({10, 10, 50, 30}, std::numeric_limits<float>::infinity(), 2);
    EXPECT_TRUE(points().empty());
}

TEST_F(PathBuilderTest, consecutiveRectanglesChainIntoOneFill)
{
    builder.beginPath();
    builder.rectangle({10, 10, 20, 20});
    builder.rectangle({30, 10, 40, 20});
    EXPECT_TRUE(host.recorded.empty());
    builder.endPath();
    ASSERT_EQ(host.recorded.size(), 1u);
    PathCommand* head = host.recorded[0];
    ASSERT_NE(head->next, nullptr);
    EXPECT_EQ(head->next->next, nullptr);
    EXPECT_EQ(head->bounds.left, 10u);
    EXPECT_EQ(head->bounds.right, 40u);

    // A fill overlapping a pending stroke is not chained under it.
    host.recorded.clear();
    host.currentPen = Pen();
    builder.beginPath();
    builder.rectangle({10, 10, 20, 20});
    builder.rectangle({15, 15, 25, 25});
    builder.endPath();
    EXPECT_EQ(host.recorded.size(), 4u);
}

TEST_F(PathBuilderTest, arcToFollowsTheCircleToItsEnd)
{
    host.currentBrush = Brush();
    builder.beginPath();
    builder.moveTo({0, 0});
    builder.arcTo({1, 0}, {20, 20});
    const auto arc = points();
    ASSERT_GT(arc.size(), 10u);
    EXPECT_EQ(arc.back(), (vec2f{20, 20}));
    // Centre (0, 20), radius 20.
    for (const vec2f& p : arc)
        EXPECT_NEAR(std::hypot(p.x, p.y - 20), 20, 0.05);
    // The end on the tangent line adds nothing.
    builder.beginPath();
    builder.moveTo({0, 0});
    builder.arcTo({1, 0}, {20, 0});
    EXPECT_TRUE(points().empty());
}

TEST_F(PathBuilderTest, curvesAreFlattenedIntoTheSubPath)
{
    host.currentBrush = Brush();
    builder.beginPath();
    builder.moveTo({0, 0});
    builder.quadraticTo({50, 100}, {100, 0});
    EXPECT_GT(points().size(), 5u);
    EXPECT_EQ(points().back(), (vec2f{100, 0}));
    builder.beginPath();
    builder.moveTo({0, 0});
    builder.cubicTo({0, 50}, {100, 50}, {100, 0});
    EXPECT_EQ(points().back(), (vec2f{100, 0}));
    // Without a sub-path the current point stays.
    PathBuilder idle(&host, &arena);
    idle.moveTo({5, 5});
    idle.lineTo({9, 9});
    EXPECT_EQ(idle.currentPoint(), (vec2f{5, 5}));
}
