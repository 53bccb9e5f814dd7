// Randomised cross-check of the decimal arithmetic against GMP's exact rationals.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gmpxx.h>
#include <gtest/gtest.h>

#include "tallycalc/src/utils/BigDecimal.h"
#include "tallycalc/src/utils/tests/TestSupport.h"

namespace tallyx {
namespace {

mpz_class powerOfTen(unsigned long k)
{
    mpz_class result;
    mpz_ui_pow_ui(result.get_mpz_t(), 10, k);
    return result;
}

// The mantissa read straight from the big integer's 64-bit blocks.
mpz_class exactMantissa(const BigDecimal& value)
{
    const BigInteger mantissa = value.getMantissa();
    std::vector<std::uint64_t> blocks;
    for (BigInteger::Index i = 0; i < mantissa.getLength(); ++i)
        blocks.push_back(mantissa.getBlock(i));
    mpz_class result;
    mpz_import(result.get_mpz_t(), blocks.size(), -1, sizeof(std::uint64_t), 0, 0, blocks.data());
    return mantissa.getSign() == BigInteger::negative ? mpz_class(-result) : result;
}

mpq_class exactValue(const BigDecimal& value)
{
    const mpz_class mantissa = exactMantissa(value);
    const int exponent = value.getExponent();
    mpq_class result;
    if (exponent >= 0) {
        result = mantissa * powerOfTen(static_cast<unsigned long>(exponent));
    } else {
        result = mpq_class(mantissa, powerOfTen(static_cast<unsigned long>(-exponent)));
        result.canonicalize();
    }
    return result;
}

// Mantissas beyond 127 bits leave the inline representation for the big integer.
bool heldBig(const BigDecimal& value)
{
    return abs(exactMantissa(value)) > mpz_class("170141183460469231731687303715884105727");
}

// A random decimal as text, with its exact value. Half of them keep to at most 18
// significant digits (prices); the rest run to 60 digits.
struct Sample {
    std::string text;
    mpq_class exact;
};

class SampleMaker {
public:
    explicit SampleMaker(std::uint64_t seed)
        : random_(seed)
    {
    }

    Sample next()
    {
        const bool small = pick(0, 1) == 0;
        const int digits = small ? pick(1, 18) : pick(19, 60);
        std::string mantissa;
        for (int i = 0; i < digits; ++i)
            mantissa += char('0' + pick(i == 0 ? 1 : 0, 9));
        // Some trailing zeros so that normalisation has work to do.
        if (pick(0, 3) == 0)
            mantissa.replace(mantissa.size() - 1, 1, "0");
        const bool negative = pick(0, 1) == 1;
        const int exponent = pick(-30, 30);
        Sample sample;
        sample.text = (negative ? "-" : "") + mantissa + "e" + std::to_string(exponent);
        mpz_class m(mantissa);
        if (negative)
            m = -m;
        if (exponent >= 0)
            sample.exact = m * powerOfTen(static_cast<unsigned long>(exponent));
        else
            sample.exact = mpq_class(m, powerOfTen(static_cast<unsigned long>(-exponent)));
        sample.exact.canonicalize();
        return sample;
    }

    // Most pairs share a scale, like prices of one instrument; the rest do not.
    Sample related(const Sample& base)
    {
        if (pick(0, 2) != 0)
            return next();
        const std::size_t e = base.text.find('e');
        Sample sample = next();
        const std::size_t own = sample.text.find('e');
        sample.text = sample.text.substr(0, own) + base.text.substr(e);
        const BigDecimal parsed(sample.text.c_str());
        sample.exact = exactValue(parsed);
        return sample;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    std::mt19937_64 random_;
};

void expectNormalForm(const BigDecimal& value)
{
    if (value.getExponent() < 0) {
        EXPECT_NE(mpz_class(exactMantissa(value) % 10), 0) << value.toString();
    }
}

TEST(BigDecimalGmp, AddSubtractMultiplyAndCompareAgreeWithExactRationals)
{
    SampleMaker maker(20240611);
    int bigResults = 0;
    int smallResults = 0;
    for (int i = 0; i < 20000; ++i) {
        const Sample a = maker.next();
        const Sample b = maker.related(a);
        const BigDecimal x(a.text.c_str());
        const BigDecimal y(b.text.c_str());
        SCOPED_TRACE(a.text + " and " + b.text);
        ASSERT_EQ(exactValue(x), a.exact);
        ASSERT_EQ(exactValue(y), b.exact);

        const BigDecimal sum = x + y;
        const BigDecimal difference = x - y;
        const BigDecimal product = x * y;
        EXPECT_EQ(exactValue(sum), mpq_class(a.exact + b.exact));
        EXPECT_EQ(exactValue(difference), mpq_class(a.exact - b.exact));
        EXPECT_EQ(exactValue(product), mpq_class(a.exact * b.exact));
        expectNormalForm(sum);
        expectNormalForm(difference);
        expectNormalForm(product);

        const int expected = cmp(a.exact, b.exact);
        EXPECT_EQ(x.compareTo(y), expected < 0 ? 0 : expected == 0 ? 1 : 2);
        EXPECT_EQ(y.compareTo(x), expected > 0 ? 0 : expected == 0 ? 1 : 2);
        EXPECT_EQ(sum.compareTo(x + y), 1);

        // Text round trip and hashing of equal values in another representation.
        EXPECT_EQ(exactValue(BigDecimal(sum.toString())), mpq_class(a.exact + b.exact));
        BigDecimal padded = product;
        padded.setPrecision(std::min(product.getExponent(), 0) - 3, BigDecimal::Round);
        EXPECT_EQ(padded.compareTo(product), 1);
        EXPECT_EQ(padded.getHash(), product.getHash());

        for (const BigDecimal* result : { &sum, &difference, &product })
            (heldBig(*result) ? bigResults : smallResults)++;
    }
    // Both representations were exercised in earnest.
    EXPECT_GT(bigResults, 10000);
    EXPECT_GT(smallResults, 10000);
}

TEST(BigDecimalGmp, FlooredDivisionAndRoundingAgreeWithExactRationals)
{
    SampleMaker maker(77);
    for (int i = 0; i < 5000; ++i) {
        const Sample a = maker.next();
        const Sample b = maker.next();
        if (b.exact == 0)
            continue; // division by zero has its own cases
        const BigDecimal x(a.text.c_str());
        const BigDecimal y(b.text.c_str());
        SCOPED_TRACE(a.text + " and " + b.text);

        // The quotient is the exact one floored at its last kept digit.
        const BigDecimal quotient = div(x, y, 8);
        const mpq_class exact = a.exact / b.exact;
        const mpq_class got = exactValue(quotient);
        EXPECT_LE(got, exact);
        // The last kept digit sits at or below 10^(min exponent - 8).
        const int finest = std::min(x.getExponent(), y.getExponent()) - 8;
        mpq_class step = finest >= 0 ? mpq_class(powerOfTen(static_cast<unsigned long>(finest)))
                                     : mpq_class(1, powerOfTen(static_cast<unsigned long>(-finest)));
        step.canonicalize();
        EXPECT_LT(mpq_class(exact - got), step);

        // floorToScale10 and ceilToScale10 bracket the value at the target exponent.
        const int target = x.getExponent() + 1 + i % 25;
        BigDecimal floored = x;
        floored.floorToScale10(target);
        BigDecimal ceiled = x;
        ceiled.ceilToScale10(target);
        EXPECT_LE(exactValue(floored), a.exact);
        EXPECT_GE(exactValue(ceiled), a.exact);
        mpq_class unit(powerOfTen(static_cast<unsigned long>(std::max(target, 0))),
            powerOfTen(static_cast<unsigned long>(std::max(-target, 0))));
        unit.canonicalize();
        EXPECT_LT(mpq_class(a.exact - exactValue(floored)), unit);
        EXPECT_LT(mpq_class(exactValue(ceiled) - a.exact), unit);
    }
}

// The representation an addition or multiplication must yield: the exact value held at the
// operation's own exponent, then trailing zeros moved into that exponent while it is negative
// (zero goes to exponent 0).
void expectForm(const BigDecimal& got, const mpq_class& exact, long exponent)
{
    mpq_class scaled = exact;
    if (exponent >= 0)
        scaled /= powerOfTen(static_cast<unsigned long>(exponent));
    else
        scaled *= powerOfTen(static_cast<unsigned long>(-exponent));
    scaled.canonicalize();
    ASSERT_EQ(scaled.get_den(), 1) << "not held at exponent " << exponent;
    mpz_class mantissa = scaled.get_num();
    if (exponent < 0 && mantissa == 0)
        exponent = 0;
    while (exponent < 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        ++exponent;
    }
    EXPECT_EQ(exactMantissa(got), mantissa);
    EXPECT_EQ(got.getExponent(), exponent);
}

// Mantissas where the fast paths hand over to wider arithmetic: the 64-bit limits (also once
// scaled by ten), 10^18 and 10^19, 2^64 and the 127-bit limit of the inline form, with
// trailing zeros to strip.
TEST(BigDecimalGmp, FastPathBoundariesGiveExactNormalResults)
{
    const char* const mantissas[] = { "0", "1", "7", "10", "999999999999999999", "1000000000000000000",
        "9999999999999999999", "10000000000000000000", "9223372036854775806", "9223372036854775807",
        "9223372036854775808", "9223372036854775810", "922337203685477580", "922337203685477581",
        "18446744073709551615", "18446744073709551616",
        "18446744073709551620", "170141183460469231731687303715884105727",
        "170141183460469231731687303715884105728", "100000000000000000000000000000000000000" };
    const int exponents[] = { 0, 2, -1, -2, -17, -18, -19, -20, -37 };
    std::vector<BigDecimal> values;
    std::vector<mpq_class> exact;
    for (const char* m : mantissas)
        for (const char* sign : { "", "-" })
            for (const int e : exponents) {
                values.emplace_back((sign + std::string(m) + "e" + std::to_string(e)).c_str());
                exact.push_back(exactValue(values.back()));
            }
    for (std::size_t i = 0; i < values.size(); ++i) {
        for (std::size_t j = 0; j < values.size(); ++j) {
            const BigDecimal& x = values[i];
            const BigDecimal& y = values[j];
            SCOPED_TRACE(x.toString() + " and " + y.toString());
            const long low = std::min(x.getExponent(), y.getExponent());
            expectForm(x + y, exact[i] + exact[j], low);
            expectForm(x - y, exact[i] - exact[j], low);
            expectForm(x * y, exact[i] * exact[j], long(x.getExponent()) + y.getExponent());
            const int expected = cmp(exact[i], exact[j]);
            EXPECT_EQ(x.compareTo(y), expected < 0 ? 0 : expected == 0 ? 1 : 2);
            BigDecimal inPlace = x;
            inPlace -= y;
            expectForm(inPlace, exact[i] - exact[j], low);
            const long before = inPlace.getExponent();
            inPlace *= y;
            expectForm(inPlace, mpq_class((exact[i] - exact[j]) * exact[j]), before + y.getExponent());
        }
        // An operand that is also the target.
        BigDecimal self = values[i];
        self += self;
        expectForm(self, mpq_class(2 * exact[i]), values[i].getExponent());
        self *= self;
        expectForm(self, mpq_class(4 * exact[i] * exact[i]), 2L * values[i].getExponent());
    }
}

// Mantissas past 127 bits with runs of trailing zeros around the nineteen-digit steps of the
// stripping, under exponents that let it strip all, some or none of them; and products of two
// inline mantissas that leave 127 bits.
TEST(BigDecimalGmp, LongMantissasLoseExactlyTheirTrailingZeros)
{
    const char* const heads[] = { "1", "7", "25", "123456789012345678901234567890123456789",
        "99999999999999999999999999999999999999999", "18446744073709551616", "170141183460469231731687303715884105728" };
    const int zeros[] = { 0, 1, 2, 18, 19, 20, 37, 38, 39, 40, 57, 80 };
    const char* const factors[] = { "1", "1e-3", "-25e-2", "4e-1", "1000000000000000000000e-40" };
    for (const char* head : heads) {
        for (const int z : zeros) {
            for (const int exponent : { 3, -1, -z, -z - 5, -120 }) {
                const std::string text = head + std::string(std::size_t(z), '0') + "e" + std::to_string(exponent);
                const BigDecimal x(text.c_str());
                const mpq_class exact = exactValue(x);
                for (const char* factor : factors) {
                    const BigDecimal y(factor);
                    SCOPED_TRACE(text + " times " + factor);
                    const BigDecimal product = x * y;
                    const mpq_class expected = exact * exactValue(y);
                    expectForm(product, expected, long(x.getExponent()) + y.getExponent());
                    EXPECT_EQ(exactValue(BigDecimal(product.toString())), expected);
                }
            }
        }
    }

    const char* const inlineFactors[] = { "9223372036854775808", "18446744073709551616", "-170141183460469231731687303715884105727",
        "99999999999999999999999999999999999999", "1000000000000000000000000000000", "12345678901234567890123450000" };
    for (const char* a : inlineFactors) {
        for (const char* b : inlineFactors) {
            for (const int exponent : { 0, -10, -40 }) {
                const BigDecimal x((std::string(a) + "e" + std::to_string(exponent)).c_str());
                const BigDecimal y(b);
                SCOPED_TRACE(x.toString() + " times " + y.toString());
                expectForm(x * y, mpq_class(exactValue(x) * exactValue(y)), long(x.getExponent()) + y.getExponent());
            }
        }
    }
    // Sums and products longer than the eight words worked on the stack take the library's
    // way, with the same results.
    const BigDecimal longest((std::string(100, '7') + "e-50").c_str());
    const BigDecimal other((std::string(90, '3') + "1e-3").c_str());
    for (const BigDecimal* y : { &other, &longest }) {
        SCOPED_TRACE(y->toString());
        expectForm(longest * *y, mpq_class(exactValue(longest) * exactValue(*y)), long(longest.getExponent()) + y->getExponent());
        expectForm(longest + *y, mpq_class(exactValue(longest) + exactValue(*y)), std::min(longest.getExponent(), y->getExponent()));
        expectForm(longest - *y, mpq_class(exactValue(longest) - exactValue(*y)), std::min(longest.getExponent(), y->getExponent()));
    }
    const BigDecimal tiny("1e-300");
    expectForm(longest + tiny, mpq_class(exactValue(longest) + exactValue(tiny)), -300);

    // 2^63 × 2^64 is 2^127, one past the inline range.
    EXPECT_EQ((BigDecimal("9223372036854775808") * BigDecimal("18446744073709551616")).toString(),
        "170141183460469231731687303715884105728");
}

} // namespace
} // namespace tallyx
