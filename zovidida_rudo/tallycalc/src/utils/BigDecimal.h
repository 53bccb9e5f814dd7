#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tallycalc/src/utils/BigIntegerBridge.h"
#include "tallycalc/src/utils/Int128.h"

namespace tallyx {

namespace impl {
class Mantissa;
// The nearest double to 10^k for k = -110 ... 110, at index k + 110.
extern const double e[221];
} // namespace impl

// Exact decimal number: mantissa × 10^exponent with a signed mantissa of any length and a
// 32-bit exponent, plus not-a-number and the two infinities. Every price, amount and
// quantity of the client is one.
//
// Mantissas that fit 127 bits and a sign live inline and never touch the heap; only longer
// ones are held in the library's BigInteger. Which of the two holds a value is invisible
// from outside. Nothing here throws, and no operation touches shared mutable state.
//
// The members that hand out a BigInteger are templates only so that this header does not
// need the library's: include <BigInteger.hh> where they are called.
class BigDecimal {
public:
    enum RoundingType : std::int32_t {
        Truncate = 0, // toward zero; also what any other value means
        Round = 1,    // to nearest, halves away from zero
        Floor = 2,
        Ceil = 3,
    };

    // Exponent that marks a special value; the mantissa's sign tells which.
    static constexpr std::int32_t kSpecialExponent = INT32_MAX;
    // Exponents written after "e" in text beyond this magnitude give DECIMAL_NAN: a longer
    // one would let a single server string cost seconds of big-integer work later on.
    static constexpr std::int32_t kMaxTextExponent = 1000;
    // Text with a non-zero digit further than this from the point (after its exponent is
    // applied) gives DECIMAL_NAN, for the same reason: a long digit run or a long fraction.
    // Printing keeps every digit's place, so whatever was read prints and reads back alike.
    static constexpr std::int32_t kMaxTextPlaces = kMaxTextExponent + 400;

    static const BigDecimal DECIMAL_NAN;
    static const BigDecimal POSITIVE_INFINITY;
    static const BigDecimal NEGATIVE_INFINITY;

    constexpr BigDecimal() noexcept = default;
    constexpr BigDecimal(int value) noexcept
        : small_(value)
    {
    }
    BigDecimal(long value) noexcept;
    BigDecimal(long long value) noexcept;
    // Reads an optional sign, digits with "'" separators and at most one ".", then an
    // optional exponent "e[+-]digits"; stops quietly at the first character that does not
    // fit. Empty or wholly invalid text is zero.
    BigDecimal(const char* text);
    explicit BigDecimal(std::string_view text);
    // `value` rounded to `scale` decimal places.
    BigDecimal(double value, int scale, RoundingType rounding);

    BigDecimal(const BigDecimal& other)
        : small_(other.small_)
        , exponent_(other.exponent_)
        , big_(other.big_ ? impl::bigint::clone(*other.big_) : nullptr)
    {
    }
    BigDecimal(BigDecimal&& other) noexcept = default;
    BigDecimal& operator=(const BigDecimal& other);
    BigDecimal& operator=(BigDecimal&& other) noexcept = default;
    ~BigDecimal() = default;

    static BigDecimal FromDecimalFixedPoint(long long value, int decimals);

    // Plain digits with an optional "-" and ".": no exponent, separator or leading "+".
    std::string toString() const;
    operator std::string() const { return toString(); }
    double toDouble() const;
    // Rounded toward negative infinity; NaN and +inf give INT64_MAX, -inf INT64_MIN.
    template <class Big = BigInteger>
    Big toBigInt() const
    {
        return integerPart().getMantissa<Big>();
    }
    // value × 10^decimals rounded toward negative infinity, saturated to the 64-bit range.
    long long toDecimalFixedPoint(int decimals) const;
    // 0 finite, 1 infinite, 2 not-a-number.
    int classify() const;

    // 0 less, 1 equal, 2 greater, 3 unordered (a NaN on either side).
    int compareTo(const BigDecimal& other) const
    {
        // Prices of one instrument share a scale: then the inline mantissas order the values.
        // Specials share the marker exponent but not this path.
        if (exponent_ == other.exponent_ && !isSpecial() && !big_ && !other.big_)
            return (small_ > other.small_) - (small_ < other.small_) + 1;
        const std::int64_t shift = std::int64_t(exponent_) - other.exponent_;
        if (!alignable(other, shift))
            return compareGeneral(other);
        // Only the operand with the larger exponent needs scaling. Which one it is, the data
        // decides at random, so it is chosen with a mask rather than a branch: `swap` is all
        // ones when it is `other`, and then the roles, and the sign of the answer, swap.
        const std::int64_t swap = shift >> 63;
        const auto mine = std::int64_t(small_);
        const auto theirs = std::int64_t(other.small_);
        const std::int64_t toScale = mine ^ ((mine ^ theirs) & swap);
        const std::int64_t plain = theirs ^ ((mine ^ theirs) & swap);
        const std::int64_t power = impl::kPow10Int64[(shift ^ swap) - swap];
        int order;
        std::int64_t scaled;
        if (!__builtin_mul_overflow(toScale, power, &scaled)) {
            // Most scaled prices still fit 64 bits.
            order = (scaled > plain) - (scaled < plain);
        } else {
            // Below 2^63 × 10^18 < 2^123 in magnitude, so the difference cannot overflow either.
            const impl::Int128 difference = impl::Int128(toScale) * power - plain;
            const auto high = std::int64_t(difference >> 64);
            order = int(high >> 63) | int(difference != 0);
        }
        return (order ^ int(swap)) - int(swap) + 1;
    }
    // Maps a comparison result -1, 0, 1 to 0, 1, 2; anything else to 3.
    static int GetOrdering(int comparison);

    BigDecimal& operator+=(const BigDecimal& other)
    {
        impl::Int128 a;
        impl::Int128 b;
        if (!alignShort(other, a, b))
            return addSigned(other, false);
        setShortResult(a + b, std::min(exponent_, other.exponent_));
        return *this;
    }
    BigDecimal& operator-=(const BigDecimal& other)
    {
        impl::Int128 a;
        impl::Int128 b;
        if (!alignShort(other, a, b))
            return addSigned(other, true);
        setShortResult(a - b, std::min(exponent_, other.exponent_));
        return *this;
    }
    BigDecimal& operator*=(const BigDecimal& other)
    {
        if (bothInline64(other) && !isSpecial() && !other.isSpecial()) {
            const std::int64_t exponent = std::int64_t(exponent_) + other.exponent_;
            // Two 64-bit factors: |product| <= 2^126, exact in 127 bits and never INT128_MIN.
            if (exponent >= -kMaxExponent && exponent <= kMaxExponent) {
                setShortResult(impl::Int128(std::int64_t(small_)) * std::int64_t(other.small_),
                    static_cast<std::int32_t>(exponent));
                return *this;
            }
        }
        return multiplyGeneral(other);
    }
    // div(divisor, -min(both exponents), 6).
    BigDecimal& operator/=(const BigDecimal& divisor);
    BigDecimal& div(const BigDecimal& divisor, int scale, int extraDigits);

    // Multiplies a finite value by 10^n through its exponent alone.
    void addScale10(int n);
    // Round to exponent e (e = -2 keeps two decimal places); no change when the exponent is
    // already e or above.
    void floorToScale10(int e);
    void ceilToScale10(int e);
    void roundToScale10(int e);
    // Makes the exponent e: rounds when that drops digits, pads with trailing zeros otherwise.
    void setPrecision(int e, RoundingType rounding);
    // Drops trailing zeros of the mantissa while the exponent is negative.
    void optimize();
    // x × 10^|n|.
    template <class Big>
    static void toScale(Big& x, int n)
    {
        impl::bigint::multiplyPow10(x, n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n));
    }

    // Equal values hash equally whatever their representation (1.0 and 1.00, 12e2 and 1200).
    std::uint32_t getHash() const;

    template <class Big = BigInteger>
    Big getMantissa() const
    {
        Big result(0L);
        if (big_) {
            impl::bigint::assign(result, *big_);
        } else if (small_ != 0) {
            const impl::UInt128 magnitude = impl::magnitudeOf(small_);
            impl::bigint::assignHalves(result, static_cast<unsigned long>(magnitude),
                static_cast<unsigned long>(magnitude >> 64), small_ < 0 ? -1 : 1);
        }
        return result;
    }
    std::int32_t getExponent() const { return exponent_; }

    friend BigDecimal operator+(BigDecimal a, const BigDecimal& b)
    {
        a += b;
        return a;
    }
    friend BigDecimal operator-(BigDecimal a, const BigDecimal& b)
    {
        a -= b;
        return a;
    }
    friend BigDecimal operator*(BigDecimal a, const BigDecimal& b)
    {
        a *= b;
        return a;
    }
    friend BigDecimal operator/(BigDecimal a, const BigDecimal& b)
    {
        a /= b;
        return a;
    }

    // Equality is compareTo() == 1, so NaN equals nothing; the orderings are false for NaN.
    friend bool operator==(const BigDecimal& a, const BigDecimal& b) { return a.compareTo(b) == 1; }
    friend bool operator!=(const BigDecimal& a, const BigDecimal& b) { return a.compareTo(b) != 1; }
    friend bool operator<(const BigDecimal& a, const BigDecimal& b) { return a.compareTo(b) == 0; }
    friend bool operator<=(const BigDecimal& a, const BigDecimal& b)
    {
        const int order = a.compareTo(b);
        return order == 0 || order == 1;
    }
    friend bool operator>(const BigDecimal& a, const BigDecimal& b) { return a.compareTo(b) == 2; }
    friend bool operator>=(const BigDecimal& a, const BigDecimal& b)
    {
        const int order = a.compareTo(b);
        return order == 2 || order == 1;
    }

private:
    struct SpecialTag { };
    constexpr BigDecimal(int sign, SpecialTag) noexcept
        : small_(sign)
        , exponent_(kSpecialExponent)
    {
    }

    // Finite exponents stay inside ±(2^31 - 2): the top value marks specials, and keeping the
    // range symmetric lets every exponent be negated.
    static constexpr std::int64_t kMaxExponent = std::int64_t(INT32_MAX) - 1;

    bool isSpecial() const { return exponent_ == kSpecialExponent; }

    // The fast paths of compareTo, +=, -= and *= serve the common case of prices: both values
    // finite with mantissas inline and within 64 bits. Everything else takes the general code.
    bool bothInline64(const BigDecimal& other) const
    {
        // Pointers and excess bits are or-ed into one word to test them with one branch.
        const std::uint64_t outside = impl::bitsBeyondInt64(small_) | impl::bitsBeyondInt64(other.small_)
            | reinterpret_cast<std::uintptr_t>(big_.get()) | reinterpret_cast<std::uintptr_t>(other.big_.get());
        return outside == 0;
    }
    // Adds to bothInline64 that the exponents are finite and at most 18 apart (`shift` is this
    // exponent minus the other's). With this exponent below kSpecialExponent - 18, the other
    // is finite too, which spares testing each one for the special mark.
    bool alignable(const BigDecimal& other, std::int64_t shift) const
    {
        return bothInline64(other) && exponent_ < kSpecialExponent - 18 && shift >= -18 && shift <= 18;
    }
    // Both mantissas brought to the smaller exponent when alignable. Each then has a magnitude
    // below 2^63 × 10^18 < 2^123, so their sum, difference and comparison are exact in 128
    // bits. The operand with the smaller exponent is multiplied by 10^0: cheaper than a branch
    // that the data would decide at random.
    bool alignShort(const BigDecimal& other, impl::Int128& a, impl::Int128& b) const
    {
        const std::int64_t shift = std::int64_t(exponent_) - other.exponent_;
        if (!alignable(other, shift))
            return false;
        a = impl::Int128(std::int64_t(small_)) * impl::kPow10Int64[shift > 0 ? shift : 0];
        b = impl::Int128(std::int64_t(other.small_)) * impl::kPow10Int64[shift < 0 ? -shift : 0];
        return true;
    }
    // Stores a fast-path result (big_ is already empty) in normal form. A negative exponent
    // with a mantissa that does not end in zero is already normal; the rest goes to optimize.
    void setShortResult(impl::Int128 mantissa, std::int32_t exponent)
    {
        small_ = mantissa;
        exponent_ = exponent;
        if (exponent < 0 && impl::endsInZero(mantissa))
            optimize();
    }

    bool isNaN() const { return isSpecial() && small_ == 0; }
    int sign() const;
    void setSpecial(int sign);
    void setSmall(impl::Int128 value, std::int32_t exponent);
    impl::Mantissa mantissa() const;
    void setMantissa(impl::Mantissa&& m);
    // The value rounded toward negative infinity, exponent 0; specials saturate.
    BigDecimal integerPart() const;
    bool setExponent(std::int64_t exponent);
    // What the fast paths leave to the general code.
    int compareGeneral(const BigDecimal& other) const;
    BigDecimal& addSigned(const BigDecimal& other, bool subtract);
    BigDecimal& multiplyGeneral(const BigDecimal& other);
    // The plain text of a price (see readPlain), and any other text.
    void setPlain(std::uint64_t digits, bool negative, int decimals);
    void readText(std::string_view text);

    friend BigDecimal abs(const BigDecimal& x);
    friend BigDecimal pow(const BigDecimal& x, int n);

    // The mantissa when big_ is empty; unused otherwise. Specials keep their sign here.
    impl::Int128 small_ = 0;
    std::int32_t exponent_ = 0;
    // The mantissa when it does not fit small_ (never for a value that would).
    std::unique_ptr<BigInteger, impl::BigIntegerDeleter> big_;
};

BigDecimal abs(const BigDecimal& x);
// x^n, stored as n - 1 successive multiplications would store it. A power below 1 gives 1,
// negative powers included, as callers have always received; a special x gives NaN.
BigDecimal pow(const BigDecimal& x, int n);
// a / b keeping `extraDigits` digits past the finer of the two exponents.
BigDecimal div(const BigDecimal& a, const BigDecimal& b, int extraDigits);
// a when a < b, else b: ties and NaN give b.
const BigDecimal& min(const BigDecimal& a, const BigDecimal& b);
// b when a < b, else a: ties and NaN give a.
const BigDecimal& max(const BigDecimal& a, const BigDecimal& b);
// An infinite or NaN bound is no bound.
BigDecimal clamp(const BigDecimal& x, const BigDecimal& low, const BigDecimal& high);

} // namespace tallyx

template <>
struct std::hash<tallyx::BigDecimal> {
    std::size_t operator()(const tallyx::BigDecimal& value) const noexcept { return value.getHash(); }
};
