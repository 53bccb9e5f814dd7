#include "f2/core/model/ModelValue.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "f2/core/model/ModelIndex.h"
#include "mv/utils/unicode/UString.h"
#include "tallycalc/src/utils/BigDecimal.h"

namespace F2 {
namespace {

TEST(ModelValueTest, KindsAndConversions)
{
    struct Case {
        const char* what;
        ModelValue value;
        bool integer;
        bool string;
        std::int32_t int32;
        double dbl;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ModelValue(), false, false, -7, -7.0, "dflt"},
        {"int", ModelValue(42), true, false, 42, 42.0, "42"},
        {"char", ModelValue('A'), true, false, 65, 65.0, "65"},
        {"unsigned char", ModelValue(static_cast<unsigned char>(200)), true, false, 200, 200.0, "200"},
        {"bool", ModelValue(true), true, false, 1, 1.0, "1"},
        {"long long low bits", ModelValue(0x100000005LL), true, false, 5, 4294967301.0, "4294967301"},
        {"unsigned long", ModelValue(18446744073709551615UL), true, false, -1, 18446744073709551615.0,
         "18446744073709551615"},
        {"double", ModelValue(2.75), false, false, 2, 2.75, "2.75"},
        {"negative double", ModelValue(-2.75), false, false, -2, -2.75, "-2.75"},
        {"double beyond int32", ModelValue(5e9), false, false, -7, 5e9, "5000000000"},
        {"float", ModelValue(0.5f), false, false, 0, 0.5, "0.5"},
        {"string", ModelValue(std::string("abc")), false, true, -7, -7.0, "abc"},
        {"char pointer", ModelValue("xyz"), false, true, -7, -7.0, "xyz"},
        {"UString", ModelValue(UString("d\xc3\xa9j\xc3\xa0")), false, false, -7, -7.0, "d\xc3\xa9j\xc3\xa0"},
        {"decimal", ModelValue(tallyx::BigDecimal("12.50")), false, false, 12, 12.5, "12.5"},
        {"duration", ModelValue(std::chrono::seconds(3)), false, false, -7, -7.0, "dflt"},
        {"index", ModelValue(ModelIndex()), false, false, -7, -7.0, "dflt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value.isInteger(), c.integer);
        EXPECT_EQ(c.value.isString(), c.string);
        EXPECT_EQ(c.value.getInt32(-7), c.int32);
        EXPECT_DOUBLE_EQ(c.value.getDouble(-7.0), c.dbl);
        EXPECT_EQ(c.value.getAsString("dflt"), c.text);
    }
    EXPECT_EQ(ModelValue(std::nan("")).getInt64(9), 9);
    EXPECT_EQ(ModelValue(0x100000005LL).getInt64(0), 0x100000005LL);
}

TEST(ModelValueTest, CopiesCloneAndMovesEmptyTheSource)
{
    const std::string longText(100, 'x');
    ModelValue a(longText);
    ModelValue b = a;
    EXPECT_EQ(b.getAsString(""), longText);
    ModelValue c = std::move(a);
    EXPECT_TRUE(a.isEmpty()); // NOLINT: moved-from state is part of the contract
    EXPECT_EQ(c.getAsString(""), longText);
    c = b;
    b = ModelValue(5);
    EXPECT_EQ(c.getAsString(""), longText);
    EXPECT_EQ(b.getInt32(0), 5);

    // A type too large for the inline space lives on the heap and copies the same way.
    struct Big {
        char bytes[100];
    };
    ModelValue big(Big{{'q'}});
    ModelValue bigCopy = big;
    ASSERT_NE(bigCopy.getIf<Big>(), nullptr);
    EXPECT_EQ(bigCopy.getIf<Big>()->bytes[0], 'q');
    EXPECT_NE(bigCopy.getIf<Big>(), big.getIf<Big>());
}

TEST(ModelValueTest, TimePointsReportTheirNanosecondsSinceEpoch)
{
    using namespace std::chrono;
    const time_point<system_clock, nanoseconds> point{nanoseconds(1234)};
    std::chrono::nanoseconds out{0};
    EXPECT_TRUE(ModelValue(point).getTimeSinceEpoch(out));
    EXPECT_EQ(out.count(), 1234);
    EXPECT_FALSE(ModelValue(seconds(1)).getTimeSinceEpoch(out));
    EXPECT_EQ(ModelValue(point).getAsString("none"), "none");
}


TEST(ModelValueTest, IntegerGettersConvertByTheFixedRules)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ModelValue(300U).getUInt8(7), 44);
    EXPECT_EQ(ModelValue(300).getUInt8(7), 44);
    EXPECT_EQ(ModelValue(-1).getUInt64(7), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(ModelValue(static_cast<unsigned char>(200)).getInt16(7), 200);
    EXPECT_EQ(ModelValue(static_cast<char>(-56)).getInt16(7), -56);
    EXPECT_EQ(ModelValue(true).getInt8(7), 1);

    struct Case {
        double value;
        std::int64_t int8;   // -999: the default
        std::int64_t uint8;
        std::int64_t uint16;
    };
    const Case cases[] = {
        {127.0, -999, 127, 127},   {-128.0, -999, -999, -999}, {126.9, 126, 126, 126},
        {126.5, 126, 126, 126},    {-127.9, -127, -999, -999}, {0.0, 0, 0, 0},
        {255.0, -999, -999, 255},  {65535.0, -999, -999, -999}, {65534.9, -999, -999, 65534},
        {nan, -999, -999, -999},   {inf, -999, -999, -999},   {-inf, -999, -999, -999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const ModelValue value(c.value);
        EXPECT_EQ(value.getInt8(99) == 99 ? -999 : value.getInt8(99), c.int8);
        EXPECT_EQ(value.getUInt8(99) == 99 ? -999 : value.getUInt8(99), c.uint8);
        EXPECT_EQ(value.getUInt16(99) == 99 ? -999 : value.getUInt16(99), c.uint16);
    }
    // A float's largest int32 bound rounds up to 2^31; a double's is exact.
    EXPECT_EQ(ModelValue(2147483520.0F).getInt32(-1), 2147483520);
    EXPECT_EQ(ModelValue(2147483648.0F).getInt32(-1), -1);
    EXPECT_EQ(ModelValue(2147483646.5).getInt32(-1), 2147483646);
    EXPECT_EQ(ModelValue(2147483647.0).getInt32(-1), -1);
    EXPECT_EQ(ModelValue(9223372036854775808.0).getInt64(-1), -1);
    EXPECT_EQ(ModelValue(9223372036854775808.0).getUInt64(1), 9223372036854775808ULL);
    EXPECT_EQ(ModelValue(18446744073709551616.0).getUInt64(1), 1U);
    EXPECT_EQ(ModelValue(tallyx::BigDecimal("-12.9")).getInt32(0), -12);
    EXPECT_EQ(ModelValue(std::string("12")).getInt32(5), 5) << "no parsing of text";
}

TEST(ModelValueTest, BooleanFloatingAndTextGetters)
{
    EXPECT_TRUE(ModelValue(std::nan("")).getBoolean(false));
    EXPECT_FALSE(ModelValue(0.0).getBoolean(true));
    EXPECT_TRUE(ModelValue(-3).getBoolean(false));
    EXPECT_FALSE(ModelValue(tallyx::BigDecimal("0.00")).getBoolean(true));
    EXPECT_TRUE(ModelValue(tallyx::BigDecimal("0.01")).getBoolean(false));
    EXPECT_TRUE(ModelValue(std::string("x")).getBoolean(true));
    EXPECT_FALSE(ModelValue(std::string("x")).getBoolean(false));
    EXPECT_DOUBLE_EQ(ModelValue(18446744073709551615ULL).getDouble(0), 18446744073709551615.0);
    EXPECT_FLOAT_EQ(ModelValue(tallyx::BigDecimal("1.5")).getFloat(0), 1.5F);
    EXPECT_FLOAT_EQ(ModelValue(false).getFloat(7), 0.0F);
    EXPECT_EQ(ModelValue(true).getAsString(""), "1");
    EXPECT_EQ(ModelValue(18446744073709551615ULL).getAsString(""), "18446744073709551615");
    EXPECT_EQ(ModelValue(-5L).getAsString(""), "-5");
    EXPECT_EQ(ModelValue(0.1F).getAsString(""), "0.1");

    const char* text = "abc";
    EXPECT_EQ(ModelValue(text).get<std::string>("dflt"), "dflt");
    EXPECT_EQ(ModelValue(text).getAsString("dflt"), "abc");
    EXPECT_EQ(ModelValue(7).get<int>(0), 7);
    EXPECT_EQ(ModelValue(7).get<long>(0), 0) << "no conversion between kinds";
    EXPECT_EQ(ModelValue(7).optionalCast<int>(), 7);
    EXPECT_FALSE(ModelValue(7L).optionalCast<int>().has_value());

    const ModelValue empty{};
    EXPECT_EQ(empty.getAsString("x"), "x");
    EXPECT_EQ(empty.getUInt32(3), 3U);
    EXPECT_TRUE(empty.getBoolean(true));
    EXPECT_FALSE(empty.isInteger() || empty.isUnsigned() || empty.isFloat() || empty.isBigDecimal()
                 || empty.isNumeric() || empty.isString() || empty.isBoolean());
    EXPECT_TRUE(ModelValue(true).isUnsigned() && ModelValue(true).isInteger() && ModelValue(true).isBoolean());
    EXPECT_FALSE(ModelValue('a').isUnsigned());
    EXPECT_TRUE(ModelValue(tallyx::BigDecimal("1")).isNumeric());
    EXPECT_FALSE(ModelValue(UString("x")).isString());
    EXPECT_EQ(to_string(ModelValue(5)), std::string(typeid(int).name()) + "(5)");
    EXPECT_EQ(to_string(ModelValue()), typeid(void).name());
}

TEST(ModelValueTest, CompareOrdersMixedKinds)
{
    struct Record {
        int n;
    };
    struct Case {
        const char* what;
        ModelValue left;
        ModelValue right;
        int expected;
    };
    const Case cases[] = {
        {"empty left", ModelValue(), ModelValue(5), 0},
        {"empty left against text", ModelValue(), ModelValue(std::string("a")), 0},
        {"text against empty", ModelValue(std::string("a")), ModelValue(), 1},
        {"int against empty", ModelValue(3), ModelValue(), 1},
        {"int against double", ModelValue(2), ModelValue(2.5), -1},
        {"decimal against int", ModelValue(tallyx::BigDecimal("1.5")), ModelValue(1), 1},
        {"decimals", ModelValue(tallyx::BigDecimal("1.5")), ModelValue(tallyx::BigDecimal("1.50")), 0},
        {"decimals less", ModelValue(tallyx::BigDecimal("-2")), ModelValue(tallyx::BigDecimal("1")), -1},
        {"signed against unsigned", ModelValue(-1LL), ModelValue(0ULL), -1},
        {"2^63 against -1", ModelValue(9223372036854775808ULL), ModelValue(-1LL), 1},
        {"unsigned pair", ModelValue(18446744073709551615ULL), ModelValue(1ULL), 1},
        {"long long pair", ModelValue(-5LL), ModelValue(3LL), -1},
        {"number meets text", ModelValue(9), ModelValue(std::string("10")), 1},
        {"texts", ModelValue(std::string("ab")), ModelValue("abc"), -1},
        {"NaN pair", ModelValue(std::nan("")), ModelValue(std::nan("")), 0},
        {"NaN against number", ModelValue(std::nan("")), ModelValue(1), 0},
        {"UStrings", ModelValue(UString("a")), ModelValue(UString("b")), 0},
        {"records", ModelValue(std::make_shared<Record>(Record{1})), ModelValue(std::make_shared<Record>(Record{2})), 0},
        {"ints", ModelValue(4), ModelValue(3), 1},
        {"char against short", ModelValue('a'), ModelValue(static_cast<short>(97)), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.left.compare(c.right), c.expected);
        EXPECT_EQ(c.left < c.right, c.expected < 0);
        EXPECT_EQ(c.left == c.right, c.expected == 0);
        EXPECT_EQ(c.left >= c.right, c.expected >= 0);
    }
}

} // namespace
} // namespace F2
