#pragma once

#include <cmath>

#include "f2/renderer/canvas/path/Geometry.h"

namespace F2::renderer::canvas::path {

// Flattens quadratic and cubic curves by adaptive subdivision. Every point goes to
// sink->lineTo(point), so any object with that member (the canvas) can take them. Curves with
// a non-finite point emit only their end point: subdividing them would never become flat.
class Bezier {
public:
    static constexpr float Epsilon = 1.1920929e-7f;
    static constexpr float DistanceTolerance = 0.25f;
    static constexpr float AngleToleranceThreshold = 0.01f;
    static constexpr unsigned DepthLimit = 64;
    // Subdivision steps one curve may take. Finite but enormous coordinates would otherwise
    // subdivide to depth 64 on almost every branch; a curve that runs out ends with a straight
    // line to its end point.
    static constexpr unsigned long StepBudget = 1ul << 18;

    template <typename Sink>
    static void quadratic(Sink* sink, const vec2f& p1, const vec2f& p2, const vec2f& p3, float angleTolerance)
    {
        unsigned long budget = StepBudget;
        if (isFinite(p1) && isFinite(p2) && isFinite(p3))
            quadraticRecursive(sink, p1, p2, p3, angleTolerance, 0, budget);
        sink->lineTo(p3);
    }

    template <typename Sink>
    static void cubic(Sink* sink, const vec2f& p1, const vec2f& p2, const vec2f& p3, const vec2f& p4,
                      float angleTolerance, float cuspLimit)
    {
        const float c = std::fabs(cuspLimit) < Epsilon ? 0.0f : static_cast<float>(M_PI - cuspLimit);
        unsigned long budget = StepBudget;
        if (isFinite(p1) && isFinite(p2) && isFinite(p3) && isFinite(p4))
            cubicRecursive(sink, p1, p2, p3, p4, angleTolerance, c, 0, budget);
        sink->lineTo(p4);
    }

    template <typename Sink>
    static void quadraticRecursive(Sink* sink, const vec2f& p1, const vec2f& p2, const vec2f& p3,
                                   float angleTolerance, unsigned depth)
    {
        unsigned long budget = StepBudget;
        quadraticRecursive(sink, p1, p2, p3, angleTolerance, depth, budget);
    }

    template <typename Sink>
    static void quadraticRecursive(Sink* sink, const vec2f& p1, const vec2f& p2, const vec2f& p3,
                                   float angleTolerance, unsigned depth, unsigned long& budget)
    {
        if (depth > DepthLimit || budget == 0)
            return;
        --budget;
        const vec2f p12 = mid(p1, p2);
        const vec2f p23 = mid(p2, p3);
        const vec2f p123 = mid(p12, p23);
        const float dx = p3.x - p1.x;
        const float dy = p3.y - p1.y;
        const float d = (p2.x - p3.x) * dy - (p2.y - p3.y) * dx;
        const float k = dx * dx + dy * dy;
        if (std::fabs(d) > Epsilon) {
            if (d * d <= DistanceTolerance * k) {
                if (angleTolerance < AngleToleranceThreshold) {
                    sink->lineTo(p123);
                    return;
                }
                double da = std::fabs(std::atan2(p3.y - p2.y, p3.x - p2.x) - std::atan2(p2.y - p1.y, p2.x - p1.x));
                if (da >= M_PI)
                    da = 2 * M_PI - da;
                if (angleTolerance > da) {
                    sink->lineTo(p123);
                    return;
                }
            }
        } else {
            float distance;
            if (k < Epsilon) {
                distance = lengthSquared(p2 - p1);
            } else {
                const float t = ((p2.x - p1.x) * dx + (p2.y - p1.y) * dy) / k;
                if (t > 0 && t < 1)
                    return;
                distance = t <= 0 ? lengthSquared(p2 - p1) : lengthSquared(p2 - p3);
            }
            if (distance < DistanceTolerance) {
                sink->lineTo(p2);
                return;
            }
        }
        quadraticRecursive(sink, p1, p12, p123, angleTolerance, depth + 1, budget);
        quadraticRecursive(sink, p123, p23, p3, angleTolerance, depth + 1, budget);
    }

    template <typename Sink>
    static void cubicRecursive(Sink* sink, const vec2f& p1, const vec2f& p2, const vec2f& p3, const vec2f& p4,
                               float angleTolerance, float c, unsigned depth)
    {
        unsigned long budget = StepBudget;
        cubicRecursive(sink, p1, p2, p3, p4, angleTolerance, c, depth, budget);
    }

    template <typename Sink>
    static void cubicRecursive(Sink* sink, const vec2f& p1, const vec2f& p2, const vec2f& p3, const vec2f& p4,
                               float angleTolerance, float c, unsigned depth, unsigned long& budget)
    {
        if (depth > DepthLimit || budget == 0)
            return;
        --budget;
        const vec2f p12 = mid(p1, p2);
        const vec2f p23 = mid(p2, p3);
        const vec2f p34 = mid(p3, p4);
        const vec2f p123 = mid(p12, p23);
        const vec2f p234 = mid(p23, p34);
        const vec2f p1234 = mid(p123, p234);
        const float dx = p4.x - p1.x;
        const float dy = p4.y - p1.y;
        const float d2 = (p2.x - p4.x) * dy - (p2.y - p4.y) * dx;
        const float d3 = (p3.x - p4.x) * dy - (p3.y - p4.y) * dx;
        const float k = dx * dx + dy * dy;
        const int kind = (std::fabs(d2) > Epsilon ? 2 : 0) + (std::fabs(d3) > Epsilon ? 1 : 0);
        switch (kind) {
        case 0: {
            float distance2;
            float distance3;
            if (k < Epsilon) {
                distance2 = lengthSquared(p2 - p1);
                distance3 = lengthSquared(p3 - p4);
            } else {
                const float t2 = ((p2.x - p1.x) * dx + (p2.y - p1.y) * dy) / k;
                const float t3 = ((p3.x - p1.x) * dx + (p3.y - p1.y) * dy) / k;
                if (t2 > 0 && t2 < 1 && t3 > 0 && t3 < 1)
                    return;
                distance2 = t2 <= 0   ? lengthSquared(p2 - p1)
                            : t2 >= 1 ? lengthSquared(p2 - p4)
                                      : lengthSquared(p2 - (p1 + vec2f{dx, dy} * t2));
                distance3 = t3 <= 0   ? lengthSquared(p3 - p1)
                            : t3 >= 1 ? lengthSquared(p3 - p4)
                                      : lengthSquared(p3 - (p1 + vec2f{dx, dy} * t3));
            }
            if (distance2 > distance3) {
                if (distance2 < DistanceTolerance) {
                    sink->lineTo(p2);
                    return;
                }
            } else if (distance3 < DistanceTolerance) {
                sink->lineTo(p3);
                return;
            }
            break;
        }
        case 1:
            if (d3 * d3 <= DistanceTolerance * k) {
                if (angleTolerance < AngleToleranceThreshold) {
                    sink->lineTo(p23);
                    return;
                }
                const float da1 = wrap(std::fabs(std::atan2(p4.y - p3.y, p4.x - p3.x) - std::atan2(p3.y - p2.y, p3.x - p2.x)));
                if (angleTolerance > da1) {
                    sink->lineTo(p2);
                    sink->lineTo(p3);
                    return;
                }
                if (c != 0 && da1 > c) {
                    sink->lineTo(p3);
                    return;
                }
            }
            break;
        case 2:
            if (d2 * d2 <= DistanceTolerance * k) {
                if (angleTolerance < AngleToleranceThreshold) {
                    sink->lineTo(p23);
                    return;
                }
                const float da1 = wrap(std::fabs(std::atan2(p3.y - p2.y, p3.x - p2.x) - std::atan2(p2.y - p1.y, p2.x - p1.x)));
                if (angleTolerance > da1) {
                    sink->lineTo(p2);
                    sink->lineTo(p3);
                    return;
                }
                if (c != 0 && da1 > c) {
                    sink->lineTo(p2);
                    return;
                }
            }
            break;
        default: {
            const float sum = std::fabs(d2) + std::fabs(d3);
            if (sum * sum <= DistanceTolerance * k) {
                if (angleTolerance < AngleToleranceThreshold) {
                    sink->lineTo(p23);
                    return;
                }
                const float a = std::atan2(p3.y - p2.y, p3.x - p2.x);
                const float da1 = wrap(std::fabs(a - std::atan2(p2.y - p1.y, p2.x - p1.x)));
                const float da2 = wrap(std::fabs(std::atan2(p4.y - p3.y, p4.x - p3.x) - a));
                if (angleTolerance > da1 + da2) {
                    sink->lineTo(p23);
                    return;
                }
                if (c != 0) {
                    if (da1 > c) {
                        sink->lineTo(p2);
                        return;
                    }
                    if (da2 > c) {
                        sink->lineTo(p3);
                        return;
                    }
                }
            }
            break;
        }
        }
        cubicRecursive(sink, p1, p12, p123, p1234, angleTolerance, c, depth + 1, budget);
        cubicRecursive(sink, p1234, p234, p34, p4, angleTolerance, c, depth + 1, budget);
    }

private:
    static vec2f mid(const vec2f& a, const vec2f& b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }
    static float wrap(float angle)
    {
        return angle < 3.1415927f ? angle : static_cast<float>(2 * M_PI - angle);
    }
};

} // namespace F2::renderer::canvas::path
