#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "f2/renderer/canvas/path/SubPath.h"
#include "f2/renderer/canvas/path/testing/FakePathHost.h"

using namespace F2::renderer::canvas::path;
using namespace F2::renderer::canvas;
using F2::Color;
using F2::rect_t;
using F2::renderer::canvas::path::testing::FakePathHost;

namespace {

class PathCommandsTest : public ::testing::Test {
protected:
    PathCommandsTest() : subPath(&host, &arena)
    {
        host.currentBrush = Brush(Color(10, 20, 30, 255));
        host.currentPen = Pen(PenStyle::None);
    }
    void add(const std::vector<vec2f>& points)
    {
        for (const vec2f& p : points)
            subPath.addPoint(p);
    }
    std::vector<std::uint16_t> fillIndices(const std::vector<vec2f>& points)
    {
        subPath.reset();
        add(points);
        subPath.closePath(true, 0, 0);
        if (!subPath.fillCommand)
            return {};
        return {subPath.fillCommand->indices.begin(), subPath.fillCommand->indices.end()};
    }
    struct Recorder {
        void writeCommandData(PathCommand* head, const void*, unsigned long bytes, const std::uint16_t*, unsigned long count)
        {
            heads.push_back(head);
            vertexBytes.push_back(bytes);
            indexCounts.push_back(count);
        }
        std::vector<PathCommand*> heads;
        std::vector<unsigned long> vertexBytes;
        std::vector<unsigned long> indexCounts;
    };

    Arena arena;
    FakePathHost host;
    SubPath subPath;
};

} // namespace

TEST_F(PathCommandsTest, fillsOfTwoThreeAndFourPoints)
{
    EXPECT_TRUE(fillIndices({{10, 10}, {50, 50}}).empty());
    EXPECT_EQ(fillIndices({{10, 10}, {50, 10}, {50, 50}}), (std::vector<std::uint16_t>{0, 1, 2}));
    // Convex: p1 and p3 on opposite sides of p0-p2.
    EXPECT_EQ(fillIndices({{10, 10}, {50, 10}, {50, 50}, {10, 50}}), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    // Concave at p0: split along p1-p3.
    EXPECT_EQ(fillIndices({{30, 30}, {10, 10}, {50, 50}, {10, 50}}), (std::vector<std::uint16_t>{0, 1, 3, 1, 2, 3}));
    // Parallel edges p0->p1 and p2->p3 never get a fifth vertex.
    fillIndices({{10, 10}, {50, 10}, {50, 50}, {10, 50}});
    EXPECT_EQ(subPath.fillCommand->vertices.size(), 4u);
}

TEST_F(PathCommandsTest, crossingFourPointsGetAFifthVertexAtTheCrossing)
{
    // A bow tie: p0->p1 and p2->p3 cross at (30, 30).
    const auto indices = fillIndices({{10, 10}, {50, 50}, {50, 10}, {10, 50}});
    EXPECT_EQ(indices, (std::vector<std::uint16_t>{1, 2, 4, 3, 0, 4}));
    ASSERT_EQ(subPath.fillCommand->vertices.size(), 5u);
    const V2C& x = subPath.fillCommand->vertices[4];
    EXPECT_FLOAT_EQ(x.x, 2 * 30.0f / 200 - 1);
    EXPECT_FLOAT_EQ(x.y, 1 - 2 * 30.0f / 100);
    EXPECT_EQ(x.color, Color(10, 20, 30, 255));
}

TEST_F(PathCommandsTest, outlineAcrossTheClipCarriesTheClipOnItsHead)
{
    // A convex outline poking out of the clip: partitioned, triangulated, clipped at the head.
    host.clip = {0, 0, 100, 100};
    fillIndices({{20, 20}, {120, 20}, {140, 50}, {120, 80}, {20, 80}});
    ASSERT_NE(subPath.fillCommand, nullptr);
    EXPECT_EQ(subPath.fillCommand->indices.size(), 9u);
    EXPECT_TRUE(subPath.fillCommand->hasClip());
    EXPECT_EQ(subPath.fillCommand->clipRect[2], 100);
    EXPECT_EQ(subPath.fillCommand->topology, PathCommand::TriangleList);
    EXPECT_EQ(subPath.fillCommand->vertexFormat, 4);

    // Wholly inside: no clip. Wholly outside: nothing.
    host.clip = {0, 0, 200, 100};
    fillIndices({{20, 20}, {60, 20}, {70, 50}, {60, 80}, {20, 80}});
    EXPECT_FALSE(subPath.fillCommand->hasClip());
    EXPECT_TRUE(fillIndices({{300, 20}, {360, 20}, {370, 50}, {360, 80}, {300, 80}}).empty());
    EXPECT_EQ(subPath.fillCommand, nullptr);
}

TEST_F(PathCommandsTest, horizontalStrokeBuiltDirectlyWithAntialiasingValues)
{
    host.currentBrush = Brush();
    host.currentPen = Pen(Color(255, 0, 0, 255), 1.0f, PenStyle::Solid, CapStyle::Flat, JoinStyle::Bevel);
    add({{10, 20}, {30, 20}});
    subPath.closePath(false, 0, 0);
    EXPECT_EQ(subPath.fillCommand, nullptr);
    auto* s = subPath.strokeCommand;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->topology, PathCommand::TriangleStrip);
    EXPECT_EQ(s->vertexFormat, 0);
    ASSERT_EQ(s->vertices.size(), 4u);
    const float px[4][2] = {{10, 19}, {10, 21}, {30, 19}, {30, 21}};
    const std::int16_t across[4] = {32767, -32768, 32767, -32768};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(s->vertices[i].x, 2 * px[i][0] / 200 - 1);
        EXPECT_FLOAT_EQ(s->vertices[i].y, 1 - 2 * px[i][1] / 100);
        EXPECT_EQ(s->vertices[i].across, across[i]);
        EXPECT_EQ(s->vertices[i].feather, 16383);
    }
    EXPECT_EQ(std::vector<std::uint16_t>(s->indices.begin(), s->indices.end()), (std::vector<std::uint16_t>{0, 1, 2, 3}));
    EXPECT_FALSE(s->hasClip());

    host.currentPen.capStyle = CapStyle::Square;
    subPath.reset();
    add({{10, 20}, {30, 20}});
    subPath.closePath(false, 0, 0);
    EXPECT_FLOAT_EQ(subPath.strokeCommand->vertices[0].x, 2 * 9.0f / 200 - 1);
    EXPECT_FLOAT_EQ(subPath.strokeCommand->vertices[3].x, 2 * 31.0f / 200 - 1);
}

TEST_F(PathCommandsTest, strokeClipAndOpacity)
{
    host.currentBrush = Brush();
    host.currentPen = Pen(Color(1, 2, 3, 255), 1.0f, PenStyle::Solid, CapStyle::Round, JoinStyle::Bevel);
    struct Case {
        float opacity;
        std::uint8_t alpha;
    };
    for (const Case c : {Case{0.5f, 128}, Case{2.0f, 255}}) {
        host.currentOpacity = c.opacity;
        subPath.reset();
        add({{10, 20}, {30, 20}, {40, 40}});
        subPath.closePath(false, 0, 0);
        ASSERT_NE(subPath.strokeCommand, nullptr);
        for (const V2T1C& v : subPath.strokeCommand->vertices)
            EXPECT_EQ(v.color, Color(1, 2, 3, c.alpha));
    }
    // Outside the clip: nothing; across its edge: clipped.
    subPath.reset();
    add({{300, 20}, {330, 20}});
    subPath.closePath(false, 0, 0);
    EXPECT_EQ(subPath.strokeCommand, nullptr);
    subPath.reset();
    add({{150, 20}, {250, 20}});
    subPath.closePath(false, 0, 0);
    ASSERT_NE(subPath.strokeCommand, nullptr);
    EXPECT_TRUE(subPath.strokeCommand->hasClip());
}

TEST_F(PathCommandsTest, processBatchesEveryChainMemberWithTheHead)
{
    host.clip = {0, 0, 200, 100};
    fillIndices({{20, 20}, {60, 20}, {70, 50}, {60, 80}, {20, 80}});
    ASSERT_NE(subPath.fillCommand, nullptr);
    auto* second = arenaNew<DrawPathInteriorCommand<V2C>>(&arena, host, &arena, rect_t<float>{0, 0, 10, 10},
                                                           std::vector<vec2f>{{0, 0}, {10, 0}, {0, 10}}.data(), 3);
    subPath.fillCommand->chain(second);
    Recorder recorder;
    subPath.fillCommand->process(&recorder);
    ASSERT_EQ(recorder.heads.size(), 2u);
    EXPECT_EQ(recorder.heads[0], subPath.fillCommand);
    EXPECT_EQ(recorder.heads[1], subPath.fillCommand);
    EXPECT_EQ(recorder.vertexBytes[1], 3 * sizeof(V2C));
    EXPECT_EQ(recorder.indexCounts[1], 3u);
}

TEST_F(PathCommandsTest, cloneIntoTwiceThePixelScaleDoublesPositions)
{
    host.currentBrush = Brush();
    host.currentPen = Pen(Color(1, 2, 3, 255), 1.0f, PenStyle::Solid, CapStyle::Flat, JoinStyle::Bevel);
    add({{10, 20}, {30, 20}});
    subPath.closePath(false, 0, 0);
    ASSERT_NE(subPath.strokeCommand, nullptr);
    FakePathHost bigger;
    bigger.scale = 2.0f;
    bigger.size = {400, 200};
    Arena other;
    auto* copy = subPath.strokeCommand->clone(bigger, other, rect_t<float>{0, 0, 200, 100});
    ASSERT_EQ(copy->vertices.size(), 4u);
    // (10, 19) px at scale 1 becomes (20, 38) px of a 400 x 200 target.
    EXPECT_FLOAT_EQ(copy->vertices[0].x, 2 * 20.0f / 400 - 1);
    EXPECT_FLOAT_EQ(copy->vertices[0].y, 1 - 2 * 38.0f / 200);
    EXPECT_EQ(copy->vertices[0].across, subPath.strokeCommand->vertices[0].across);
    EXPECT_EQ(copy->pixelScale, 2.0f);
    EXPECT_EQ(copy->next, nullptr);
}

TEST_F(PathCommandsTest, unreasonableBoundsAreDiscardedAndNonFinitePointsBuildNothing)
{
    const std::vector<vec2f> points{{0, 0}, {10, 0}, {0, 10}};
    DrawPathInteriorCommand<V2C> huge(host, &arena, rect_t<float>{0, 0, 3e9f, 10}, points.data(), 3);
    EXPECT_TRUE(huge.discarded());
    EXPECT_TRUE(huge.vertices.empty());
    EXPECT_EQ(huge.vertexFormat, static_cast<std::uint8_t>(VertexFormat::V2C));
    ArenaVector<std::uint16_t> triangle{ArenaAllocator<std::uint16_t>(&arena)};
    triangle.assign({0, 1, 2});
    DrawPathInteriorCommand<V2C> hugeGeneral(host, &arena, rect_t<float>{0, 0, 10, 3e9f}, points.data(), 3, triangle);
    EXPECT_TRUE(hugeGeneral.discarded());
    EXPECT_TRUE(hugeGeneral.indices.empty());

    host.currentBrush = Brush();
    for (float width : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
        host.currentPen = Pen();
        host.currentPen.width = width;
        subPath.reset();
        add({{10, 10}, {50, 10}});
        subPath.closePath(false, 0, 0);
        EXPECT_EQ(subPath.strokeCommand, nullptr);
    }

    host.currentBrush = Brush(Color(1, 1, 1, 255));
    host.currentPen = Pen();
    subPath.reset();
    add({{10, 10}, {std::nanf(""), 20}, {50, 50}, {10, 50}, {5, 30}});
    subPath.closePath(true, 0, 0);
    EXPECT_EQ(subPath.fillCommand, nullptr);
    EXPECT_EQ(subPath.strokeCommand, nullptr);
}
