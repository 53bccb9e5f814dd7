#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "tallycalc/src/utils/BigIntegerBridge.h"
#include "tallycalc/src/utils/Int128.h"

namespace tallyx::impl {

static_assert(sizeof(long) == 8, "the big-integer library's blocks and long must be 64 bits");

using BigPtr = std::unique_ptr<BigInteger, BigIntegerDeleter>;

// 10^0 ... 10^38: every power of ten an inline mantissa can be scaled by.
inline constexpr std::array<Int128, 39> kPow10 = [] {
    std::array<Int128, 39> powers {};
    powers[0] = 1;
    for (std::size_t k = 1; k < powers.size(); ++k)
        powers[k] = powers[k - 1] * 10;
    return powers;
}();

// Number of decimal digits of v (0 for 0).
int decimalDigits(UInt128 v);

// Appends the decimal digits of v.
void appendDigits(std::string& out, UInt128 v);

// The hot paths below are inline so that 128-bit values stay in registers.

inline bool fitsInt64(Int128 v)
{
    return v >= -INT64_MAX && v <= INT64_MAX;
}

// v × 10^k inline; false (v unchanged) when the product would leave 127 bits.
inline bool scaleSmall(Int128& v, std::int64_t k)
{
    if (v == 0 || k == 0)
        return true;
    if (k > 38)
        return false;
    // Both factors within 64 bits: one multiplication, and it cannot overflow 127 bits.
    if (k <= 18 && fitsInt64(v)) {
        v = Int128(std::int64_t(v)) * std::int64_t(kPow10[std::size_t(k)]);
        return true;
    }
    Int128 scaled;
    if (__builtin_mul_overflow(v, kPow10[std::size_t(k)], &scaled) || scaled == -kInt128Max - 1)
        return false;
    v = scaled;
    return true;
}

// Removes up to `limit` trailing decimal zeros of v != 0; returns how many. Each step divides
// the magnitude exactly (see kInverse5): an even m halves with a shift, and m / 2 times the
// inverse of 5 is m / 10 whenever that product stays within the bound, no division needed.
inline int stripSmall(Int128& v, std::int64_t limit)
{
    UInt128 m = magnitudeOf(v);
    int count = 0;
    while (count < limit && (m >> 64) != 0 && (m & 1) == 0) {
        const UInt128 quotient = (m >> 1) * kInverse5Wide;
        if (quotient > kMaxQuotient5Wide)
            break;
        m = quotient;
        ++count;
    }
    // Once the magnitude fits 64 bits, each step is a single 64-bit multiplication.
    if ((m >> 64) == 0) {
        auto narrow = std::uint64_t(m);
        while (count < limit && (narrow & 1) == 0) {
            const std::uint64_t quotient = (narrow >> 1) * kInverse5;
            if (quotient > kMaxQuotient5)
                break;
            narrow = quotient;
            ++count;
        }
        m = narrow;
    }
    v = v < 0 ? -Int128(m) : Int128(m);
    return count;
}

// A working copy of a mantissa for the arithmetic off the hot paths: inline while it fits
// 127 bits and a sign, a big integer only once it does not. INT128_MIN is never held inline,
// so negation cannot overflow; a value that fits is always held inline.
class Mantissa {
public:
    explicit Mantissa(Int128 value)
        : small_(value)
    {
    }
    explicit Mantissa(const BigInteger& value);
    explicit Mantissa(BigPtr value);
    Mantissa(const Mantissa& other);
    Mantissa& operator=(const Mantissa& other);
    Mantissa(Mantissa&&) noexcept = default;
    Mantissa& operator=(Mantissa&&) noexcept = default;
    ~Mantissa() = default;

    bool isBig() const { return value_ != nullptr; }
    Int128 small() const { return small_; }
    const BigInteger& big() const { return *value_; }
    BigPtr releaseBig() { return std::move(value_); }
    int sign() const;

    // Decimal digits of the magnitude, 0 for zero.
    std::uint64_t digits() const;

    void mulPow10(std::uint64_t k);
    void add(const Mantissa& other);
    void mul(const Mantissa& other);
    // Quotient rounded toward negative infinity; `divisor` must not be zero.
    void floorDiv(const Mantissa& divisor);
    void floorDivPow10(std::uint64_t k);
    void negate();
    void abs();

    // -1, 0 or 1 as |this| is below, equal to or above |other|.
    int compareMagnitude(const Mantissa& other) const;

    // Removes up to `limit` trailing decimal zeros of the value; returns how many.
    std::uint64_t stripTrailingZeros(std::uint64_t limit);

    // Appends the decimal digits of the magnitude.
    void appendDigits(std::string& out) const;

private:
    void promote();
    void demote();

    Int128 small_ = 0;
    BigPtr value_;
};

// The inline value as a big integer.
BigPtr makeBig(Int128 v);

// A mantissa of up to kWords 64-bit words and a sign, on the stack: the working form for
// adding and multiplying mantissas a little past 127 bits (amounts with 18 decimals reach
// them), with no allocation until the result is stored and no bit-by-bit library arithmetic.
// Each operation returns false when its result would not fit, and the caller then takes the
// library's way.
class WideMantissa {
public:
    static constexpr unsigned kWords = 8;

    // From the inline value, or the big one when given; false when that is too long.
    bool load(Int128 small, const BigInteger* big);
    // × 10^k.
    bool scalePow10(std::uint64_t k);
    // += other, signs included.
    bool add(const WideMantissa& other);
    // this = a × b.
    bool multiply(const WideMantissa& a, const WideMantissa& b);
    void negate() { negative_ = !negative_ && count_ > 0; }
    // -1, 0 or 1 as this is below, equal to or above other, signs included.
    int compare(const WideMantissa& other) const
    {
        if (negative_ != other.negative_)
            return negative_ ? -1 : 1;
        const int magnitude = compareMagnitude(other);
        return negative_ ? -magnitude : magnitude;
    }
    // Removes up to `limit` trailing decimal zeros while the value is too long to be held
    // inline; returns how many.
    std::uint64_t stripTrailingZeros(std::uint64_t limit);
    // As a mantissa in normal form: inline when it fits (big then empty), else a big integer
    // (small then 0).
    void store(Int128& small, BigPtr& big) const;

private:
    bool addMagnitude(const WideMantissa& other);
    void subtractMagnitude(const WideMantissa& smaller);
    int compareMagnitude(const WideMantissa& other) const;
    void trim();

    std::uint64_t words_[kWords];
    unsigned count_ = 0; // without leading zero words
    bool negative_ = false;
};

} // namespace tallyx::impl
