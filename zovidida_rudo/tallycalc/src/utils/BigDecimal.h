#pragma once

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

    BigDecimal(const BigDecimal& other);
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
    int compareTo(const BigDecimal& other) const;
    // Maps a comparison result -1, 0, 1 to 0, 1, 2; anything else to 3.
    static int GetOrdering(int comparison);

    BigDecimal& operator+=(const BigDecimal& other);
    BigDecimal& operator-=(const BigDecimal& other);
    BigDecimal& operator*=(const BigDecimal& other);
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

    bool isSpecial() const { return exponent_ == kSpecialExponent; }
    bool isNaN() const { return isSpecial() && small_ == 0; }
    int sign() const;
    void setSpecial(int sign);
    void setSmall(impl::Int128 value, std::int32_t exponent);
    impl::Mantissa mantissa() const;
    void setMantissa(impl::Mantissa&& m);
    // The value rounded toward negative infinity, exponent 0; specials saturate.
    BigDecimal integerPart() const;
    bool setExponent(std::int64_t exponent);
    BigDecimal& addSigned(const BigDecimal& other, bool subtract);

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
