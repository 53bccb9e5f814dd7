#pragma once

#include <cmath>
#include <limits>

#include "mv/utils/MVGeometry.h"

// Small vector helpers for path geometry; vec2_t itself carries no arithmetic.
namespace F2::renderer::canvas::path {

using vec2f = vec2_t<float>;
using vec2d = vec2_t<double>;

template <typename T>
constexpr vec2_t<T> operator+(const vec2_t<T>& a, const vec2_t<T>& b)
{
    return {a.x + b.x, a.y + b.y};
}
template <typename T>
constexpr vec2_t<T> operator-(const vec2_t<T>& a, const vec2_t<T>& b)
{
    return {a.x - b.x, a.y - b.y};
}
template <typename T>
constexpr vec2_t<T> operator*(const vec2_t<T>& a, T s)
{
    return {a.x * s, a.y * s};
}
template <typename T>
constexpr vec2_t<T> operator*(T s, const vec2_t<T>& a)
{
    return {a.x * s, a.y * s};
}
template <typename T>
constexpr vec2_t<T> operator/(const vec2_t<T>& a, T s)
{
    return {a.x / s, a.y / s};
}
template <typename T>
constexpr T dot(const vec2_t<T>& a, const vec2_t<T>& b)
{
    return a.x * b.x + a.y * b.y;
}
template <typename T>
constexpr T cross(const vec2_t<T>& a, const vec2_t<T>& b)
{
    return a.x * b.y - a.y * b.x;
}
template <typename T>
constexpr T lengthSquared(const vec2_t<T>& a)
{
    return a.x * a.x + a.y * a.y;
}

inline vec2d toDouble(const vec2f& p)
{
    return {static_cast<double>(p.x), static_cast<double>(p.y)};
}
inline vec2f toFloat(const vec2d& p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

inline bool isFinite(const vec2f& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}
inline bool allFinite(const vec2f* points, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (!isFinite(points[i]))
            return false;
    }
    return true;
}

// Unit vector computed in double after dividing by the larger component, so tiny and huge
// vectors keep their direction; zero for the zero vector.
inline vec2f robustUnit(const vec2f& v)
{
    double x = v.x;
    double y = v.y;
    const double m = std::fmax(std::fabs(x), std::fabs(y));
    if (m == 0.0 || !(m == m))
        return {0.0f, 0.0f};
    x /= m;
    y /= m;
    const double len = std::sqrt(x * x + y * y);
    return {static_cast<float>(x / len), static_cast<float>(y / len)};
}
inline vec2f robustNormal(const vec2f& v)
{
    return robustUnit(vec2f{-v.y, v.x});
}
inline float robustLength(const vec2f& v)
{
    double x = v.x;
    double y = v.y;
    const double m = std::fmax(std::fabs(x), std::fabs(y));
    if (m == 0.0)
        return 0.0f;
    x /= m;
    y /= m;
    return static_cast<float>(m * std::sqrt(x * x + y * y));
}

inline rect_t<float> emptyRect()
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    return {inf, inf, -inf, -inf};
}
inline bool isEmpty(const rect_t<float>& r)
{
    return !(r.left <= r.right) || !(r.top <= r.bottom);
}
inline void include(rect_t<float>& r, const vec2f& p)
{
    r.left = std::fmin(r.left, p.x);
    r.top = std::fmin(r.top, p.y);
    r.right = std::fmax(r.right, p.x);
    r.bottom = std::fmax(r.bottom, p.y);
}
inline bool intersects(const rect_t<float>& a, const rect_t<float>& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
inline bool within(const rect_t<float>& inner, const rect_t<float>& outer)
{
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}
inline rect_t<float> intersection(const rect_t<float>& a, const rect_t<float>& b)
{
    return {std::fmax(a.left, b.left), std::fmax(a.top, b.top), std::fmin(a.right, b.right),
            std::fmin(a.bottom, b.bottom)};
}

} // namespace F2::renderer::canvas::path
