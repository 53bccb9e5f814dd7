#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tallycalc/src/utils/BigDecimal.h"
#include "tallycalc/src/utils/tests/TestSupport.h"

namespace tallyx {
namespace {

using testing::mantissaText;

struct ParseCase {
    const char* text;
    const char* mantissa;
    int exponent;
    const char* printed;
};

const ParseCase kParseCases[] = {
    { "", "0", 0, "0" },
    { "abc", "0", 0, "0" },
    { "+", "0", 0, "0" },
    { "--1", "0", 0, "0" },
    { "-0", "0", 0, "0" },
    { "-0.000", "0", 0, "0" },
    { "0", "0", 0, "0" },
    { ".5", "5", -1, "0.5" },
    { "5.", "5", 0, "5" },
    { "+7.25", "725", -2, "7.25" },
    { "-12.30", "-123", -1, "-12.3" },
    { "1.500", "15", -1, "1.5" },
    { "0.000001", "1", -6, "0.000001" },
    { "1200", "1200", 0, "1200" },
    { "12e2", "12", 2, "1200" },
    { "12E-1", "12", -1, "1.2" },
    { "5e-3", "5", -3, "0.005" },
    { "0e3", "0", 3, "0000" },
    { "e5", "0", 5, "000000" },
    { "1e", "1", 0, "1" },
    { "1e+", "1", 0, "1" },
    { "1e-", "1", 0, "1" },
    { "2.5e+1", "25", 0, "25" },
    { "1'000.50", "10005", -1, "1000.5" },
    { "1'2'3.4'5", "12345", -2, "123.45" },
    { "'1'", "1", 0, "1" },
    { "1.2.3", "12", -1, "1.2" },
    { "3,5", "3", 0, "3" },
    { "1 000", "1", 0, "1" },
    { "7.5x9", "75", -1, "7.5" },
    { "1.2e3.4", "12", 2, "1200" },
    // Edges of the 64-bit mantissa and beyond.
    { "9223372036854775807", "9223372036854775807", 0, "9223372036854775807" },
    { "-9223372036854775807", "-9223372036854775807", 0, "-9223372036854775807" },
    { "9223372036854775808", "9223372036854775808", 0, "9223372036854775808" },
    { "-9223372036854775808", "-9223372036854775808", 0, "-9223372036854775808" },
    { "170141183460469231731687303715884105727", "170141183460469231731687303715884105727", 0,
        "170141183460469231731687303715884105727" },
    { "-170141183460469231731687303715884105728", "-170141183460469231731687303715884105728", 0,
        "-170141183460469231731687303715884105728" },
    { "1.70141183460469231731687303715884105728", "170141183460469231731687303715884105728", -38,
        "1.70141183460469231731687303715884105728" },
    { "99999999999999999999.5", "999999999999999999995", -1, "99999999999999999999.5" },
    { "-123456789012345678901234567890", "-123456789012345678901234567890", 0, "-123456789012345678901234567890" },
    { "0.000000000000000000000000000001", "1", -30, "0.000000000000000000000000000001" },
    { "1.000000000000000000000000000000", "1", 0, "1" },
    { "-12345678901234567890.1234567890123456789000", "-123456789012345678901234567890123456789", -19,
        "-12345678901234567890.1234567890123456789" },
    { "00000000000000000000000000000042", "42", 0, "42" },
    // Around the 19 digits that the reader of plain prices takes; past them, or with a
    // separator or an exponent, the general reader takes over.
    { "9999999999999999999", "9999999999999999999", 0, "9999999999999999999" },
    { "-.9999999999999999999", "-9999999999999999999", -19, "-0.9999999999999999999" },
    { "18446744073709551615", "18446744073709551615", 0, "18446744073709551615" },
    { "1844674407370955161.6", "18446744073709551616", -1, "1844674407370955161.6" },
    { "0000000000000000001.0", "1", 0, "1" },
    { "999999999.99999999990", "9999999999999999999", -10, "999999999.9999999999" },
    { "12.50'", "125", -1, "12.5" },
    { "12.50e", "125", -1, "12.5" },
    { "-12.50E1", "-125", 0, "-125" },
    { "+0.10\n5", "1", -1, "0.1" },
};

TEST(BigDecimalText, ParsesToMantissaExponentAndPrints)
{
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        const BigDecimal value(c.text);
        EXPECT_EQ(mantissaText(value), c.mantissa);
        EXPECT_EQ(value.getExponent(), c.exponent);
        EXPECT_EQ(value.toString(), c.printed);
        EXPECT_EQ(std::string(value), c.printed);
        EXPECT_EQ(value.classify(), 0);
        // What is printed reads back as the same value.
        EXPECT_EQ(BigDecimal(value.toString()).compareTo(value), 1);
        // Both entry points read alike.
        const BigDecimal viewed { std::string_view(c.text) };
        EXPECT_EQ(mantissaText(viewed), c.mantissa);
        EXPECT_EQ(viewed.getExponent(), c.exponent);
    }
}

TEST(BigDecimalText, StringViewStopsAtItsEndAndAtNul)
{
    const std::string text = "12.75";
    EXPECT_EQ(BigDecimal(std::string_view(text).substr(0, 4)).toString(), "12.7");
    EXPECT_EQ(BigDecimal(std::string_view("4\0" "5", 3)).toString(), "4");
    EXPECT_EQ(BigDecimal(static_cast<const char*>(nullptr)).toString(), "0");
}

TEST(BigDecimalText, ExponentsBeyondTheBoundAreNotANumber)
{
    const int bound = BigDecimal::kMaxTextExponent;
    EXPECT_EQ(BigDecimal(("1e" + std::to_string(bound)).c_str()).classify(), 0);
    EXPECT_EQ(BigDecimal(("-1e-" + std::to_string(bound)).c_str()).classify(), 0);
    EXPECT_EQ(BigDecimal(("1e+0000000000000000000" + std::to_string(bound)).c_str()).classify(), 0);
    for (const std::string& text : { "1e" + std::to_string(bound + 1), "1e-" + std::to_string(bound + 1),
             std::string("-5.5E99999999999999999999999999"), std::string("1e2147483647"), std::string("0e4294967296") }) {
        SCOPED_TRACE(text);
        const BigDecimal value(text.c_str());
        EXPECT_EQ(value.classify(), 2);
        EXPECT_EQ(value.toString(), "nan");
    }

    const BigDecimal huge(("1e" + std::to_string(bound)).c_str());
    EXPECT_EQ(huge.toString(), "1" + std::string(std::size_t(bound), '0'));
    const BigDecimal tiny(("1e-" + std::to_string(bound)).c_str());
    EXPECT_EQ(tiny.toString(), "0." + std::string(std::size_t(bound - 1), '0') + "1");
}

TEST(BigDecimalText, ExtremeValuesStayCheap)
{
    // The largest exponents text can carry, met by ordinary operations, finish at once.
    const auto start = std::chrono::steady_clock::now();
    const std::string bound = std::to_string(BigDecimal::kMaxTextExponent);
    const BigDecimal huge(("9.99999999e" + bound).c_str());
    const BigDecimal tiny(("-1.00000001e-" + bound).c_str());
    EXPECT_EQ(huge.compareTo(tiny), 2);
    EXPECT_EQ(tiny.compareTo(BigDecimal("1.25")), 0);
    const BigDecimal sum = huge + tiny;
    EXPECT_EQ(sum.compareTo(huge), 0);
    const std::string printed = sum.toString();
    EXPECT_EQ(BigDecimal(printed).compareTo(sum), 1);
    EXPECT_EQ((huge * tiny).classify(), 0);
    EXPECT_EQ(BigDecimal(huge.toString()).compareTo(huge), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(BigDecimalText, LongDigitRunsAreNotANumberAndCheap)
{
    // Digit runs a server could send: each would take seconds of big-integer work later on.
    const auto start = std::chrono::steady_clock::now();
    const std::string cases[] = {
        std::string(30000, '7'),
        std::string(60000, '3'),
        "0." + std::string(20000, '0') + "1",
        "1" + std::string(std::size_t(BigDecimal::kMaxTextPlaces) + 1, '1'),
        "-0." + std::string(400, '0') + "1e-1000",
        "1" + std::string(500, '0') + "e1000",
        "0." + std::string(std::size_t(BigDecimal::kMaxTextPlaces), '0') + "1",
        // Integer digits past the bound followed by a fraction: the highest place decides.
        std::string(std::size_t(BigDecimal::kMaxTextPlaces) + 100, '9') + "." + std::string(300, '7'),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        const BigDecimal value(text);
        EXPECT_EQ(value.classify(), 2);
        BigDecimal next = value + BigDecimal(1);
        EXPECT_EQ(next.toString(), "nan");
    }

    // Inside the bounds: the widest values still read, print and read back alike.
    const std::string widest[] = {
        std::string(std::size_t(BigDecimal::kMaxTextPlaces) + 1, '4'),
        "0." + std::string(std::size_t(BigDecimal::kMaxTextPlaces) - 1, '0') + "1",
        "1" + std::string(399, '0') + "e1000",
        "-0." + std::string(399, '0') + "1e-1000",
        std::string(2000, '0') + "5",
    };
    for (const std::string& text : widest) {
        SCOPED_TRACE(text.substr(0, 40));
        const BigDecimal value(text);
        ASSERT_EQ(value.classify(), 0);
        const BigDecimal next = value + BigDecimal(1);
        EXPECT_EQ(BigDecimal(next.toString()).compareTo(next), 1);
        EXPECT_EQ(BigDecimal(value.toString()).compareTo(value), 1);
    }
    // A guard against a hang, not a speed goal: unbounded, these took 5 to 100 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

struct DoubleCase {
    double value;
    int scale;
    BigDecimal::RoundingType rounding;
    const char* printed;
};

const DoubleCase kDoubleCases[] = {
    // The product's representation error reaches the rounding.
    { 19.99, 2, BigDecimal::Truncate, "19.98" },
    { 19.99, 2, BigDecimal::Round, "19.99" },
    { 19.99, 2, BigDecimal::Floor, "19.98" },
    { 19.99, 2, BigDecimal::Ceil, "19.99" },
    { 1.005, 2, BigDecimal::Round, "1" },
    { 1.005, 2, BigDecimal::Ceil, "1.01" },
    // Every mode on a half.
    { -1.5, 0, BigDecimal::Floor, "-2" },
    { -1.5, 0, BigDecimal::Ceil, "-1" },
    { -1.5, 0, BigDecimal::Round, "-2" },
    { -1.5, 0, BigDecimal::Truncate, "-1" },
    { 2.5, 0, BigDecimal::Floor, "2" },
    { 2.5, 0, BigDecimal::Ceil, "3" },
    { 2.5, 0, BigDecimal::Round, "3" },
    // The added constant is the largest double below one half: the largest double below one
    // half itself stays below one and rounds to zero, either sign.
    { 0.49999999999999994, 0, BigDecimal::Round, "0" },
    { -0.49999999999999994, 0, BigDecimal::Round, "0" },
    { 2.5, 0, BigDecimal::Truncate, "2" },
    { -1.5, 0, static_cast<BigDecimal::RoundingType>(7), "-1" },
    { -0.4, 0, BigDecimal::Ceil, "0" },
    { -0.4, 0, BigDecimal::Floor, "-1" },
    { 1234.5678, 16, BigDecimal::Round, "1234.5678" },
    { 0.1, 16, BigDecimal::Round, "0.1" },
    // From 2^53 on, the digit steps round in double arithmetic.
    { 99999.99999, 16, BigDecimal::Round, "99999.99998999998" },
    { 1234.5, -2, BigDecimal::Round, "1200" },
    { 0.0, 5, BigDecimal::Round, "0" },
    { 4.4e-16, 20, BigDecimal::Ceil, "0" },
    { -4.4e-16, 20, BigDecimal::Floor, "0" },
};

TEST(BigDecimalDouble, RoundsTheScaledProduct)
{
    for (const DoubleCase& c : kDoubleCases) {
        SCOPED_TRACE(::testing::Message() << c.value << " scale " << c.scale << " rounding " << int(c.rounding));
        const BigDecimal value(c.value, c.scale, c.rounding);
        EXPECT_EQ(value.toString(), c.printed);
    }
}

TEST(BigDecimalDouble, TinyValuesAreZeroWithExponentZero)
{
    const BigDecimal zero(4.440892098500626e-16 / 2, 30, BigDecimal::Round);
    EXPECT_EQ(mantissaText(zero), "0");
    EXPECT_EQ(zero.getExponent(), 0);
    EXPECT_EQ(BigDecimal(0x1p-51, 20, BigDecimal::Truncate).toString(), "0.00000000000000044408");
}

TEST(BigDecimalDouble, SpecialDoublesGiveSpecialValues)
{
    const BigDecimal nan(std::numeric_limits<double>::quiet_NaN(), 2, BigDecimal::Round);
    const BigDecimal inf(HUGE_VAL, 2, BigDecimal::Round);
    const BigDecimal negInf(-HUGE_VAL, 2, BigDecimal::Round);
    EXPECT_EQ(nan.toString(), "nan");
    EXPECT_EQ(inf.toString(), "inf");
    EXPECT_EQ(negInf.toString(), "-inf");
    EXPECT_EQ(nan.classify(), 2);
    EXPECT_EQ(inf.classify(), 1);
    EXPECT_EQ(negInf.classify(), 1);
    EXPECT_EQ(inf.compareTo(BigDecimal::POSITIVE_INFINITY), 1);
    EXPECT_EQ(negInf.compareTo(BigDecimal::NEGATIVE_INFINITY), 1);
}

TEST(BigDecimalDouble, HugeValuesSkipScalingAndKeepTheDigitSteps)
{
    // 300 digits plus scale 10 passes 307: no scaling, exponent 0, digits taken step by step.
    const BigDecimal value(1e300, 10, BigDecimal::Round);
    EXPECT_EQ(value.getExponent(), 0);
    EXPECT_EQ(value.toString(),
        "1000000000000000477425328608215183719688028971334564661505964047637633666945320228486651636499500216432867"
        "165268992231748572310549299248248702598605587525097251636174009708066984472347263001855683191305886153205867"
        "709496280230406574378120613986943479421993100929423432389740526446653072876667876147200");
    EXPECT_EQ(BigDecimal(-0x1p70, 0, BigDecimal::Truncate).toString(), "-1180591620717411400000");
}

TEST(BigDecimalDouble, ScalesBeyondTheTableKeepTheValue)
{
    const BigDecimal fine(1.5, 200, BigDecimal::Round);
    EXPECT_GE(fine.getExponent(), -110);
    EXPECT_NEAR(fine.toDouble(), 1.5, 1e-12);
    const BigDecimal coarse(1.5e130, -200, BigDecimal::Round);
    EXPECT_EQ(coarse.getExponent(), 110);
    EXPECT_NEAR(coarse.toDouble() / 1.5e130, 1.0, 1e-12);
}

TEST(BigDecimalDouble, ToDoubleMultipliesPowersStepByStep)
{
    EXPECT_EQ(BigDecimal("1.23").toDouble(), 1.2300000000000002);
    EXPECT_EQ(BigDecimal("-0.5").toDouble(), -0.5);
    EXPECT_EQ(BigDecimal("12e2").toDouble(), 1200.0);
    EXPECT_EQ(BigDecimal("18446744073709551616").toDouble(), 18446744073709551616.0);
    EXPECT_EQ(BigDecimal("-340282366920938463463374607431768211456").toDouble(), -0x1p128);
    const double zero = BigDecimal("-0.000").toDouble();
    EXPECT_EQ(zero, 0.0);
    EXPECT_FALSE(std::signbit(zero));
    EXPECT_TRUE(std::isnan(BigDecimal::DECIMAL_NAN.toDouble()));
    EXPECT_EQ(BigDecimal::POSITIVE_INFINITY.toDouble(), HUGE_VAL);
    EXPECT_EQ(BigDecimal::NEGATIVE_INFINITY.toDouble(), -HUGE_VAL);
    // Far exponents saturate instead of looping for ever.
    EXPECT_EQ(BigDecimal("1e1000").toDouble(), HUGE_VAL);
    EXPECT_EQ(BigDecimal("1e-1000").toDouble(), 0.0);
}

} // namespace
} // namespace tallyx
