#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "f2/renderer/canvas/path/Bezier.h"
#include "f2/renderer/canvas/path/PathClipper.h"

using namespace F2::renderer::canvas::path;
using F2::rect_t;

namespace {

struct Sink {
    void lineTo(const vec2f& p) { points.push_back(p); }
    std::vector<vec2f> points;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

} // namespace

TEST(Bezier, controlPointOnTheChordGivesOneLine)
{
    Sink sink;
    Bezier::quadratic(&sink, {0, 0}, {5, 0}, {10, 0}, 0);
    ASSERT_EQ(sink.points.size(), 1u);
    EXPECT_EQ(sink.points[0], (vec2f{10, 0}));
}

TEST(Bezier, controlPointBeyondTheEndEmitsItOnlyWhenClose)
{
    Sink near;
    Bezier::quadratic(&near, {0, 0}, {10.3f, 0}, {10, 0}, 0);
    ASSERT_EQ(near.points.size(), 2u);
    EXPECT_EQ(near.points[0], (vec2f{10.3f, 0}));

    Sink far;
    Bezier::quadratic(&far, {0, 0}, {14, 0}, {10, 0}, 0);
    // Subdivided: the turning point found is the curve's (11, 0), not the control point.
    ASSERT_EQ(far.points.size(), 2u);
    EXPECT_EQ(far.points[0], (vec2f{11, 0}));
    EXPECT_EQ(far.points.back(), (vec2f{10, 0}));
}

TEST(Bezier, curvedQuadraticStaysWithinHalfAUnitOfTheCurve)
{
    Sink sink;
    const vec2f p1{0, 0}, p2{50, 100}, p3{100, 0};
    Bezier::quadratic(&sink, p1, p2, p3, 0);
    ASSERT_GT(sink.points.size(), 4u);
    vec2f previous = p1;
    for (const vec2f& p : sink.points) {
        // The midpoint of each emitted chord lies near the curve: check against a dense sample.
        const vec2f m{(previous.x + p.x) / 2, (previous.y + p.y) / 2};
        float best = 1e9f;
        for (int i = 0; i <= 2000; ++i) {
            const float t = i / 2000.0f;
            const float x = (1 - t) * (1 - t) * p1.x + 2 * t * (1 - t) * p2.x + t * t * p3.x;
            const float y = (1 - t) * (1 - t) * p1.y + 2 * t * (1 - t) * p2.y + t * t * p3.y;
            best = std::fmin(best, std::hypot(x - m.x, y - m.y));
        }
        EXPECT_LT(best, 0.5f);
        previous = p;
    }
}

TEST(Bezier, cubicLoopWithEqualEndsEmitsTheNearerControlOrSubdivides)
{
    Sink small;
    Bezier::cubic(&small, {0, 0}, {0.2f, 0}, {0.1f, 0}, {0, 0}, 0, 0);
    ASSERT_EQ(small.points.size(), 2u);
    EXPECT_EQ(small.points[0], (vec2f{0.2f, 0}));
    EXPECT_EQ(small.points[1], (vec2f{0, 0}));

    Sink loop;
    Bezier::cubic(&loop, {0, 0}, {40, -40}, {40, 40}, {0, 0}, 0, 0);
    EXPECT_GT(loop.points.size(), 8u);
    EXPECT_EQ(loop.points.back(), (vec2f{0, 0}));
}

TEST(Bezier, nonFinitePointsEndAtOnceWithTheEndPoint)
{
    const vec2f bad[] = {{kNaN, 0}, {kInf, 0}, {0, -kInf}};
    for (const vec2f& b : bad) {
        Sink q;
        Bezier::quadratic(&q, {0, 0}, b, {10, 10}, 0);
        EXPECT_EQ(q.points.size(), 1u);
        Sink c;
        Bezier::cubic(&c, {0, 0}, {1, 5}, b, {10, 10}, 0, 0);
        EXPECT_EQ(c.points.size(), 1u);
    }
}

TEST(Bezier, hugeFiniteCurvesEndWithinTheStepBudget)
{
    Sink q;
    Bezier::quadratic(&q, {0, 0}, {1e30f, -1e30f}, {1e30f, 0}, 0);
    EXPECT_LE(q.points.size(), Bezier::StepBudget + 1);
    EXPECT_EQ(q.points.back(), (vec2f{1e30f, 0}));
    Sink c;
    Bezier::cubic(&c, {0, 0}, {1e30f, -1e30f}, {-1e30f, 1e30f}, {1e30f, 0}, 0, 0);
    EXPECT_LE(c.points.size(), Bezier::StepBudget + 1);
}

class ClipperTest : public ::testing::Test {
protected:
    Arena arena;
    rect_t<float> rect{0, 0, 10, 10};
};

TEST_F(ClipperTest, polygonInsideComesBackUnchangedAndOutsideEmpty)
{
    const std::vector<vec2f> inside{{1, 1}, {9, 1}, {9, 9}, {1, 9}};
    const auto kept = PathClipper::Clip(&arena, inside.data(), inside.size(), rect);
    EXPECT_EQ(std::vector<vec2f>(kept.begin(), kept.end()), inside);

    const std::vector<vec2f> outside{{-5, 1}, {-2, 1}, {-2, 4}};
    EXPECT_TRUE(PathClipper::Clip(&arena, outside.data(), outside.size(), rect).empty());
    EXPECT_TRUE(PathClipper::Clip(&arena, inside.data(), 0, rect).empty());
}

TEST_F(ClipperTest, pointOnTheEdgeCountsOutsideAndTheCutCoincidesWithIt)
{
    const std::vector<vec2f> poly{{0, 5}, {5, 2}, {5, 8}};
    const auto out = PathClipper::Clip(&arena, poly.data(), poly.size(), rect);
    // The on-edge vertex is dropped and both cuts land on it.
    ASSERT_EQ(out.size(), 4u);
    int atVertex = 0;
    for (const vec2f& p : out)
        atVertex += p == vec2f{0, 5};
    EXPECT_EQ(atVertex, 2);
}

TEST_F(ClipperTest, straddlingPolygonIsCutToTheRectangle)
{
    const std::vector<vec2f> poly{{-5, -5}, {15, -5}, {15, 15}, {-5, 15}};
    const auto out = PathClipper::Clip(&arena, poly.data(), poly.size(), rect);
    ASSERT_EQ(out.size(), 4u);
    for (const vec2f& p : out) {
        EXPECT_TRUE(p.x == 0 || p.x == 10);
        EXPECT_TRUE(p.y == 0 || p.y == 10);
    }
    const std::vector<vec2f> bad{{1, 1}, {kNaN, 2}, {3, 3}};
    EXPECT_TRUE(PathClipper::Clip(&arena, bad.data(), bad.size(), rect).empty());
}

namespace {
Stroker::Stroke makeStrip(Arena* arena, const std::vector<vec2f>& positions)
{
    Stroker::Stroke s(arena);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        s.vertices.push_back({positions[i], (i % 2 ? 1.0f : -1.0f) * (1.0f + i), 2.0f});
        s.indices.push_back(static_cast<std::uint16_t>(i));
    }
    s.width = 2;
    return s;
}
} // namespace

TEST_F(ClipperTest, clipStrokeInsideKeepsEveryTriangleWithSharedVertices)
{
    const auto strip = makeStrip(&arena, {{1, 1}, {1, 3}, {4, 1}, {4, 3}, {7, 1}, {7, 3}});
    const auto out = PathClipper::ClipStroke(&arena, strip, rect);
    EXPECT_FALSE(out.strip);
    EXPECT_EQ(out.width, 0);
    EXPECT_EQ(out.vertices.size(), 6u);
    ASSERT_EQ(out.indices.size(), 12u);
    // Windings kept: even triangles as given, odd ones reversed.
    EXPECT_EQ((std::vector<std::uint16_t>(out.indices.begin(), out.indices.begin() + 6)),
              (std::vector<std::uint16_t>{0, 1, 2, 3, 2, 1}));
}

TEST_F(ClipperTest, clipStrokeSharesCutsAndDropsDegenerateTriangles)
{
    // A strip crossing the left edge: both triangles cut x = 0 on the shared edge.
    const auto strip = makeStrip(&arena, {{-2, 2}, {-2, 4}, {4, 2}, {4, 4}});
    const auto out = PathClipper::ClipStroke(&arena, strip, rect);
    for (std::uint16_t i : out.indices)
        ASSERT_LT(i, out.vertices.size());
    for (const auto& v : out.vertices)
        EXPECT_GE(v.position.x, 0.0f);
    // Each distinct position is stored once.
    for (std::size_t i = 0; i < out.vertices.size(); ++i)
        for (std::size_t j = i + 1; j < out.vertices.size(); ++j)
            EXPECT_FALSE(out.vertices[i].position == out.vertices[j].position) << i << " " << j;
    for (std::size_t t = 0; t + 2 < out.indices.size(); t += 3) {
        EXPECT_NE(out.indices[t], out.indices[t + 1]);
        EXPECT_NE(out.indices[t + 1], out.indices[t + 2]);
        EXPECT_NE(out.indices[t], out.indices[t + 2]);
    }
    // Cut points interpolate distance magnitude and width.
    bool sawCut = false;
    for (const auto& v : out.vertices) {
        if (v.position.x == 0.0f) {
            sawCut = true;
            EXPECT_FLOAT_EQ(v.width, 2.0f);
        }
    }
    EXPECT_TRUE(sawCut);

    // A vertex exactly on the clip line is inside; a triangle collapsing onto it is dropped.
    const auto edge = makeStrip(&arena, {{0, 2}, {0, 4}, {-3, 3}});
    const auto none = PathClipper::ClipStroke(&arena, edge, rect);
    EXPECT_TRUE(none.indices.empty());
}
