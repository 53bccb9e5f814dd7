#include "tallycalc/src/utils/BigDecimal.h"

#include <algorithm>

#include "tallycalc/src/utils/Crc32.h"
#include "tallycalc/src/utils/Mantissa.h"

namespace tallyx {

using impl::Mantissa;

namespace {

using impl::Int128;
using impl::kInt128Max;
using impl::scaleSmall;

int ordering(int comparison)
{
    return comparison < 0 ? 0 : comparison == 0 ? 1 : 2;
}

} // namespace

constinit const BigDecimal BigDecimal::DECIMAL_NAN { 0, SpecialTag {} };
constinit const BigDecimal BigDecimal::POSITIVE_INFINITY { 1, SpecialTag {} };
constinit const BigDecimal BigDecimal::NEGATIVE_INFINITY { -1, SpecialTag {} };

BigDecimal::BigDecimal(long value) noexcept
    : BigDecimal(static_cast<long long>(value))
{
}

BigDecimal::BigDecimal(long long value) noexcept
{
    small_ = value;
}

BigDecimal& BigDecimal::operator=(const BigDecimal& other)
{
    if (this == &other)
        return *this;
    small_ = other.small_;
    exponent_ = other.exponent_;
    if (!other.big_)
        big_.reset();
    else if (big_)
        impl::bigint::assign(*big_, *other.big_);
    else
        big_.reset(impl::bigint::clone(*other.big_));
    return *this;
}

BigDecimal BigDecimal::FromDecimalFixedPoint(long long value, int decimals)
{
    BigDecimal result(value);
    if (result.setExponent(-std::int64_t(decimals)))
        result.optimize();
    return result;
}

int BigDecimal::sign() const
{
    if (big_)
        return impl::bigint::sign(*big_);
    return (small_ > 0) - (small_ < 0);
}

void BigDecimal::setSpecial(int sign)
{
    big_.reset();
    small_ = sign;
    exponent_ = kSpecialExponent;
}

void BigDecimal::setSmall(Int128 value, std::int32_t exponent)
{
    big_.reset();
    small_ = value;
    exponent_ = exponent;
}

Mantissa BigDecimal::mantissa() const
{
    return big_ ? Mantissa(*big_) : Mantissa(small_);
}

void BigDecimal::setMantissa(Mantissa&& m)
{
    small_ = m.isBig() ? 0 : m.small();
    big_ = m.releaseBig();
}

// Exponent arithmetic runs in 64 bits; a result outside the finite range would wrap around
// or hit the special mark, so it gives NaN instead.
bool BigDecimal::setExponent(std::int64_t exponent)
{
    if (exponent > kMaxExponent || exponent < -kMaxExponent) {
        setSpecial(0);
        return false;
    }
    exponent_ = static_cast<std::int32_t>(exponent);
    return true;
}

int BigDecimal::classify() const
{
    if (!isSpecial())
        return 0;
    return small_ == 0 ? 2 : 1;
}

int BigDecimal::GetOrdering(int comparison)
{
    return comparison >= -1 && comparison <= 1 ? comparison + 1 : 3;
}

void BigDecimal::optimize()
{
    if (isSpecial() || exponent_ >= 0)
        return;
    if (!big_) {
        if (small_ == 0) {
            exponent_ = 0;
            return;
        }
        exponent_ += impl::stripSmall(small_, -std::int64_t(exponent_));
        return;
    }
    // The mantissa is replaced anyway: moved out, not copied.
    Mantissa m(std::move(big_));
    exponent_ += static_cast<std::int32_t>(m.stripTrailingZeros(std::uint64_t(-std::int64_t(exponent_))));
    setMantissa(std::move(m));
}

int BigDecimal::compareGeneral(const BigDecimal& other) const
{
    if (isNaN() || other.isNaN())
        return 3;
    if (isSpecial() || other.isSpecial()) {
        // -inf < every finite value < +inf; two infinities of one sign are equal.
        const int mine = isSpecial() ? int(small_) : 0;
        const int theirs = other.isSpecial() ? int(other.small_) : 0;
        return ordering((mine > theirs) - (mine < theirs));
    }

    if (!big_ && !other.big_) {
        Int128 a = small_;
        Int128 b = other.small_;
        if (exponent_ == other.exponent_)
            return ordering((a > b) - (a < b));
        // A scaled mantissa that leaves 64 bits outweighs the other one, which fits.
        if (exponent_ > other.exponent_) {
            if (!scaleSmall(a, std::int64_t(exponent_) - other.exponent_))
                return a > 0 ? 2 : 0;
        } else if (!scaleSmall(b, std::int64_t(other.exponent_) - exponent_)) {
            return b > 0 ? 0 : 2;
        }
        return ordering((a > b) - (a < b));
    }

    // Mantissas of a few words are brought to one exponent and compared on the stack.
    impl::WideMantissa wideA;
    impl::WideMantissa wideB;
    if (wideA.load(small_, big_.get()) && wideB.load(other.small_, other.big_.get())) {
        const std::int64_t shift = std::int64_t(exponent_) - other.exponent_;
        if (shift >= 0 ? wideA.scalePow10(std::uint64_t(shift)) : wideB.scalePow10(std::uint64_t(-shift)))
            return ordering(wideA.compare(wideB));
    }

    Mantissa a = mantissa();
    Mantissa b = other.mantissa();
    const int s = a.sign();
    if (s != b.sign() || s == 0)
        return ordering(s - b.sign());
    // Values with different digit counts before the point are ordered without scaling, so
    // comparing 1e900 with 1e-900 costs no 1800-digit power of ten.
    const std::int64_t wholeA = std::int64_t(a.digits()) + exponent_;
    const std::int64_t wholeB = std::int64_t(b.digits()) + other.exponent_;
    int magnitude;
    if (wholeA != wholeB) {
        magnitude = wholeA > wholeB ? 1 : -1;
    } else {
        if (exponent_ > other.exponent_)
            a.mulPow10(std::uint64_t(std::int64_t(exponent_) - other.exponent_));
        else
            b.mulPow10(std::uint64_t(std::int64_t(other.exponent_) - exponent_));
        magnitude = a.compareMagnitude(b);
    }
    return ordering(s > 0 ? magnitude : -magnitude);
}

BigDecimal& BigDecimal::addSigned(const BigDecimal& other, bool subtract)
{
    if (isSpecial() || other.isSpecial()) {
        if (isNaN() || other.isNaN()) {
            setSpecial(0);
            return *this;
        }
        const int left = isSpecial() ? int(small_) : 0;
        const int right = other.isSpecial() ? (subtract ? -int(other.small_) : int(other.small_)) : 0;
        if (left != 0 && right != 0)
            setSpecial(left == right ? left : 0);
        else if (right != 0)
            setSpecial(right);
        return *this;
    }

    const std::int32_t exponent = std::min(exponent_, other.exponent_);
    if (!big_ && !other.big_) {
        Int128 a = small_;
        Int128 b = subtract ? -other.small_ : other.small_;
        Int128 sum;
        if (scaleSmall(a, std::int64_t(exponent_) - exponent) && scaleSmall(b, std::int64_t(other.exponent_) - exponent)
            && !__builtin_add_overflow(a, b, &sum) && sum != -kInt128Max - 1) {
            setSmall(sum, exponent);
            optimize();
            return *this;
        }
    }

    // Mantissas of a few words add on the stack; only longer ones take the library's way.
    impl::WideMantissa wideA;
    impl::WideMantissa wideB;
    if (wideA.load(small_, big_.get()) && wideB.load(other.small_, other.big_.get())) {
        if (subtract)
            wideB.negate();
        if (wideA.scalePow10(std::uint64_t(std::int64_t(exponent_) - exponent))
            && wideB.scalePow10(std::uint64_t(std::int64_t(other.exponent_) - exponent)) && wideA.add(wideB)) {
            // Zeros are stripped on the words while they are too long to be held inline;
            // optimize() finishes on what is left.
            std::int32_t stripped = exponent;
            if (exponent < 0)
                stripped += static_cast<std::int32_t>(wideA.stripTrailingZeros(std::uint64_t(-std::int64_t(exponent))));
            wideA.store(small_, big_);
            exponent_ = stripped;
            if (!big_)
                optimize();
            return *this;
        }
    }

    Mantissa a = mantissa();
    Mantissa b = other.mantissa();
    if (subtract)
        b.negate();
    a.mulPow10(std::uint64_t(std::int64_t(exponent_) - exponent));
    b.mulPow10(std::uint64_t(std::int64_t(other.exponent_) - exponent));
    a.add(b);
    setMantissa(std::move(a));
    exponent_ = exponent;
    optimize();
    return *this;
}

BigDecimal& BigDecimal::multiplyGeneral(const BigDecimal& other)
{
    if (isNaN() || other.isNaN()) {
        setSpecial(0);
        return *this;
    }
    if (isSpecial() || other.isSpecial()) {
        // Infinity times zero has no value; otherwise the signs multiply.
        setSpecial(sign() * other.sign());
        return *this;
    }

    const std::int64_t exponent = std::int64_t(exponent_) + other.exponent_;
    Int128 product;
    if (!big_ && !other.big_ && small_ >= -INT64_MAX && small_ <= INT64_MAX && other.small_ >= -INT64_MAX
        && other.small_ <= INT64_MAX) {
        // Two 64-bit factors: one multiplication that cannot leave 127 bits.
        small_ = Int128(std::int64_t(small_)) * std::int64_t(other.small_);
    } else if (!big_ && !other.big_ && !__builtin_mul_overflow(small_, other.small_, &product)
        && product != -kInt128Max - 1) {
        small_ = product;
    } else {
        impl::WideMantissa a;
        impl::WideMantissa b;
        impl::WideMantissa wide;
        if (a.load(small_, big_.get()) && b.load(other.small_, other.big_.get()) && wide.multiply(a, b)) {
            if (exponent < 0 && exponent >= -kMaxExponent) {
                // As in addSigned: stripped on the words, finished by optimize() if inline.
                const std::int64_t stripped = exponent + std::int64_t(wide.stripTrailingZeros(std::uint64_t(-exponent)));
                wide.store(small_, big_);
                exponent_ = static_cast<std::int32_t>(stripped);
                if (!big_)
                    optimize();
                return *this;
            }
            wide.store(small_, big_);
        } else {
            Mantissa m = mantissa();
            m.mul(other.mantissa());
            setMantissa(std::move(m));
        }
    }
    if (setExponent(exponent))
        optimize();
    return *this;
}

BigDecimal& BigDecimal::operator/=(const BigDecimal& divisor)
{
    const std::int32_t finer = std::min(divisor.exponent_, exponent_);
    return div(divisor, -finer, 6);
}

BigDecimal& BigDecimal::div(const BigDecimal& divisor, int scale, int extraDigits)
{
    if (isNaN() || divisor.isNaN()) {
        setSpecial(0);
        return *this;
    }
    if (isSpecial()) {
        if (divisor.isSpecial())
            setSpecial(0);
        else if (divisor.sign() < 0)
            setSpecial(-int(small_));
        return *this;
    }
    if (divisor.isSpecial()) {
        setSmall(0, 0);
        return *this;
    }
    const int divisorSign = divisor.sign();
    if (divisorSign == 0) {
        setSpecial(sign());
        return *this;
    }

    Mantissa m = mantissa();
    const Mantissa d = divisor.mantissa();
    std::int64_t exponent = std::int64_t(exponent_) - divisor.exponent_;
    const std::int64_t s = std::max(scale, 0);
    if (exponent + s > 0) {
        m.mulPow10(std::uint64_t(exponent + s));
        exponent = -s;
    }
    // Only when the exponents have come out equal does a dividend shorter than the divisor
    // get digits of its own; other cases rely on extraDigits alone. Kept as it is, since
    // every displayed quotient in the client was computed this way.
    if (exponent == divisor.exponent_ && m.compareMagnitude(d) < 0) {
        const std::uint64_t dividendDigits = m.digits();
        const std::uint64_t divisorDigits = d.digits();
        if (divisorDigits > dividendDigits) {
            m.mulPow10(divisorDigits - dividendDigits);
            exponent -= std::int64_t(divisorDigits - dividendDigits);
        }
    }
    if (extraDigits > 0) {
        m.mulPow10(std::uint64_t(extraDigits));
        exponent -= extraDigits;
    }
    // The quotient rounds toward negative infinity: -1 / 3 is -0.333334.
    m.floorDiv(d);
    setMantissa(std::move(m));
    if (setExponent(exponent))
        optimize();
    return *this;
}

void BigDecimal::addScale10(int n)
{
    if (!isSpecial())
        setExponent(std::int64_t(exponent_) + n);
}

namespace {

enum class Direction { Floor, Ceil, Round };

// m ÷ 10^k rounded as asked, k > 0; rounding goes by the floored quotient throughout.
void roundMantissa(Mantissa& m, std::uint64_t k, Direction direction)
{
    const int s = m.sign();
    if (s == 0)
        return;
    // A power of ten longer than the value leaves 0 or ±1 without being built.
    if (k > m.digits()) {
        Int128 result = 0;
        if (direction == Direction::Floor && s < 0)
            result = -1;
        else if (direction == Direction::Ceil && s > 0)
            result = 1;
        m = Mantissa(result);
        return;
    }
    Mantissa p(1);
    p.mulPow10(k);
    switch (direction) {
    case Direction::Floor:
        m.floorDiv(p);
        break;
    case Direction::Ceil: {
        Mantissa bump = p;
        bump.add(Mantissa(-1));
        m.add(bump);
        m.floorDiv(p);
        break;
    }
    case Direction::Round: {
        m.abs();
        Mantissa half = p;
        half.floorDiv(Mantissa(2));
        m.add(half);
        m.floorDiv(p);
        if (s < 0)
            m.negate();
        break;
    }
    }
}

} // namespace

void BigDecimal::floorToScale10(int e)
{
    if (isSpecial() || exponent_ >= e)
        return;
    Mantissa m = mantissa();
    roundMantissa(m, std::uint64_t(std::int64_t(e) - exponent_), Direction::Floor);
    setMantissa(std::move(m));
    if (setExponent(e))
        optimize();
}

void BigDecimal::ceilToScale10(int e)
{
    if (isSpecial() || exponent_ >= e)
        return;
    Mantissa m = mantissa();
    roundMantissa(m, std::uint64_t(std::int64_t(e) - exponent_), Direction::Ceil);
    setMantissa(std::move(m));
    if (setExponent(e))
        optimize();
}

void BigDecimal::roundToScale10(int e)
{
    if (isSpecial() || exponent_ >= e)
        return;
    Mantissa m = mantissa();
    roundMantissa(m, std::uint64_t(std::int64_t(e) - exponent_), Direction::Round);
    setMantissa(std::move(m));
    if (setExponent(e))
        optimize();
}

void BigDecimal::setPrecision(int e, RoundingType rounding)
{
    if (isSpecial())
        return;
    if (e >= exponent_) {
        switch (rounding) {
        case Ceil:
            ceilToScale10(e);
            break;
        case Floor:
            floorToScale10(e);
            break;
        case Round:
            roundToScale10(e);
            break;
        default:
            if (sign() > 0)
                floorToScale10(e);
            else
                ceilToScale10(e);
            break;
        }
        return;
    }
    // Widening keeps the trailing zeros (1.5 at e = -3 prints 1.500): no optimize here.
    Mantissa m = mantissa();
    const std::int64_t widen = std::int64_t(exponent_) - e;
    if (!setExponent(e))
        return;
    m.mulPow10(std::uint64_t(widen));
    setMantissa(std::move(m));
}

BigDecimal BigDecimal::integerPart() const
{
    if (isSpecial())
        return BigDecimal(static_cast<long long>(small_ < 0 ? INT64_MIN : INT64_MAX));
    Mantissa m = mantissa();
    if (exponent_ > 0)
        m.mulPow10(std::uint64_t(exponent_));
    else if (exponent_ < 0)
        m.floorDivPow10(std::uint64_t(-std::int64_t(exponent_)));
    BigDecimal result;
    result.setMantissa(std::move(m));
    return result;
}

long long BigDecimal::toDecimalFixedPoint(int decimals) const
{
    if (isSpecial())
        return small_ < 0 ? INT64_MIN : INT64_MAX;
    Mantissa m = mantissa();
    const int s = m.sign();
    if (s == 0)
        return 0;
    const long long saturated = s < 0 ? INT64_MIN : INT64_MAX;
    const std::int64_t exponent = std::int64_t(exponent_) + decimals;
    if (exponent > 0) {
        // Beyond 19 digits the product cannot fit; the check keeps huge powers unbuilt.
        if (std::int64_t(m.digits()) + exponent > 19)
            return saturated;
        m.mulPow10(std::uint64_t(exponent));
    } else if (exponent < 0) {
        m.floorDivPow10(std::uint64_t(-exponent));
    }
    if (m.isBig() || m.small() > INT64_MAX || m.small() < INT64_MIN)
        return saturated;
    return static_cast<long long>(m.small());
}

std::uint32_t BigDecimal::getHash() const
{
    // Hash the canonical form (trailing zeros of the mantissa moved into the exponent, zero
    // with exponent 0), so that every representation of one value hashes alike.
    Mantissa m = mantissa();
    std::int64_t exponent = exponent_;
    const int s = m.sign();
    if (isSpecial()) {
        // Specials keep their marker: NaN has no mantissa blocks, the infinities one.
    } else if (s == 0) {
        exponent = 0;
    } else {
        exponent += std::int64_t(m.stripTrailingZeros(UINT64_MAX));
    }

    std::uint32_t crc = 0;
    unsigned char bytes[8];
    const auto feed = [&](std::uint64_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes[i] = static_cast<unsigned char>(value >> (8 * i));
        crc = crc32(bytes, std::size_t(count), crc);
    };
    if (!m.isBig()) {
        // The same blocks the big integer would hold: the high one only when non-zero.
        const impl::UInt128 magnitude = impl::magnitudeOf(m.small());
        if (magnitude != 0)
            feed(std::uint64_t(magnitude), 8);
        if ((magnitude >> 64) != 0)
            feed(std::uint64_t(magnitude >> 64), 8);
    } else {
        for (unsigned i = 0; i < impl::bigint::blockCount(m.big()); ++i)
            feed(impl::bigint::block(m.big(), i), 8);
    }
    feed(std::uint64_t(exponent), 4);
    return s < 0 ? crc ^ 0x400u : crc;
}

BigDecimal abs(const BigDecimal& x)
{
    BigDecimal result = x;
    if (result.big_) {
        if (impl::bigint::sign(*result.big_) < 0)
            impl::bigint::negate(*result.big_);
    } else if (result.small_ < 0) {
        result.small_ = -result.small_; // turns -inf into +inf as well
    }
    return result;
}

BigDecimal pow(const BigDecimal& x, int n)
{
    if (x.isSpecial())
        return BigDecimal::DECIMAL_NAN;
    // Powers below 1, negative ones included, give 1: no caller passes a negative power and
    // none expects a reciprocal.
    if (n < 1)
        return BigDecimal(1);
    // Squaring yields the very representation that n - 1 successive multiplications would
    // (optimize only depends on the value and the sign of the exponent), in log n steps.
    BigDecimal result = x;
    BigDecimal square = x;
    unsigned remaining = unsigned(n) - 1;
    while (remaining > 0) {
        if (remaining & 1)
            result *= square;
        remaining >>= 1;
        if (remaining > 0)
            square *= square;
    }
    return result;
}

BigDecimal div(const BigDecimal& a, const BigDecimal& b, int extraDigits)
{
    BigDecimal result = a;
    result.div(b, -std::min(b.getExponent(), a.getExponent()), extraDigits);
    return result;
}

const BigDecimal& min(const BigDecimal& a, const BigDecimal& b)
{
    // Ties and NaN give the second argument, as callers have always seen.
    return a.compareTo(b) == 0 ? a : b;
}

const BigDecimal& max(const BigDecimal& a, const BigDecimal& b)
{
    // Ties and NaN give the first argument (the mirror image of min).
    return a.compareTo(b) == 0 ? b : a;
}

BigDecimal clamp(const BigDecimal& x, const BigDecimal& low, const BigDecimal& high)
{
    BigDecimal result = x;
    if (low.classify() == 0 && x.compareTo(low) == 0)
        result = low;
    // Both tests look at x itself, not at the outcome of the first one.
    if (high.classify() == 0 && x.compareTo(high) == 2)
        result = high;
    return result;
}

} // namespace tallyx
