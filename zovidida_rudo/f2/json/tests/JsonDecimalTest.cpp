#include <map>
#include <string>

#include <gtest/gtest.h>

#include "f2/json/JsonBinding.h"

using namespace F2::json;
using tallyx::BigDecimal;

namespace {

struct Amounts {
    BigDecimal amount;
    std::map<std::string, BigDecimal> rates;

    template <typename Context>
    bool jsonIO(Context& context)
    {
        context & mandatory_attribute("amount", &amount) & optional_attribute("rates", &rates);
        return !context.failed;
    }
};

} // namespace

TEST(JsonDecimalTest, ReadsEveryNumericForm)
{
    struct Case {
        JsonValue value;
        const char* expected;
    };
    const Case cases[] = {
        {JsonValue("1.25"), "1.25"},
        {JsonValue("-0.000001"), "-0.000001"},
        {JsonValue(-5), "-5"},
        {JsonValue(9007199254740993ull), "9007199254740993"},
        {JsonValue(18446744073709551615ull), "18446744073709551615"},
        {JsonValue(0.1), "0.1"},
        {JsonValue(2.5), "2.5"},
    };
    for (const Case& c : cases) {
        BigDecimal decimal(7);
        ErrorContext context;
        ASSERT_TRUE(read_json_value(c.value, decimal, &context)) << c.expected;
        EXPECT_TRUE(decimal == BigDecimal(c.expected)) << c.expected << " read as " << decimal.toString();
    }

    for (const JsonValue& refused : {JsonValue(), JsonValue(true), JsonValue::Array(), JsonValue::Object()}) {
        BigDecimal decimal(7);
        ErrorContext context;
        EXPECT_FALSE(read_json_value(refused, decimal, &context));
        EXPECT_TRUE(decimal == BigDecimal(7));
    }
}

TEST(JsonDecimalTest, BindsAndWritesAsText)
{
    Amounts amounts;
    std::string error;
    ASSERT_TRUE(deserialize(amounts, R"({"amount": "100.10", "rates": {"b": 1.5, "a": "-2", "c": 3}})", &error)) << error;
    EXPECT_TRUE(amounts.amount == BigDecimal("100.1"));
    EXPECT_FALSE(deserialize(amounts, R"({"amount": [1]})", &error));
    EXPECT_EQ(error, "Attribute has incompatible type: amount");

    std::map<std::string, BigDecimal> rates{{"z", BigDecimal("1.50")}, {"a", BigDecimal(-2)}};
    JsonValueWriter writer;
    ErrorContext context;
    ASSERT_TRUE(write_json_value(writer, rates, &context));
    const JsonValue written = writer.takeResult();
    ASSERT_EQ(written.getChildrenCount(), 2u);
    EXPECT_EQ(written.getObject()[0].first, "a");
    EXPECT_TRUE(written["a"].isString());
    EXPECT_TRUE(BigDecimal(written["a"].getString().c_str()) == BigDecimal(-2));
    EXPECT_TRUE(BigDecimal(written["z"].getString().c_str()) == BigDecimal("1.5"));
}
