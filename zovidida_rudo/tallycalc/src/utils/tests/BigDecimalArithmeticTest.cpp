#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "tallycalc/src/utils/BigDecimal.h"
#include "tallycalc/src/utils/Crc32.h"
#include "tallycalc/src/utils/tests/TestSupport.h"

namespace tallyx {
namespace {

using testing::mantissaText;

const BigDecimal& kNan = BigDecimal::DECIMAL_NAN;
const BigDecimal& kInf = BigDecimal::POSITIVE_INFINITY;
const BigDecimal& kNegInf = BigDecimal::NEGATIVE_INFINITY;

BigDecimal widened(const char* text, int exponent)
{
    BigDecimal value(text);
    value.setPrecision(exponent, BigDecimal::Round);
    return value;
}

struct BinaryCase {
    BigDecimal a;
    BigDecimal b;
    const char* result;
};

TEST(BigDecimalArithmetic, AddAndSubtract)
{
    const BinaryCase sums[] = {
        { BigDecimal("1.5"), BigDecimal("2.25"), "3.75" },
        { BigDecimal("0.1"), BigDecimal("0.2"), "0.3" },
        { BigDecimal("1.25"), BigDecimal("-1.25"), "0" },
        { BigDecimal("12e2"), BigDecimal("0.5"), "1200.5" },
        { BigDecimal("0e5"), BigDecimal("0e3"), "0000" },
        { BigDecimal("9223372036854775807"), BigDecimal("1"), "9223372036854775808" },
        { BigDecimal("-9223372036854775807"), BigDecimal("-1"), "-9223372036854775808" },
        { BigDecimal("1e30"), BigDecimal("1e-30"), "1000000000000000000000000000000.000000000000000000000000000001" },
        { BigDecimal("100000000000000000000.5"), BigDecimal("-100000000000000000000"), "0.5" },
        { BigDecimal("0.999999999999999999"), BigDecimal("0.000000000000000001"), "1" },
        { kInf, BigDecimal("5"), "inf" },
        { BigDecimal("5"), kNegInf, "-inf" },
        { kInf, kInf, "inf" },
        { kInf, kNegInf, "nan" },
        { kNegInf, kInf, "nan" },
        { kNegInf, kNegInf, "-inf" },
        { kNan, BigDecimal("1"), "nan" },
        { BigDecimal("1"), kNan, "nan" },
    };
    for (const BinaryCase& c : sums) {
        SCOPED_TRACE(c.a.toString() + " + " + c.b.toString());
        EXPECT_EQ((c.a + c.b).toString(), c.result);
    }

    const BinaryCase differences[] = {
        { BigDecimal("3.75"), BigDecimal("1.5"), "2.25" },
        { BigDecimal("1"), BigDecimal("1.001"), "-0.001" },
        { BigDecimal("-9223372036854775807"), BigDecimal("9223372036854775807"), "-18446744073709551614" },
        { BigDecimal("18446744073709551616"), BigDecimal("18446744073709551615"), "1" },
        { kInf, BigDecimal("5"), "inf" },
        { BigDecimal("5"), kInf, "-inf" },
        { BigDecimal("5"), kNegInf, "inf" },
        { kInf, kInf, "nan" },
        { kInf, kNegInf, "inf" },
        { kNegInf, kInf, "-inf" },
        { kNegInf, kNegInf, "nan" },
        { kNan, kNan, "nan" },
    };
    for (const BinaryCase& c : differences) {
        SCOPED_TRACE(c.a.toString() + " - " + c.b.toString());
        EXPECT_EQ((c.a - c.b).toString(), c.result);
    }
}

TEST(BigDecimalArithmetic, ResultsAreNormalised)
{
    const BigDecimal sum = BigDecimal("0.25") + BigDecimal("0.75");
    EXPECT_EQ(mantissaText(sum), "1");
    EXPECT_EQ(sum.getExponent(), 0);
    // Non-negative exponents are left alone.
    const BigDecimal product = BigDecimal("12e2") * BigDecimal(1);
    EXPECT_EQ(mantissaText(product), "12");
    EXPECT_EQ(product.getExponent(), 2);
    const BigDecimal big = BigDecimal("123456789012345678901.5") * BigDecimal("2");
    EXPECT_EQ(mantissaText(big), "246913578024691357803");
    EXPECT_EQ(big.getExponent(), 0);
}

TEST(BigDecimalArithmetic, Multiply)
{
    const BinaryCase cases[] = {
        { BigDecimal("1.5"), BigDecimal("2"), "3" },
        { BigDecimal("-1.5"), BigDecimal("-1.5"), "2.25" },
        { BigDecimal("0"), BigDecimal("1e5"), "000000" },
        { BigDecimal("9999999999"), BigDecimal("9999999999"), "99999999980000000001" },
        { BigDecimal("-4294967296"), BigDecimal("2147483648"), "-9223372036854775808" },
        { BigDecimal("1.0000000001"), BigDecimal("123456789012345678901234567890"),
            "123456789024691357802469135780.123456789" },
        { kInf, BigDecimal("0"), "nan" },
        { BigDecimal("0"), kNegInf, "nan" },
        { kNegInf, BigDecimal("-2"), "inf" },
        { BigDecimal("3"), kNegInf, "-inf" },
        { BigDecimal("-3"), kNegInf, "inf" },
        { kInf, kInf, "inf" },
        { kInf, kNegInf, "-inf" },
        { kNan, BigDecimal("1"), "nan" },
        { kNan, kInf, "nan" },
    };
    for (const BinaryCase& c : cases) {
        SCOPED_TRACE(c.a.toString() + " * " + c.b.toString());
        EXPECT_EQ((c.a * c.b).toString(), c.result);
    }
}

TEST(BigDecimalArithmetic, Divide)
{
    const BinaryCase cases[] = {
        { BigDecimal("1"), BigDecimal("3"), "0.333333" },
        { BigDecimal("2"), BigDecimal("3"), "0.666666" },
        // The quotient is floored.
        { BigDecimal("-1"), BigDecimal("3"), "-0.333334" },
        { BigDecimal("1"), BigDecimal("-3"), "-0.333334" },
        { BigDecimal("1"), BigDecimal("300"), "0.00333333" },
        { BigDecimal("1.5"), BigDecimal("300"), "0.005" },
        { BigDecimal("10"), BigDecimal("4"), "2.5" },
        { BigDecimal("7"), BigDecimal("7"), "1" },
        { BigDecimal("12e2"), BigDecimal("7"), "171.428571" },
        { BigDecimal("1"), BigDecimal("0.003"), "333.333333333" },
        { BigDecimal("100000000000000000000"), BigDecimal("3"), "33333333333333333333.333333" },
        { BigDecimal("1"), BigDecimal("0"), "inf" },
        { BigDecimal("-1"), BigDecimal("0"), "-inf" },
        { BigDecimal("0"), BigDecimal("0"), "nan" },
        { BigDecimal("5"), kInf, "0" },
        { BigDecimal("-5"), kNegInf, "0" },
        { kInf, BigDecimal("-2"), "-inf" },
        { kNegInf, BigDecimal("-2"), "inf" },
        { kInf, BigDecimal("0"), "inf" },
        { kInf, kInf, "nan" },
        { kNan, BigDecimal("1"), "nan" },
        { BigDecimal("1"), kNan, "nan" },
    };
    for (const BinaryCase& c : cases) {
        SCOPED_TRACE(c.a.toString() + " / " + c.b.toString());
        EXPECT_EQ((c.a / c.b).toString(), c.result);
    }
    EXPECT_EQ(div(BigDecimal(1), BigDecimal(3), 2).toString(), "0.33");
    EXPECT_EQ(div(BigDecimal(-2), BigDecimal(3), 0).toString(), "-1");
    // One extra digit: one more place than the finer operand, the quotient still floored.
    EXPECT_EQ(div(BigDecimal(1), BigDecimal(3), 1).toString(), "0.3");
    EXPECT_EQ(div(BigDecimal(-1), BigDecimal(3), 1).toString(), "-0.4");
    EXPECT_EQ(div(BigDecimal("1.5"), BigDecimal(7), 1).toString(), "0.21");
    BigDecimal oneExtra(2);
    oneExtra.div(BigDecimal(3), 0, 1);
    EXPECT_EQ(oneExtra.toString(), "0.6");
    // A dividend shorter than the divisor is padded to the divisor's length, no further.
    BigDecimal inPlace(5);
    inPlace.div(BigDecimal(30), 0, 0);
    EXPECT_EQ(inPlace.toString(), "0.1");
}

TEST(BigDecimalArithmetic, ExponentOverflowGivesNaN)
{
    BigDecimal big(1);
    big.addScale10(2147483646 - 10);
    EXPECT_EQ(big.classify(), 0);
    EXPECT_EQ((big * BigDecimal("1e20")).classify(), 2);
    BigDecimal small(1);
    small.addScale10(-2147483646);
    EXPECT_EQ((small * BigDecimal("1e-5")).classify(), 2);
    EXPECT_EQ(BigDecimal::FromDecimalFixedPoint(1, -2147483647 - 1).classify(), 2);
    BigDecimal shifted(1);
    shifted.addScale10(2147483647);
    EXPECT_EQ(shifted.classify(), 2);
}

struct CompareCase {
    BigDecimal a;
    BigDecimal b;
    int order;
};

TEST(BigDecimalCompare, AcrossRepresentationsAndSpecials)
{
    const CompareCase cases[] = {
        { BigDecimal("1.0"), BigDecimal("1.00"), 1 },
        { BigDecimal("12e2"), BigDecimal(1200), 1 },
        { widened("1.5", -3), BigDecimal("1.5"), 1 },
        { BigDecimal("0"), BigDecimal("-0.000"), 1 },
        { BigDecimal("0e5"), BigDecimal("0"), 1 },
        { BigDecimal("1.5"), BigDecimal("1.49"), 2 },
        { BigDecimal("-1.5"), BigDecimal("-1.49"), 0 },
        { BigDecimal("-1"), BigDecimal("1"), 0 },
        { BigDecimal("0"), BigDecimal("-0.0001"), 2 },
        { BigDecimal("92233720368547758.07"), BigDecimal("9223372036854775807e-2"), 1 },
        { BigDecimal("1e25"), BigDecimal("9999999999999999999999999"), 2 },
        { BigDecimal("-1e25"), BigDecimal("-9999999999999999999999999"), 0 },
        { BigDecimal("123456789012345678901234567890"), BigDecimal("12345678901234567890123456789e1"), 1 },
        { BigDecimal("123456789012345678901234567891"), BigDecimal("12345678901234567890123456789e1"), 2 },
        { BigDecimal("1e900"), BigDecimal("1e-900"), 2 },
        { BigDecimal("-1e900"), BigDecimal("1e-900"), 0 },
        { kNan, BigDecimal("1"), 3 },
        { BigDecimal("1"), kNan, 3 },
        { kNan, kNan, 3 },
        { kInf, kInf, 1 },
        { kNegInf, kNegInf, 1 },
        { kInf, kNegInf, 2 },
        { kNegInf, kInf, 0 },
        { kInf, BigDecimal("1e900"), 2 },
        { kNegInf, BigDecimal("-1e900"), 0 },
        { BigDecimal("5"), kInf, 0 },
        { BigDecimal("5"), kNegInf, 2 },
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(c.a.toString() + " vs " + c.b.toString());
        EXPECT_EQ(c.a.compareTo(c.b), c.order);
        EXPECT_EQ(c.a == c.b, c.order == 1);
        EXPECT_EQ(c.a < c.b, c.order == 0);
        EXPECT_EQ(c.a > c.b, c.order == 2);
    }
    EXPECT_EQ(BigDecimal::GetOrdering(BigInteger::less), 0);
    EXPECT_EQ(BigDecimal::GetOrdering(BigInteger::equal), 1);
    EXPECT_EQ(BigDecimal::GetOrdering(BigInteger::greater), 2);
    EXPECT_EQ(BigDecimal::GetOrdering(5), 3);
}

TEST(BigDecimalHash, EqualValuesHashEquallyAcrossRepresentations)
{
    const std::pair<BigDecimal, BigDecimal> pairs[] = {
        { BigDecimal("12e2"), BigDecimal(1200) },
        { BigDecimal("1.0"), BigDecimal("1.00") },
        { widened("1.5", -3), BigDecimal("1.5") },
        { widened("-2.5", -19), BigDecimal("-2.5") },
        { BigDecimal("0e7"), BigDecimal("-0.000") },
        { BigDecimal("1e40"), BigDecimal("10000000000000000000000000000000000000000") },
        { BigDecimal("-123456789012345678901234567890e3"), BigDecimal("-123456789012345678901234567890000") },
        { BigDecimal("9223372036854775807e1"), BigDecimal("92233720368547758070") },
    };
    for (const auto& [a, b] : pairs) {
        SCOPED_TRACE(a.toString() + " and " + b.toString());
        ASSERT_EQ(a.compareTo(b), 1);
        EXPECT_EQ(a.getHash(), b.getHash());
        EXPECT_EQ(std::hash<BigDecimal>()(a), std::hash<BigDecimal>()(b));
    }
    EXPECT_NE(BigDecimal("1.5").getHash(), BigDecimal("-1.5").getHash());
    EXPECT_NE(BigDecimal("1.5").getHash(), BigDecimal("15").getHash());
    EXPECT_NE(BigDecimal(1).getHash(), BigDecimal("4294967297").getHash());

    std::unordered_map<BigDecimal, int> byPrice;
    byPrice[BigDecimal("12e2")] = 1;
    byPrice[widened("0.25", -8)] = 2;
    EXPECT_EQ(byPrice.count(BigDecimal(1200)), 1u);
    EXPECT_EQ(byPrice.at(BigDecimal("0.25")), 2);
    byPrice[BigDecimal("1200.000")] = 3;
    EXPECT_EQ(byPrice.size(), 2u);
}

TEST(BigDecimalRounding, ToAnExponent)
{
    BigDecimal v("2.675");
    v.roundToScale10(-2);
    EXPECT_EQ(v.toString(), "2.68");
    v = BigDecimal("-2.675");
    v.roundToScale10(-2);
    EXPECT_EQ(v.toString(), "-2.68");
    v = BigDecimal("-2.674");
    v.roundToScale10(-2);
    EXPECT_EQ(v.toString(), "-2.67");
    v = BigDecimal("-1.25");
    v.floorToScale10(-1);
    EXPECT_EQ(v.toString(), "-1.3");
    v = BigDecimal("-1.25");
    v.ceilToScale10(-1);
    EXPECT_EQ(v.toString(), "-1.2");
    v = BigDecimal("1.21");
    v.ceilToScale10(-1);
    EXPECT_EQ(v.toString(), "1.3");
    v = BigDecimal("1.999");
    v.roundToScale10(-2);
    EXPECT_EQ(v.toString(), "2");
    EXPECT_EQ(mantissaText(v), "2");
    v = BigDecimal("123456789012345678901234.56789");
    v.roundToScale10(-2);
    EXPECT_EQ(v.toString(), "123456789012345678901234.57");
    v = BigDecimal("-123456789012345678901234.56789");
    v.floorToScale10(0);
    EXPECT_EQ(v.toString(), "-123456789012345678901235");

    // Targets past every digit give 0 or ±1 at the target exponent.
    v = BigDecimal("123.45");
    v.floorToScale10(10);
    EXPECT_EQ(v.toString(), "00000000000");
    v = BigDecimal("-123.45");
    v.floorToScale10(10);
    EXPECT_EQ(v.toString(), "-10000000000");
    v = BigDecimal("123.45");
    v.ceilToScale10(10);
    EXPECT_EQ(v.toString(), "10000000000");
    v = BigDecimal("-999.99");
    v.roundToScale10(3);
    EXPECT_EQ(v.toString(), "-1000");
    v = BigDecimal("499.99");
    v.roundToScale10(3);
    EXPECT_EQ(v.toString(), "0000");

    // Already at or above the target: nothing changes, the representation included.
    v = BigDecimal("12e2");
    v.floorToScale10(1);
    EXPECT_EQ(mantissaText(v), "12");
    EXPECT_EQ(v.getExponent(), 2);
    v = widened("1.5", -3);
    v.roundToScale10(-3);
    EXPECT_EQ(v.toString(), "1.500");
    BigDecimal nan = kNan;
    nan.roundToScale10(-2);
    EXPECT_EQ(nan.classify(), 2);
}

TEST(BigDecimalRounding, SetPrecision)
{
    struct Case {
        const char* text;
        int exponent;
        BigDecimal::RoundingType rounding;
        const char* printed;
    };
    const Case cases[] = {
        { "1.5", -3, BigDecimal::Round, "1.500" },
        { "1.999", -2, BigDecimal::Round, "2" },
        { "1.25", -1, BigDecimal::Truncate, "1.2" },
        { "-1.25", -1, BigDecimal::Truncate, "-1.2" },
        { "-1.25", -1, BigDecimal::Floor, "-1.3" },
        { "1.21", -1, BigDecimal::Ceil, "1.3" },
        { "-1.25", -1, static_cast<BigDecimal::RoundingType>(9), "-1.2" },
        { "0.1", -19, BigDecimal::Round, "0.1000000000000000000" },
        { "12.5", -19, BigDecimal::Round, "12.5000000000000000000" },
        { "12e2", 0, BigDecimal::Round, "1200" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.exponent));
        BigDecimal v(c.text);
        v.setPrecision(c.exponent, c.rounding);
        EXPECT_EQ(v.toString(), c.printed);
    }
    BigDecimal widenedValue = widened("1.5", -3);
    EXPECT_EQ(mantissaText(widenedValue), "1500");
    EXPECT_EQ(widenedValue.getExponent(), -3);
    BigDecimal inf = kInf;
    inf.setPrecision(-2, BigDecimal::Round);
    EXPECT_EQ(inf.toString(), "inf");
}

TEST(BigDecimalConversion, IntegersAndFixedPoint)
{
    EXPECT_EQ(bigIntegerToString(BigDecimal("-1.5").toBigInt()), "-2");
    EXPECT_EQ(bigIntegerToString(BigDecimal("1.5").toBigInt()), "1");
    EXPECT_EQ(bigIntegerToString(BigDecimal("-1e-30").toBigInt()), "-1");
    EXPECT_EQ(bigIntegerToString(BigDecimal("12e2").toBigInt()), "1200");
    EXPECT_EQ(bigIntegerToString(BigDecimal("1e25").toBigInt()), "10000000000000000000000000");
    EXPECT_EQ(bigIntegerToString(kNan.toBigInt()), "9223372036854775807");
    EXPECT_EQ(bigIntegerToString(kInf.toBigInt()), "9223372036854775807");
    EXPECT_EQ(bigIntegerToString(kNegInf.toBigInt()), "-9223372036854775808");

    struct Case {
        BigDecimal value;
        int decimals;
        long long expected;
    };
    const Case cases[] = {
        { BigDecimal("1.2345"), 2, 123 },
        { BigDecimal("-1.2345"), 2, -124 },
        { BigDecimal("12.5"), 1, 125 },
        { BigDecimal("12e2"), -2, 12 },
        { BigDecimal("0.001"), 2, 0 },
        { BigDecimal("-0.001"), 2, -1 },
        { BigDecimal("-0.001"), 200, INT64_MIN },
        { BigDecimal("92233720368547758.07"), 2, INT64_MAX },
        { BigDecimal("92233720368547758.08"), 2, INT64_MAX },
        { BigDecimal("-92233720368547758.07"), 2, -INT64_MAX },
        { BigDecimal("-92233720368547758.08"), 2, INT64_MIN },
        { BigDecimal("-92233720368547758.09"), 2, INT64_MIN },
        { BigDecimal("1e30"), 0, INT64_MAX },
        { BigDecimal("-1e30"), 0, INT64_MIN },
        { BigDecimal("123456789012345678901234567890"), -20, 1234567890 },
        { kNan, 2, INT64_MAX },
        { kInf, 2, INT64_MAX },
        { kNegInf, 2, INT64_MIN },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString() + " with " + std::to_string(c.decimals));
        EXPECT_EQ(c.value.toDecimalFixedPoint(c.decimals), c.expected);
    }

    EXPECT_EQ(BigDecimal::FromDecimalFixedPoint(12345, 2).toString(), "123.45");
    const BigDecimal twelve = BigDecimal::FromDecimalFixedPoint(1200, 2);
    EXPECT_EQ(mantissaText(twelve), "12");
    EXPECT_EQ(twelve.getExponent(), 0);
    EXPECT_EQ(BigDecimal::FromDecimalFixedPoint(5, -2).toString(), "500");
    EXPECT_EQ(BigDecimal::FromDecimalFixedPoint(INT64_MIN, 0).toString(), "-9223372036854775808");

    BigInteger scaled(7);
    BigDecimal::toScale(scaled, -3);
    EXPECT_EQ(bigIntegerToString(scaled), "7000");
    BigDecimal shifted("1.5");
    shifted.addScale10(2);
    EXPECT_EQ(mantissaText(shifted), "15");
    EXPECT_EQ(shifted.getExponent(), 1);
    EXPECT_EQ(BigDecimal(static_cast<long long>(INT64_MIN)).toString(), "-9223372036854775808");
    EXPECT_EQ(BigDecimal(-42L).toString(), "-42");
}

TEST(BigDecimalHelpers, AbsAndPow)
{
    EXPECT_EQ(abs(BigDecimal("-1.5")).toString(), "1.5");
    EXPECT_EQ(abs(widened("-1.5", -3)).toString(), "1.500");
    EXPECT_EQ(abs(BigDecimal("-123456789012345678901234567890")).toString(), "123456789012345678901234567890");
    EXPECT_EQ(abs(kNegInf).toString(), "inf");
    EXPECT_EQ(abs(kNan).toString(), "nan");

    EXPECT_EQ(pow(BigDecimal("1.5"), 0).toString(), "1");
    // A negative power takes the power-0 branch.
    EXPECT_EQ(pow(BigDecimal("1.5"), -3).toString(), "1");
    EXPECT_EQ(pow(BigDecimal("1.5"), 3).toString(), "3.375");
    EXPECT_EQ(pow(BigDecimal("-2"), 5).toString(), "-32");
    EXPECT_EQ(pow(BigDecimal("10"), 25).toString(), "10000000000000000000000000");
    EXPECT_EQ(pow(kInf, 2).toString(), "nan");
    EXPECT_EQ(pow(kNan, 0).toString(), "nan");
    EXPECT_EQ(pow(BigDecimal(1), 2000000000).toString(), "1");

    // Squaring must store what successive multiplication stores.
    for (const BigDecimal& x : { widened("1.5", -3), BigDecimal("12e2"), BigDecimal("-0.2"), BigDecimal("2.5"),
             widened("-20", -2), BigDecimal("0e2"), BigDecimal("99999999999.9") }) {
        BigDecimal expected = x;
        for (int n = 1; n <= 9; ++n) {
            SCOPED_TRACE(x.toString() + " ^ " + std::to_string(n));
            const BigDecimal actual = pow(x, n);
            EXPECT_EQ(mantissaText(actual), mantissaText(expected));
            EXPECT_EQ(actual.getExponent(), expected.getExponent());
            expected *= x;
        }
    }
}

TEST(BigDecimalHelpers, MinMaxClamp)
{
    const BigDecimal one("1.0");
    const BigDecimal alsoOne("1.00");
    const BigDecimal two(2);
    EXPECT_EQ(&min(one, two), &one);
    EXPECT_EQ(&min(two, one), &one);
    EXPECT_EQ(&max(one, two), &two);
    EXPECT_EQ(&max(two, one), &two);
    // Ties and NaN: min gives its second argument, max its first.
    EXPECT_EQ(&min(one, alsoOne), &alsoOne);
    EXPECT_EQ(&max(one, alsoOne), &one);
    EXPECT_EQ(&min(kNan, one), &one);
    EXPECT_EQ(&min(one, kNan), &kNan);
    EXPECT_EQ(&max(kNan, one), &kNan);

    const BigDecimal low(1);
    const BigDecimal high(3);
    EXPECT_EQ(clamp(BigDecimal(5), low, high).toString(), "3");
    EXPECT_EQ(clamp(BigDecimal(0), low, high).toString(), "1");
    EXPECT_EQ(clamp(BigDecimal("2.5"), low, high).toString(), "2.5");
    EXPECT_EQ(clamp(BigDecimal(5), low, kInf).toString(), "5");
    EXPECT_EQ(clamp(BigDecimal(-5), kNan, high).toString(), "-5");
    EXPECT_EQ(clamp(BigDecimal(-5), kNegInf, kNan).toString(), "-5");
    // Both bounds are tested against x itself.
    EXPECT_EQ(clamp(BigDecimal(2), high, low).toString(), "1");
}

TEST(BigDecimalValue, CopiesAreIndependent)
{
    BigDecimal original("123456789012345678901234567890.5");
    BigDecimal copy = original;
    copy += BigDecimal(1);
    EXPECT_EQ(original.toString(), "123456789012345678901234567890.5");
    EXPECT_EQ(copy.toString(), "123456789012345678901234567891.5");
    BigDecimal assigned(7);
    assigned = original;
    original = BigDecimal(3);
    EXPECT_EQ(assigned.toString(), "123456789012345678901234567890.5");
    BigDecimal moved = std::move(assigned);
    EXPECT_EQ(moved.toString(), "123456789012345678901234567890.5");
    BigDecimal self = moved;
    const BigDecimal& alias = self;
    self = alias;
    self += self;
    EXPECT_EQ(self.toString(), "246913578024691357802469135781");
    EXPECT_EQ(BigDecimal().toString(), "0");
    EXPECT_EQ(BigDecimal().getExponent(), 0);
}

std::uint32_t bitwiseCrc(const unsigned char* data, std::size_t length, std::uint32_t crc)
{
    crc = ~crc;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

TEST(Crc32, StandardValuesChainingAndAllLengths)
{
    EXPECT_EQ(crc32("123456789", 9, 0), 0xCBF43926u);
    EXPECT_EQ(crc32("", 0, 0), 0u);
    EXPECT_EQ(lookup[0][1], 0x77073096u);
    EXPECT_EQ(lookup[0][2], 0xEE0E612Cu);
    EXPECT_EQ(lookup[0][3], 0x990951BAu);
    EXPECT_EQ(crc32("6789", 4, crc32("12345", 5, 0)), 0xCBF43926u);

    unsigned char data[67];
    for (std::size_t i = 0; i < sizeof data; ++i)
        data[i] = static_cast<unsigned char>(i * 37 + 11);
    for (std::size_t length = 0; length <= sizeof data; ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(crc32(data, length, 0x12345678u), bitwiseCrc(data, length, 0x12345678u));
    }
}

} // namespace
} // namespace tallyx
