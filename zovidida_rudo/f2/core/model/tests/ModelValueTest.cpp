#include "f2/core/model/ModelValue.h"

#include <chrono>
#include <cmath>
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

} // namespace
} // namespace F2
