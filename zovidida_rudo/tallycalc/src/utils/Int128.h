#pragma once

#include <cstdint>

namespace tallyx::impl {

// Inline mantissas: two prices of 18 digits still multiply, and add across a few decimal
// places, without leaving 127 bits.
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

inline constexpr Int128 kInt128Max = Int128(~UInt128(0) >> 1);

inline UInt128 magnitudeOf(Int128 v)
{
    return v < 0 ? UInt128(0) - UInt128(v) : UInt128(v);
}

// 10^0 ... 10^18, the powers of ten a 64-bit mantissa is scaled by on the fast paths. Defined
// out of line on purpose: a compiler that sees 10^0 = 1 turns the multiplication by it into a
// branch, which the data then decides at random.
extern const std::int64_t kPow10Int64[19];

// Multiplying by the inverse of 5 modulo 2^N maps the multiples of 5 in [0, 2^N) one to one
// onto [0, (2^N - 1) / 5], each to its quotient; every other value lands above that bound.
// So one multiplication both tests divisibility and, when it holds, divides exactly.
inline constexpr std::uint64_t kInverse5 = 0xCCCCCCCCCCCCCCCDULL;
inline constexpr std::uint64_t kMaxQuotient5 = UINT64_MAX / 5;
inline constexpr UInt128 kInverse5Wide = UInt128(0xCCCCCCCCCCCCCCCCULL) << 64 | kInverse5;
static_assert(kInverse5 * 5 == 1 && kInverse5Wide * 5 == 1);
inline constexpr UInt128 kMaxQuotient5Wide = ~UInt128(0) / 5;

// Zero exactly when v lies within the signed 64-bit range, INT64_MIN included: the high half
// must then repeat the sign bit of the low half.
inline std::uint64_t bitsBeyondInt64(Int128 v)
{
    return std::uint64_t(v >> 64) ^ std::uint64_t(std::int64_t(v) >> 63);
}

// Whether v ends in a decimal zero (0 does), without a 128-bit division: the magnitude must be
// even and a multiple of 5. As 2^64 leaves 1 modulo 5, the magnitude leaves the same remainder
// as the sum of its halves, and a carry out of that sum stands for 2^64, again 1. The sum plus
// its carry cannot wrap: with a carry, it is at most 2^64 - 2.
inline bool endsInZero(Int128 v)
{
    const UInt128 m = magnitudeOf(v);
    const auto low = std::uint64_t(m);
    std::uint64_t folded;
    const bool carry = __builtin_add_overflow(low, std::uint64_t(m >> 64), &folded);
    folded += carry;
    return (low & 1) == 0 && folded * kInverse5 <= kMaxQuotient5;
}

} // namespace tallyx::impl
