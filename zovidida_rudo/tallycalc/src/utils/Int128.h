#pragma once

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

} // namespace tallyx::impl
