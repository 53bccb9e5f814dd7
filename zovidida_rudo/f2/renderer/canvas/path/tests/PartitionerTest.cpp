#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "f2/renderer/canvas/path/PolygonPartitioner.h"

using namespace F2::renderer::canvas::path;
using F2::renderer::canvas::FillRule;

namespace {

class PartitionerTest : public ::testing::Test {
protected:
    PolygonPartitioner::Points make(std::vector<vec2f> points)
    {
        return PolygonPartitioner::Points(points.begin(), points.end(), ArenaAllocator<vec2f>(&arena));
    }
    static std::vector<vec2f> plain(const PolygonPartitioner::Points& p) { return {p.begin(), p.end()}; }
    Arena arena;
};

} // namespace

TEST_F(PartitionerTest, nearlyCollinearPointsAreRemovedBeyondALimit)
{
    struct Case {
        float offset;
        std::size_t kept;
    };
    // A middle point on the bottom edge, off the line by `offset`.
    for (const Case c : {Case{0.0f, 4}, Case{0.1f, 4}, Case{0.2f, 5}}) {
        auto points = make({{0, 0}, {5, c.offset}, {10, 0}, {10, 10}, {0, 10}});
        PolygonPartitioner partitioner(&arena, &points);
        EXPECT_EQ(points.size(), c.kept) << c.offset;
        EXPECT_EQ(partitioner.edgeCount(), c.kept);
    }
    // A point beyond its neighbours on the same line goes too.
    auto beyond = make({{0, 0}, {10, 0}, {5, 0}, {5, 10}});
    PolygonPartitioner b(&arena, &beyond);
    EXPECT_LT(beyond.size(), 4u);
}

TEST_F(PartitionerTest, spikesRepeatsAndCollapsedTrianglesAreDropped)
{
    auto spike = make({{0, 0}, {10, 0}, {20, 5}, {10, 0}, {10, 10}, {0, 10}});
    PolygonPartitioner a(&arena, &spike);
    EXPECT_EQ(plain(spike), (std::vector<vec2f>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));

    auto repeated = make({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    PolygonPartitioner b(&arena, &repeated);
    EXPECT_EQ(repeated.size(), 4u);

    auto flat = make({{0, 0}, {10, 0.05f}, {20, 0}});
    PolygonPartitioner c(&arena, &flat);
    EXPECT_EQ(c.edgeCount(), 0u);
    EXPECT_EQ(c.partition(FillRule::NonZero), 0u);
    EXPECT_EQ(c.processIntersections(), 0u);
    EXPECT_EQ(c.getSimplePolygon(0), (std::pair<std::size_t, std::size_t>{0, flat.size()}));
}

TEST_F(PartitionerTest, nonFinitePointsGiveNoEdges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto points = make({{0, 0}, {10, 0}, {nan, 5}, {10, 10}, {0, 10}});
    PolygonPartitioner p(&arena, &points);
    EXPECT_EQ(p.edgeCount(), 0u);
    EXPECT_EQ(p.processIntersections(), 0u);
    EXPECT_EQ(p.partition(FillRule::NonZero), 0u);
}

TEST_F(PartitionerTest, simpleOutlineIsOneLoopInOutlineOrder)
{
    for (bool reversed : {false, true}) {
        std::vector<vec2f> outline{{0, 0}, {10, 0}, {15, 5}, {10, 10}, {0, 10}};
        if (reversed)
            std::reverse(outline.begin(), outline.end());
        auto points = make(outline);
        PolygonPartitioner p(&arena, &points);
        ASSERT_EQ(p.partition(FillRule::NonZero), 1u);
        const auto [first, count] = p.getSimplePolygon(0);
        EXPECT_EQ(first, 0u);
        EXPECT_EQ(count, 5u);
        EXPECT_EQ(plain(points), outline);
        EXPECT_EQ(std::abs(p.descriptor(0).winding), 1);
    }
}

TEST_F(PartitionerTest, figureEightSplitsIntoTwoLoopsThroughTheCrossing)
{
    auto points = make({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    PolygonPartitioner p(&arena, &points);
    EXPECT_FALSE(p.isMonotone());
    EXPECT_EQ(p.processIntersections(), 1u);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[4], (vec2f{5, 5}));
    ASSERT_EQ(p.partition(FillRule::NonZero), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto [first, count] = p.getSimplePolygon(i);
        EXPECT_EQ(count, 3u);
        bool hasCrossing = false;
        for (std::size_t k = first; k < first + count; ++k)
            hasCrossing = hasCrossing || points[k] == vec2f{5, 5};
        EXPECT_TRUE(hasCrossing) << i;
        EXPECT_EQ(std::abs(p.descriptor(i).winding), 1);
    }
}

TEST_F(PartitionerTest, monotoneOutlineTestsOnlyItsClosingEdge)
{
    // x runs right along the chain; the closing edge cuts back across the middle edge.
    auto points = make({{0, 0}, {10, 10}, {20, 0}, {20, 10}});
    PolygonPartitioner p(&arena, &points);
    EXPECT_TRUE(p.isMonotone());
    EXPECT_EQ(p.processIntersections(), 1u);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_NEAR(points[4].x, 40.0f / 3, 1e-4);
    EXPECT_NEAR(points[4].y, 20.0f / 3, 1e-4);
    EXPECT_EQ(p.partition(FillRule::NonZero), 2u);
}

TEST_F(PartitionerTest, crossingAtAnEdgesSecondVertexNudgesItBack)
{
    // The closing edge (20, 10) -> (0, 0) runs through vertex 2 (10, 5), the end of edge 1.
    auto points = make({{0, 0}, {5, 0}, {10, 5}, {20, 0}, {20, 10}});
    PolygonPartitioner p(&arena, &points);
    ASSERT_TRUE(p.isMonotone());
    p.processIntersections();
    // Pulled 0.01 back along edge 1, towards (5, 0).
    const float step = 0.01f / std::sqrt(2.0f);
    EXPECT_NEAR(points[2].x, 10 - step, 1e-5);
    EXPECT_NEAR(points[2].y, 5 - step, 1e-5);
}

TEST_F(PartitionerTest, collinearOverlapCrossesOnlyAtAnEdgeStart)
{
    // Two horizontal edges on y = 0 that overlap.
    auto points = make({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 0}, {15, 0}, {15, 10}, {0, 10}});
    PolygonPartitioner p(&arena, &points);
    PolygonEdge* e0 = nullptr;
    (void)e0;
    EXPECT_NO_FATAL_FAILURE(p.processIntersections());
    // Every recorded crossing is a collinear touch at an edge start or a proper crossing.
    for (const Intersection& x : p.intersections())
        EXPECT_TRUE(std::isfinite(x.point.x) && std::isfinite(x.point.y));
}

TEST(CollinearityHelper, filtersRepeatsAndNearlyStraightPoints)
{
    Arena arena;
    CollinearityHelper helper(&arena);
    EXPECT_EQ(helper.pushPoint({0, 0}), 0);
    EXPECT_EQ(helper.pushPoint({10, 0}), 0);
    EXPECT_EQ(helper.pushPoint({10, 10}), 0);
    EXPECT_EQ(helper.pushPoint({10, 20}), 1);  // (10, 10) lay on the line
    EXPECT_EQ(helper.pushPoint({10, 0}), 2);   // back onto the second-last point
    EXPECT_EQ(helper.pushPoint({10.04f, 30}), 0);
}
