#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "f2/renderer/canvas/path/TriangulationPolygon.h"
#include "mv/utils/log/testing/LogCapture.h"

using namespace F2::renderer::canvas::path;

namespace {

std::vector<std::uint16_t> triangulate(const std::vector<vec2f>& points, std::vector<std::string>* messages = nullptr)
{
    Arena arena;
    F2::testing::LogCapture capture;
    TriangulationPolygon polygon(&arena, points.data(), points.size());
    const auto& list = polygon.getTriangulation();
    if (messages)
        *messages = capture.lines();
    return {list.begin(), list.end()};
}

double area(const std::vector<vec2f>& p)
{
    double sum = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const vec2f& a = p[i];
        const vec2f& b = p[(i + 1) % p.size()];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::fabs(sum) / 2;
}

} // namespace

TEST(Triangulation, eachFailureHasItsMessage)
{
    const std::string partitionMessage =
        "Failed to partition. Please check your input polygon:\n1)orientations?\n2)duplicated points?\n";
    struct Case {
        std::vector<vec2f> points;
        std::string message;
        bool empty;
    };
    const std::vector<Case> cases = {
        {{{0, 0}, {1, 1}}, "Trying to triangulate a set with less than 3 point", true},
        {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}, "Trying to triangulate a collinear set of points", true},
        {{{1, 4}, {0, 4}, {0, 4}, {1, 4}, {1, 1}}, "Trying to triangulate a collinear set of points", true},
        {{{2, 2}, {0, 3}, {1, 4}, {0, 4}, {4, 3}, {3, 2}, {0, 4}}, partitionMessage, true},
        // A zero-width spike at the top: collinear with its neighbours, so a split vertex first.
        {{{0, 0}, {4, 0}, {2, 3}, {2, 6}, {2, 4}}, partitionMessage, true},
        {{{4, 3}, {4, 2}, {0, 4}, {3, 2}, {3, 1}, {3, 1}, {4, 1}}, "Failed to partition. No duplicated points please!\n", true},
        {{{2, 0}, {3, 0}, {0, 0}, {0, 3}, {1, 2}, {0, 4}, {3, 2}}, "Failed to partition. handleMergeVertex\n", true},
        {{{3, 0}, {1, 1}, {2, 0}, {0, 4}}, "Failed to partition. handleSplitVertex\n", true},
        {{{1, 1}, {3, 2}, {1, 3}, {1, 4}, {4, 4}, {0, 1}}, "Failed to partition. handleVertexUp\n", true},
        {{{4, 4}, {0, 4}, {0, 0}, {3, 4}, {3, 2}, {1, 4}},
         "Triangulation failed. Please check your input polygon:\n1)orientations?\n2)with duplicated points?\n3)is a "
         "simple one?\n",
         false},
        {{{0, 0}, {std::nanf(""), 1}, {1, 0}}, "Trying to triangulate a set with a non-finite point", true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> messages;
        const auto list = triangulate(c.points, &messages);
        ASSERT_EQ(messages.size(), 1u) << c.message;
        EXPECT_EQ(messages[0], c.message);
        if (c.empty) {
            EXPECT_TRUE(list.empty()) << c.message;
        }
        for (std::uint16_t i : list)
            EXPECT_LT(i, c.points.size());
    }
}

TEST(Triangulation, windingDecidesTheIndexOrder)
{
    EXPECT_EQ(triangulate({{0, 0}, {1, 0}, {0, 1}}), (std::vector<std::uint16_t>{0, 1, 2}));
    EXPECT_EQ(triangulate({{0, 0}, {0, 1}, {1, 0}}), (std::vector<std::uint16_t>{2, 1, 0}));
    const auto square = triangulate({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    ASSERT_EQ(square.size(), 6u);
    for (std::size_t t = 0; t < 6; t += 3)
        EXPECT_TRUE(square[t] < square[t + 1] && square[t + 1] < square[t + 2]);
}

TEST(Triangulation, notchFromBelowIsSplitAndCovered)
{
    // A split vertex at the notch's top (y up: the notch opens downwards).
    const std::vector<vec2f> shape{{0, 0}, {3, 0}, {5, 6}, {7, 0}, {10, 0}, {10, 10}, {0, 10}};
    const auto list = triangulate(shape);
    ASSERT_EQ(list.size(), 3 * (shape.size() - 2));
    double covered = 0;
    for (std::size_t t = 0; t < list.size(); t += 3)
        covered += area({shape[list[t]], shape[list[t + 1]], shape[list[t + 2]]});
    EXPECT_NEAR(covered, area(shape), 1e-6);
}

// Star-shaped polygons are simple: every one must give N - 2 triangles covering its area.
TEST(Triangulation, randomSimplePolygonsGiveNMinusTwoTrianglesCoveringTheArea)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> radius(5.0f, 100.0f);
    for (int trial = 0; trial < 300; ++trial) {
        // One angle per sector keeps every gap below half a turn, so the outline is simple.
        const int n = 4 + static_cast<int>(random() % 60);
        std::vector<float> angles;
        for (int i = 0; i < n; ++i)
            angles.push_back((i + std::uniform_real_distribution<float>(0, 0.9f)(random)) * 6.2831853f / n);
        std::vector<vec2f> shape;
        for (float a : angles) {
            const float r = radius(random);
            shape.push_back({200 + r * std::cos(a), 200 + r * std::sin(a)});
        }
        if (trial % 2)
            std::reverse(shape.begin(), shape.end());
        std::vector<std::string> messages;
        const auto list = triangulate(shape, &messages);
        ASSERT_TRUE(messages.empty()) << trial;
        ASSERT_EQ(list.size(), 3 * (shape.size() - 2)) << trial;
        double covered = 0;
        for (std::size_t t = 0; t < list.size(); t += 3) {
            ASSERT_LT(list[t + 2], shape.size());
            covered += area({shape[list[t]], shape[list[t + 1]], shape[list[t + 2]]});
        }
        EXPECT_NEAR(covered, area(shape), 1e-3 * area(shape)) << trial;
    }
}

// Arbitrary, mostly non-simple input ends, and every index it gives is valid.
TEST(Triangulation, arbitraryInputEndsWithValidIndices)
{
    std::mt19937 random(3);
    for (int trial = 0; trial < 5000; ++trial) {
        const int n = 3 + static_cast<int>(random() % 9);
        std::vector<vec2f> points;
        for (int i = 0; i < n; ++i)
            points.push_back({static_cast<float>(random() % 6), static_cast<float>(random() % 6)});
        const auto list = triangulate(points);
        ASSERT_EQ(list.size() % 3, 0u);
        for (std::uint16_t i : list)
            ASSERT_LT(i, points.size());
    }
}
