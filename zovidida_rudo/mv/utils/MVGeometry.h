#pragma once

namespace F2 {

// A point or size: x, y.
template <typename T>
struct vec2_t {
    T x{};
    T y{};

    friend constexpr bool operator==(const vec2_t&, const vec2_t&) = default;
};

// A rectangle by its edges; y grows downward, so top <= bottom for a non-empty one.
template <typename T>
struct rect_t {
    T left{};
    T top{};
    T right{};
    T bottom{};

    constexpr T width() const { return right - left; }
    constexpr T height() const { return bottom - top; }
    constexpr bool contains(const vec2_t<T>& point) const
    {
        return left <= point.x && point.x <= right && top <= point.y && point.y <= bottom;
    }

    friend constexpr bool operator==(const rect_t&, const rect_t&) = default;
};

} // namespace F2
