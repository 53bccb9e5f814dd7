#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include <gmpxx.h>
#include <gtest/gtest.h>

#include "f2/renderer/canvas/path/Predicates.h"

using F2::renderer::canvas::path::orient2d;

namespace {

int exactSign(double ax, double ay, double bx, double by, double cx, double cy)
{
    const mpq_class det = (mpq_class(ax) - cx) * (mpq_class(by) - cy) - (mpq_class(ay) - cy) * (mpq_class(bx) - cx);
    return sgn(det);
}

int sign(double v)
{
    return (v > 0) - (v < 0);
}

} // namespace

TEST(Orient2d, plainCasesGiveTheTurn)
{
    EXPECT_GT(orient2d(0, 0, 1, 0, 0, 1), 0);
    EXPECT_LT(orient2d(0, 0, 0, 1, 1, 0), 0);
    EXPECT_EQ(orient2d(0, 0, 1, 1, 2, 2), 0);
    EXPECT_DOUBLE_EQ(orient2d(0, 0, 2, 0, 0, 2), 4.0);
}

// Points a few ulps off a line through far-apart points: the naive determinant gets the sign
// wrong often here; the adaptive test must agree with exact rational arithmetic every time.
TEST(Orient2d, nearlyCollinearPointsMatchExactArithmetic)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int naiveWrong = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        const double ax = 0.5 + unit(random) * 1e-3;
        const double ay = 0.5 + unit(random) * 1e-3;
        const double bx = 12.0 + unit(random);
        const double by = 12.0 + unit(random);
        const double t = unit(random) * 2.0;
        double cx = ax + t * (bx - ax);
        double cy = ay + t * (by - ay);
        const int nudges = static_cast<int>(random() % 7) - 3;
        for (int k = 0; k < std::abs(nudges); ++k)
            cx = std::nextafter(cx, nudges > 0 ? 1e9 : -1e9);
        const int expected = exactSign(ax, ay, bx, by, cx, cy);
        ASSERT_EQ(sign(orient2d(ax, ay, bx, by, cx, cy)), expected) << trial;
        const double naive = (ax - cx) * (by - cy) - (ay - cy) * (bx - cx);
        naiveWrong += sign(naive) != expected;
    }
    // The test set is hard enough to matter.
    EXPECT_GT(naiveWrong, 100);
}

TEST(Orient2d, gridOfTinyPerturbationsMatchesExactArithmetic)
{
    // The classic picture: c = (0.5 + i*ulp, 0.5 + j*ulp) against the line (12, 12)-(24, 24).
    const double ulp = std::nextafter(0.5, 1.0) - 0.5;
    for (int i = 0; i < 64; ++i) {
        for (int j = 0; j < 64; ++j) {
            const double cx = 0.5 + i * ulp;
            const double cy = 0.5 + j * ulp;
            ASSERT_EQ(sign(orient2d(cx, cy, 12, 12, 24, 24)), exactSign(cx, cy, 12, 12, 24, 24)) << i << "," << j;
        }
    }
}

TEST(Orient2d, setUpIsSafeFromManyThreads)
{
    std::vector<std::thread> threads;
    std::vector<double> results(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { results[i] = orient2d(0, 0, 1, 0, 0, 1); });
    for (auto& t : threads)
        t.join();
    for (double r : results)
        EXPECT_EQ(r, 1.0);
}
