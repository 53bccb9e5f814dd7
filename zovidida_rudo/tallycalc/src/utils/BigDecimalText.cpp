// Conversions of BigDecimal from and to text and doubles.
#include "tallycalc/src/utils/BigDecimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "tallycalc/src/utils/Mantissa.h"

namespace tallyx {

namespace impl {
const double e[221] = {
    1e-110, 1e-109, 1e-108, 1e-107, 1e-106, 1e-105, 1e-104, 1e-103, 1e-102, 1e-101,
    1e-100, 1e-99, 1e-98, 1e-97, 1e-96, 1e-95, 1e-94, 1e-93, 1e-92, 1e-91,
    1e-90, 1e-89, 1e-88, 1e-87, 1e-86, 1e-85, 1e-84, 1e-83, 1e-82, 1e-81,
    1e-80, 1e-79, 1e-78, 1e-77, 1e-76, 1e-75, 1e-74, 1e-73, 1e-72, 1e-71,
    1e-70, 1e-69, 1e-68, 1e-67, 1e-66, 1e-65, 1e-64, 1e-63, 1e-62, 1e-61,
    1e-60, 1e-59, 1e-58, 1e-57, 1e-56, 1e-55, 1e-54, 1e-53, 1e-52, 1e-51,
    1e-50, 1e-49, 1e-48, 1e-47, 1e-46, 1e-45, 1e-44, 1e-43, 1e-42, 1e-41,
    1e-40, 1e-39, 1e-38, 1e-37, 1e-36, 1e-35, 1e-34, 1e-33, 1e-32, 1e-31,
    1e-30, 1e-29, 1e-28, 1e-27, 1e-26, 1e-25, 1e-24, 1e-23, 1e-22, 1e-21,
    1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11,
    1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1,
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19,
    1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29,
    1e30, 1e31, 1e32, 1e33, 1e34, 1e35, 1e36, 1e37, 1e38, 1e39,
    1e40, 1e41, 1e42, 1e43, 1e44, 1e45, 1e46, 1e47, 1e48, 1e49,
    1e50, 1e51, 1e52, 1e53, 1e54, 1e55, 1e56, 1e57, 1e58, 1e59,
    1e60, 1e61, 1e62, 1e63, 1e64, 1e65, 1e66, 1e67, 1e68, 1e69,
    1e70, 1e71, 1e72, 1e73, 1e74, 1e75, 1e76, 1e77, 1e78, 1e79,
    1e80, 1e81, 1e82, 1e83, 1e84, 1e85, 1e86, 1e87, 1e88, 1e89,
    1e90, 1e91, 1e92, 1e93, 1e94, 1e95, 1e96, 1e97, 1e98, 1e99,
    1e100, 1e101, 1e102, 1e103, 1e104, 1e105, 1e106, 1e107, 1e108, 1e109,
    1e110,
};
} // namespace impl

namespace {

// magnitude = magnitude × 10^digits + word, the short factor first (see multiplyOrdered).
void fold(BigInteger& magnitude, std::uint64_t word, int digits)
{
    impl::bigint::multiplyAdd(magnitude, static_cast<unsigned long>(impl::kPow10[std::size_t(digits)]), word);
}

// The exact integer held by an integer-valued finite double.
impl::Mantissa integralDouble(double value)
{
    if (std::fabs(value) < 0x1p63)
        return impl::Mantissa(static_cast<std::int64_t>(value));
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    const auto bits = static_cast<unsigned long>(std::ldexp(fraction, 53));
    return impl::Mantissa(impl::BigPtr(impl::bigint::createShifted(bits, exponent - 53, value < 0 ? -1 : 1)));
}

// The digits of a non-negative double, taken as the client always has: one decimal digit
// per step in double arithmetic, dropping any fraction. Below 2^53 every step is exact and
// the result is the integer part. From 2^53 up the steps round, and the low digits differ
// from the double's exact value: 99999.99999 × 10^16 rounded is exactly
// 999999999899999928320 but comes out as 999999999899999800000. Amounts already stored
// and compared by the client were made this way, so the steps are kept as they are.
impl::Mantissa doubleDigits(double g)
{
    if (g < 0x1p53)
        return impl::Mantissa(static_cast<std::int64_t>(g));
    // Digits of the last steps can lie far outside 0..9; they are added at their exact value.
    impl::Mantissa total(0);
    impl::Mantissa power(1);
    while (g > 0) {
        const double quotient = std::floor(g / 10);
        impl::Mantissa term = integralDouble(std::floor(g - quotient * 10));
        term.mul(power);
        total.add(term);
        power.mulPow10(1);
        g = quotient;
    }
    return total;
}

// What a price usually looks like: an optional sign, then at most 19 digits with at most one
// "." among them. 19 digits always fit 64 bits (10^19 - 1 < 2^64), and the exponent is minus
// the number of decimals, so neither can overflow.
struct PlainNumber {
    std::uint64_t digits = 0;
    int decimals = 0;
    bool negative = false;
};

bool isDigit(char c)
{
    return static_cast<unsigned char>(c - '0') <= 9;
}

// Reads text of that shape into `number`; false when the text needs the general reader
// (longer digit runs, "'" separators, an exponent). `atEnd` says where the text stops; a
// NUL-terminated text needs no test, since NUL stops the reading like any other character
// that fits nowhere, just as it ends the text for the general reader.
template <class AtEnd>
bool readPlain(const char* p, AtEnd atEnd, PlainNumber& number)
{
    if (!atEnd(p) && (*p == '-' || *p == '+')) {
        number.negative = *p == '-';
        ++p;
    }
    std::uint64_t digits = 0;
    const char* const integerStart = p;
    for (; !atEnd(p) && isDigit(*p); ++p)
        digits = digits * 10 + static_cast<unsigned>(*p - '0'); // wraps harmlessly on long runs
    const std::ptrdiff_t integerDigits = p - integerStart;
    std::ptrdiff_t decimals = 0;
    if (!atEnd(p) && *p == '.') {
        const char* const fractionStart = ++p;
        for (; !atEnd(p) && isDigit(*p); ++p)
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
        decimals = p - fractionStart;
    }
    if (integerDigits + decimals > 19)
        return false;
    // Whatever else comes next stops the general reader too (a second "." included), so the
    // text ends here for both.
    if (!atEnd(p) && (*p == '\'' || *p == 'e' || *p == 'E'))
        return false;
    number.digits = digits;
    number.decimals = static_cast<int>(decimals);
    return true;
}

} // namespace

BigDecimal::BigDecimal(const char* text)
{
    PlainNumber number;
    if (text && readPlain(text, [](const char*) { return false; }, number))
        setPlain(number.digits, number.negative, number.decimals);
    else
        readText(text ? std::string_view(text) : std::string_view());
}

BigDecimal::BigDecimal(std::string_view text)
{
    PlainNumber number;
    const char* const end = text.data() + text.size();
    if (readPlain(text.data(), [end](const char* p) { return p == end; }, number))
        setPlain(number.digits, number.negative, number.decimals);
    else
        readText(text);
}

void BigDecimal::setPlain(std::uint64_t digits, bool negative, int decimals)
{
    const auto magnitude = impl::Int128(digits);
    setShortResult(negative ? -magnitude : magnitude, -decimals);
}

void BigDecimal::readText(std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }

    // Digits gather in 64 bits, then in 128; only a mantissa that outgrows those moves to
    // the big integer, which then takes eighteen digits per fold.
    std::uint64_t head = 0;
    impl::UInt128 wideHead = 0;
    bool wide = false;
    bool big = false;
    impl::BigPtr magnitude;
    std::uint64_t word = 0;
    int wordDigits = 0;
    std::int64_t exponent = 0;
    bool fraction = false;
    // Places of the digits read: integer digits after the leading zeros, fraction digits.
    // Beyond what any exponent can bring back into bounds the reading stops at once.
    std::int64_t integerDigits = 0;
    // Every digit from the first non-zero one on: with the final exponent it gives the highest
    // place, whichever side of the point the digits stood.
    std::int64_t significantDigits = 0;
    bool nonZero = false;
    constexpr std::int64_t kGiveUp = std::int64_t(kMaxTextPlaces) + kMaxTextExponent;
    for (; p != end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            const auto digit = static_cast<unsigned>(c - '0');
            if (fraction)
                --exponent;
            nonZero = nonZero || digit != 0;
            if (!fraction && nonZero)
                ++integerDigits;
            if (nonZero)
                ++significantDigits;
            if (integerDigits > kGiveUp || -exponent > kGiveUp) {
                setSpecial(0);
                return;
            }
            if (!wide) {
                if (head <= (UINT64_MAX - 9) / 10) {
                    head = head * 10 + digit;
                    continue;
                }
                wide = true;
                wideHead = head;
            }
            if (!big) {
                if (wideHead <= impl::UInt128(impl::kInt128Max - 9) / 10) {
                    wideHead = wideHead * 10 + digit;
                    continue;
                }
                big = true;
                magnitude = impl::makeBig(impl::Int128(wideHead));
            }
            word = word * 10 + digit;
            if (++wordDigits == 18) {
                fold(*magnitude, word, wordDigits);
                word = 0;
                wordDigits = 0;
            }
        } else if (c == '.' && !fraction) {
            fraction = true;
        } else if (c != '\'') {
            break;
        }
    }
    if (big && wordDigits > 0)
        fold(*magnitude, word, wordDigits);

    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        std::int64_t written = 0;
        for (; p != end && *p >= '0' && *p <= '9'; ++p) {
            written = written * 10 + (*p - '0');
            if (written > kMaxTextExponent) {
                setSpecial(0);
                return;
            }
        }
        exponent += negativeExponent ? -written : written;
    }
    // The lowest and highest places must lie within the bound (zero has no places).
    if (nonZero && (exponent < -kMaxTextPlaces || exponent + significantDigits - 1 > kMaxTextPlaces)) {
        setSpecial(0);
        return;
    }

    if (!setExponent(exponent))
        return;
    if (!big) {
        const auto value = impl::Int128(wide ? wideHead : head);
        small_ = negative ? -value : value;
    } else {
        if (negative)
            impl::bigint::negate(*magnitude);
        setMantissa(impl::Mantissa(std::move(magnitude)));
    }
    optimize();
}

BigDecimal::BigDecimal(double value, int scale, RoundingType rounding)
{
    if (std::fabs(value) < 0x1p-51)
        return;
    if (std::isnan(value)) {
        setSpecial(0);
        return;
    }
    if (std::isinf(value)) {
        setSpecial(value > 0 ? 1 : -1);
        return;
    }
    // The table of powers stops at 10^±110; the exponent follows the scale actually applied
    // so that a larger requested scale cannot shift the value by the missing powers.
    const int appliedScale = std::clamp(scale, -110, 110);
    const auto magnitudeDigits = static_cast<std::int32_t>(std::log10(std::fabs(value)));
    double product = value;
    std::int32_t exponent = 0;
    if (magnitudeDigits + appliedScale <= 307) {
        product = value * impl::e[appliedScale + 110];
        exponent = -appliedScale;
        switch (rounding) {
        case Ceil:
            product = std::ceil(product);
            break;
        case Floor:
            product = std::floor(product);
            break;
        case Round:
            product = std::trunc(product + std::copysign(0.49999999999999994, product));
            break;
        default:
            break; // the digit loop drops the fraction: toward zero
        }
    }
    impl::Mantissa digits = doubleDigits(std::fabs(product));
    if (value < 0)
        digits.negate();
    setMantissa(std::move(digits));
    exponent_ = exponent;
    optimize();
}

std::string BigDecimal::toString() const
{
    if (isSpecial())
        return small_ == 0 ? "nan" : small_ > 0 ? "inf" : "-inf";

    char buffer[24];
    std::string longDigits;
    std::string_view digits;
    const impl::UInt128 magnitude = impl::magnitudeOf(small_);
    if (!big_ && magnitude <= UINT64_MAX) {
        digits = std::string_view(buffer, std::to_chars(buffer, buffer + sizeof buffer, std::uint64_t(magnitude)).ptr - buffer);
    } else {
        if (big_)
            impl::Mantissa(*big_).appendDigits(longDigits);
        else
            impl::appendDigits(longDigits, magnitude);
        digits = longDigits;
    }

    std::string out;
    const bool negative = sign() < 0;
    if (exponent_ >= 0) {
        out.reserve(negative + digits.size() + std::size_t(exponent_));
        if (negative)
            out += '-';
        out += digits;
        out.append(std::size_t(exponent_), '0');
        return out;
    }
    const auto fractionDigits = std::size_t(-std::int64_t(exponent_));
    out.reserve(negative + std::max(digits.size(), fractionDigits + 1) + 1);
    if (negative)
        out += '-';
    if (digits.size() <= fractionDigits) {
        out += "0.";
        out.append(fractionDigits - digits.size(), '0');
        out += digits;
    } else {
        const std::size_t integerDigits = digits.size() - fractionDigits;
        out += digits.substr(0, integerDigits);
        out += '.';
        out += digits.substr(integerDigits);
    }
    return out;
}

double BigDecimal::toDouble() const
{
    if (isSpecial()) {
        if (small_ == 0)
            return std::nan("");
        return small_ > 0 ? HUGE_VAL : -HUGE_VAL;
    }
    // 10^exponent by repeated multiplication, rounding at each step as the client always
    // has (10^-2 is 0.010000000000000002). Once the factor reaches 0 or infinity it stays
    // there, so the loop may stop early without changing the result.
    double factor = 1.0;
    for (std::int32_t i = 0; i < exponent_ && factor != HUGE_VAL; ++i)
        factor *= 10;
    for (std::int32_t i = 0; i > exponent_ && factor != 0.0; --i)
        factor *= 0.1;

    const int s = sign();
    if (s == 0)
        return 0.0;
    double sum = 0.0;
    if (!big_) {
        // The blocks of the magnitude, as the big integer would hold them.
        const impl::UInt128 magnitude = impl::magnitudeOf(small_);
        sum = double(std::uint64_t(magnitude)) * factor;
        if ((magnitude >> 64) != 0)
            sum += double(std::uint64_t(magnitude >> 64)) * std::ldexp(factor, 64);
    } else {
        for (unsigned i = 0; i < impl::bigint::blockCount(*big_); ++i)
            sum += double(impl::bigint::block(*big_, i)) * std::ldexp(factor, int(64 * i));
    }
    return s < 0 ? -sum : sum;
}

} // namespace tallyx
