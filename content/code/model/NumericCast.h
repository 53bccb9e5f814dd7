#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace F2 {

// A floating-point value as an integer, truncated toward zero; values beyond the integer's
// range give its nearest end and NaN gives 0, where a plain cast would be undefined.
template <typename Int>
constexpr Int saturatingCast(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    // The bounds as doubles: the lower one is exact, the upper one rounds up to 2^(N-1), which
    // itself no longer fits.
    constexpr double low = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double high = static_cast<double>(std::numeric_limits<Int>::max());
    if (value <= low)
        return std::numeric_limits<Int>::min();
    if (value >= high)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

} // namespace F2
