#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "f2/renderer/canvas/path/Stroker.h"

using namespace F2::renderer::canvas::path;
using F2::rect_t;
using F2::renderer::canvas::CapStyle;
using F2::renderer::canvas::JoinStyle;
using F2::renderer::canvas::Pen;
using F2::renderer::canvas::PenStyle;
using PT = Stroker::PointType;

namespace {

class StrokerTest : public ::testing::Test {
protected:
    Stroker make(const std::vector<vec2f>& points, const Pen& pen, bool closed = false)
    {
        return Stroker(&arena, screen, pen, 1.0f, 1.5f, points.data(), points.size(), closed);
    }
    static Pen pen(CapStyle cap = CapStyle::Flat, JoinStyle join = JoinStyle::Bevel, float width = 1.0f)
    {
        Pen p;
        p.capStyle = cap;
        p.joinStyle = join;
        p.width = width;
        return p;
    }
    static void expectValid(const Stroker::Stroke& s)
    {
        for (std::uint16_t i : s.indices)
            ASSERT_LT(i, s.vertices.size());
        for (const auto& v : s.vertices) {
            ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
            ASSERT_TRUE(std::isfinite(v.distance) && std::isfinite(v.width));
        }
    }
    Arena arena;
    rect_t<float> screen{0, 0, 1000, 1000};
};

} // namespace

TEST_F(StrokerTest, twoPointRunWithEachCap)
{
    const std::vector<vec2f> run{{0, 0}, {10, 0}};
    {
        const auto s = make(run, pen(CapStyle::Flat)).stroke();
        EXPECT_EQ(s.width, 2.0f);
        ASSERT_EQ(s.vertices.size(), 4u);
        const float distances[] = {-1, 1, -11, 11};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(s.vertices[i].distance, distances[i]);
            EXPECT_EQ(s.vertices[i].width, 2.0f);
        }
        EXPECT_EQ(s.vertices[0].position, (vec2f{0, -1}));
        EXPECT_EQ(s.vertices[1].position, (vec2f{0, 1}));
        EXPECT_EQ(std::vector<std::uint16_t>(s.indices.begin(), s.indices.end()), (std::vector<std::uint16_t>{0, 1, 2, 3}));
    }
    {
        const auto s = make(run, pen(CapStyle::Square)).stroke();
        ASSERT_EQ(s.vertices.size(), 4u);
        EXPECT_EQ(s.vertices[0].position, (vec2f{-1, -1}));
        EXPECT_EQ(s.vertices[3].position, (vec2f{11, 1}));
        EXPECT_EQ(s.indices.size(), 4u);
    }
    // Round caps: w = 2 gives 5 points a cap, w = 3 gives 7.
    struct Round {
        float penWidth;
        std::size_t perCap;
    };
    for (const Round r : {Round{1.5f, 5}, Round{2.5f, 7}}) {
        const auto s = make(run, pen(CapStyle::Round, JoinStyle::Bevel, r.penWidth)).stroke();
        ASSERT_EQ(s.vertices.size(), 2 * r.perCap) << r.penWidth;
        expectValid(s);
        // The start cap bulges backwards, the end cap forwards, by half the width.
        EXPECT_NEAR(s.vertices[r.perCap / 2].position.x, -s.width / 2, 1e-4);
        EXPECT_NEAR(s.vertices[r.perCap + r.perCap / 2].position.x, 10 + s.width / 2, 1e-4);
    }
}

TEST_F(StrokerTest, unknownCapEndsFlatSoDashPiecesStayApart)
{
    Pen odd = pen(static_cast<CapStyle>(3));
    odd.setDashPattern({4, 1});
    const auto s = make({{0, 0}, {20, 0}}, odd).stroke();
    ASSERT_EQ(s.vertices.size(), 12u);
    expectValid(s);
}

TEST_F(StrokerTest, arcPointCountsNeverFallBelowThree)
{
    const Stroker s = make({{0, 0}, {1, 0}}, pen());
    EXPECT_EQ(s.getPointsInArc(2, 0, 3.1415927f), 5u);
    EXPECT_EQ(s.getPointsInArc(3, 0, 3.1415927f), 7u);
    EXPECT_EQ(s.getPointsInArc(1, 0, 3.1415927f), 3u);
    EXPECT_EQ(s.getPointsInArc(std::numeric_limits<float>::quiet_NaN(), 0, 1), 3u);
    EXPECT_EQ(s.getPointsInArc(std::numeric_limits<float>::infinity(), 0, 1), 3u);
}

TEST_F(StrokerTest, doublingBackBecomesADegenerateJoinWithAFlatTip)
{
    Pen p = pen(CapStyle::Flat, JoinStyle::Bevel, 1.5f); // w = 2
    const Stroker stroker = make({{0, 0}, {10, 0}, {2, 0}}, p);
    const auto& points = stroker.strokePoints();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].type, PT::DegenerateJoin);
    EXPECT_EQ(points[1].direction, (vec2f{1, 0}));
    EXPECT_FLOAT_EQ(points[1].positiveExtent, 9);
    EXPECT_FLOAT_EQ(points[1].negativeExtent, -9);
    const auto s = stroker.stroke();
    ASSERT_EQ(s.vertices.size(), 6u);
    EXPECT_EQ(s.vertices[2].position, (vec2f{18, -1}));
    EXPECT_EQ(s.vertices[3].position, (vec2f{18, 1}));
}

TEST_F(StrokerTest, straightAndNearlyStraightPointsJoinFlat)
{
    for (float off : {0.0f, 0.2f}) {
        const Stroker stroker = make({{0, 0}, {10, off}, {20, 0}}, pen());
        const auto& p = stroker.strokePoints()[1];
        EXPECT_TRUE(p.type == PT::Join || p.type == PT::JoinCcw);
        EXPECT_FLOAT_EQ(p.positiveExtent, 1.0f);
        EXPECT_FLOAT_EQ(p.negativeExtent, -1.0f);
    }
}

TEST_F(StrokerTest, bevelCornerEmitsThreeVerticesAndANearlyStraightOneTwo)
{
    // Pen width 3.5: w = 4.
    const Pen bevel = pen(CapStyle::Flat, JoinStyle::Bevel, 3.5f);
    const auto corner = make({{0, 0}, {20, 0}, {20, 20}}, bevel).stroke();
    EXPECT_EQ(corner.vertices.size(), 2u + 3u + 2u);
    expectValid(corner);
    const float a = 179.0f * 3.14159265f / 180.0f;
    const auto straight = make({{0, 0}, {20, 0}, {20 + 20 * std::cos(3.14159265f - a), 20 * std::sin(3.14159265f - a)}}, bevel).stroke();
    EXPECT_EQ(straight.vertices.size(), 2u + 2u + 2u);
}

TEST_F(StrokerTest, roundJoinOnNearlyParallelSegmentsStaysFinite)
{
    const Pen round = pen(CapStyle::Round, JoinStyle::Round, 4.0f);
    for (float dy : {0.0f, 1e-6f, 0.3f, 5.0f}) {
        const auto s = make({{0, 0}, {50, 0}, {100, dy}}, round).stroke();
        EXPECT_FALSE(s.vertices.empty());
        expectValid(s);
    }
}

TEST_F(StrokerTest, closedRunStartsWithAJoinAndClosesTheStrip)
{
    const Stroker stroker = make({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, pen(), true);
    EXPECT_NE(stroker.strokePoints().front().type, PT::Start);
    const auto s = stroker.stroke();
    ASSERT_GE(s.indices.size(), 2u);
    EXPECT_EQ(s.indices[s.indices.size() - 2], 0);
    EXPECT_EQ(s.indices.back(), 1);
}

namespace {
// (start, end) of each dash piece along a horizontal run.
std::vector<std::pair<float, float>> pieces(const Stroker& stroker)
{
    std::vector<std::pair<float, float>> out;
    for (const auto& p : stroker.strokePoints()) {
        if (p.type == PT::Start)
            out.push_back({p.position.x, 0});
        else if (p.type == PT::End)
            out.back().second = p.position.x;
    }
    return out;
}
} // namespace

TEST_F(StrokerTest, dashPatternPlainAndAdaptive)
{
    Pen dashed = pen();
    dashed.setDashPattern({4, 1});
    ASSERT_EQ(dashed.style, PenStyle::Custom);
    const auto plain = pieces(make({{0, 0}, {20, 0}}, dashed));
    ASSERT_EQ(plain.size(), 3u);
    const float expected[3][2] = {{0, 6}, {7.5f, 13.5f}, {15, 20}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(plain[i].first, expected[i][0], 1e-4);
        EXPECT_NEAR(plain[i].second, expected[i][1], 1e-4);
    }

    dashed.adaptiveDash = true;
    dashed.dashOffset = 3; // ignored when adaptive
    const auto adaptive = pieces(make({{0, 0}, {20, 0}}, dashed));
    ASSERT_EQ(adaptive.size(), 3u);
    const float fitted[3][2] = {{0, 5.714f}, {7.143f, 12.857f}, {14.286f, 20}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(adaptive[i].first, fitted[i][0], 1e-3);
        EXPECT_NEAR(adaptive[i].second, fitted[i][1], 1e-3);
    }
    // Each piece has its own caps and is joined into the one strip.
    const auto s = make({{0, 0}, {20, 0}}, dashed).stroke();
    EXPECT_EQ(s.vertices.size(), 12u);
    expectValid(s);
}

TEST_F(StrokerTest, dashesAcrossAVertexJoinAndOffAcrossItEmitsNothing)
{
    Pen dashed = pen();
    dashed.setDashPattern({4, 1}); // on [0, 6], off [6, 7.5] at scale 1.5
    const Stroker across = make({{0, 0}, {3, 0}, {3, 20}}, dashed);
    ASSERT_GE(across.strokePoints().size(), 3u);
    EXPECT_EQ(across.strokePoints()[1].position, (vec2f{3, 0}));
    EXPECT_NE(across.strokePoints()[1].type, PT::Start);

    const Stroker gap = make({{0, 0}, {7, 0}, {7, 20}}, dashed);
    for (const auto& p : gap.strokePoints())
        EXPECT_FALSE(p.position == (vec2f{7, 0}));
}

TEST_F(StrokerTest, oddPatternsAndInputsEndBoundedOrRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<float>> patterns = {{4}, {0, 2}, {0, 0}, {-1, 2}, {nan, 1}, {1e-30f, 1e-30f}, {inf, 1}, {1, 2, 3}};
    for (const auto& pattern : patterns) {
        Pen p = pen(CapStyle::Round, JoinStyle::Round);
        p.setDashPattern(pattern);
        p.dashOffset = 1e30f;
        const auto s = make({{0, 0}, {1e6f, 0}, {1e6f, 1e6f}}, p).stroke();
        EXPECT_LE(s.vertices.size(), Stroker::MaxVertices);
        expectValid(s);
    }
    // A zero-length on entry at the start is passed over; later ones give zero-length pieces.
    Pen zero = pen(CapStyle::Round);
    zero.setDashPattern({0, 2});
    const auto z = make({{0, 0}, {20, 0}}, zero).stroke();
    expectValid(z);

    EXPECT_TRUE(make({{0, 0}, {nan, 1}}, pen()).stroke().vertices.empty());
    EXPECT_TRUE(make({{0, 0}, {inf, 1}}, pen()).stroke().vertices.empty());
}

TEST_F(StrokerTest, strokeBeyondSixteenBitIndicesIsDropped)
{
    std::vector<vec2f> zigzag;
    for (int i = 0; i < 40000; ++i)
        zigzag.push_back({static_cast<float>(i * 10 % 1000), static_cast<float>((i % 2) * 50 + i / 100)});
    const auto s = make(zigzag, pen(CapStyle::Flat, JoinStyle::Bevel, 3)).stroke();
    EXPECT_TRUE(s.vertices.empty());
    EXPECT_TRUE(s.indices.empty());
}
