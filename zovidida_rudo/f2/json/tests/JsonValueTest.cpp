#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "f2/json/JsonValue.h"

using namespace F2::json;

TEST(JsonValueTest, ConstructorsPickTheKind)
{
    EXPECT_EQ(JsonValue().getType(), ValueType::Null);
    EXPECT_EQ(JsonValue(nullptr).getType(), ValueType::Null);
    EXPECT_EQ(JsonValue(ValueType::Object).getType(), ValueType::Object);
    EXPECT_EQ(JsonValue("x").getType(), ValueType::String);
    EXPECT_EQ(JsonValue(std::string("x")).getType(), ValueType::String);
    EXPECT_EQ(JsonValue(true).getType(), ValueType::Boolean);
    EXPECT_EQ(JsonValue(short(1)).getType(), ValueType::Integer);
    EXPECT_EQ(JsonValue(1L).getType(), ValueType::Integer);
    EXPECT_EQ(JsonValue(1u).getType(), ValueType::UnsignedInteger);
    EXPECT_EQ(JsonValue(static_cast<unsigned char>(1)).getType(), ValueType::UnsignedInteger);
    EXPECT_EQ(JsonValue(1.5f).getType(), ValueType::Number);

    JsonValue a('a');
    EXPECT_TRUE(a.isSignedInteger());
    EXPECT_EQ(a.getInteger(), 97);
    EXPECT_EQ(a.getString(), "97");
}

TEST(JsonValueTest, StringConversions)
{
    EXPECT_EQ(JsonValue(1.5).getString(), "1.500000");
    EXPECT_EQ(JsonValue(3).getString(), "3");
    EXPECT_EQ(JsonValue(-3).getString(), "-3");
    EXPECT_EQ(JsonValue(18446744073709551615ull).getString(), "18446744073709551615");
    EXPECT_EQ(JsonValue(true).getString(), "true");
    EXPECT_EQ(JsonValue(false).getString(), "false");
    EXPECT_EQ(JsonValue().getString(), "");
    EXPECT_EQ(JsonValue::Object().getString(), "");
    EXPECT_EQ(JsonValue::Array().getString("d"), "d");
    EXPECT_EQ(JsonValue(2).getString("d"), "2");
    EXPECT_EQ(JsonValue(1e300).getString().size(), 308u);
}

TEST(JsonValueTest, BooleanConversions)
{
    EXPECT_FALSE(JsonValue("TRUE").getBoolean());
    EXPECT_FALSE(JsonValue("1").getBoolean());
    EXPECT_FALSE(JsonValue("yes").getBoolean(true));
    EXPECT_TRUE(JsonValue("true").getBoolean());
    EXPECT_TRUE(JsonValue(2).getBoolean());
    EXPECT_TRUE(JsonValue(0.5).getBoolean());
    EXPECT_FALSE(JsonValue(0u).getBoolean(true));
    EXPECT_TRUE(JsonValue().getBoolean(true));
}

TEST(JsonValueTest, IntegerConversions)
{
    EXPECT_EQ(JsonValue("12abc").getInteger(), 12);
    EXPECT_EQ(JsonValue("  -7").getInteger(), -7);
    EXPECT_EQ(JsonValue("abc").getInteger(), 0);
    EXPECT_EQ(JsonValue("").getInteger(), 0);
    EXPECT_EQ(JsonValue("abc").getInteger(7), 0);
    EXPECT_EQ(JsonValue().getInteger(7), 7);
    EXPECT_EQ(JsonValue::Array().getInteger(7), 7);
    EXPECT_EQ(JsonValue(true).getInteger(7), 1);
    EXPECT_EQ(JsonValue(-2.9).getInteger(), -2);
    EXPECT_EQ(JsonValue(2.9).getUnsignedInteger(), 2u);

    EXPECT_EQ(JsonValue(4294967297ull).getInteger32(), 1);
    EXPECT_EQ(JsonValue(4294967297ull).getUnsignedInteger32(), 1u);
    EXPECT_EQ(JsonValue(18446744073709551615ull).getInteger(), -1);
    EXPECT_EQ(JsonValue(-1).getUnsignedInteger(), 18446744073709551615ull);
    EXPECT_EQ(JsonValue("-1").getUnsignedInteger(), 18446744073709551615ull);
    EXPECT_EQ(JsonValue(4294967298.7).getInteger32(), 2);
    EXPECT_EQ(JsonValue().getInteger32(-4), -4);
    EXPECT_EQ(JsonValue().getUnsignedInteger32(9), 9u);

    // Out of range, NaN and infinities saturate or give 0 rather than being undefined.
    EXPECT_EQ(JsonValue(1e30).getInteger(), std::numeric_limits<long long>::max());
    EXPECT_EQ(JsonValue(-1e30).getInteger(), std::numeric_limits<long long>::min());
    EXPECT_EQ(JsonValue(1e30).getUnsignedInteger(), std::numeric_limits<unsigned long long>::max());
    EXPECT_EQ(JsonValue(std::nan("")).getInteger(), 0);
    EXPECT_EQ(JsonValue(-std::numeric_limits<double>::infinity()).getUnsignedInteger(),
              static_cast<unsigned long long>(std::numeric_limits<long long>::min()));
}

TEST(JsonValueTest, UnsignedTextKeepsTheFullRange)
{
    // Ids above 2^63 arrive as text; the signed reading would clamp them.
    EXPECT_EQ(JsonValue("18446744073709551615").getUnsignedInteger(), 18446744073709551615ull);
    EXPECT_EQ(JsonValue("9223372036854775809").getUnsignedInteger(), 9223372036854775809ull);
    EXPECT_EQ(JsonValue("9007199254740993").getInteger(), 9007199254740993ll);
}

TEST(JsonValueTest, NumberConversions)
{
    EXPECT_TRUE(std::isnan(JsonValue().getNumber()));
    EXPECT_EQ(JsonValue().getNumber(2.5), 2.5);
    EXPECT_EQ(JsonValue(true).getNumber(), 1.0);
    EXPECT_EQ(JsonValue("2.5e1x").getNumber(), 25.0);
    EXPECT_EQ(JsonValue("x").getNumber(3.0), 0.0);
    EXPECT_EQ(JsonValue(-4).getNumber(), -4.0);
}

TEST(JsonValueTest, ForgivingReadsNeverChangeTheValue)
{
    const JsonValue constNull;
    EXPECT_TRUE(constNull["x"].isNull());
    EXPECT_TRUE(constNull.isNull());

    JsonValue object = JsonValue::Object({{"a", 1}});
    EXPECT_TRUE(object["x"].isNull());
    EXPECT_EQ(object.getChildrenCount(), 2u);
    EXPECT_EQ(object.getObject().back().first, "x");

    JsonValue array = JsonValue::Array({1, 2, 3});
    EXPECT_TRUE(array[5].isNull());
    EXPECT_TRUE(array[-1].isNull());
    EXPECT_EQ(array.getChildrenCount(), 3u);
    EXPECT_EQ(array[2].getInteger(), 3);

    const JsonValue& chain = static_cast<const JsonValue&>(object)["a"]["b"][0];
    EXPECT_TRUE(chain.isNull());
    EXPECT_EQ(chain.getString(), "");
}

TEST(JsonValueTest, LostWritesAreNeverSeenLater)
{
    JsonValue value; // null: member access doesn't turn it into an object
    value["x"] = 5;
    EXPECT_TRUE(value.isNull());
    value.setObjectMember("y", 1);
    value.addArrayMember(2);
    value.getObject().emplace_back("z", JsonValue(3));
    value.getArray().push_back(JsonValue(4));
    value[3] = "lost";
    value.getStringReference() = "lost";
    EXPECT_TRUE(value.isNull());

    const JsonValue& fallback = static_cast<const JsonValue&>(value)["x"];
    EXPECT_TRUE(fallback.isNull());
    EXPECT_TRUE(static_cast<const JsonValue&>(value)[3].isNull());
    EXPECT_TRUE(static_cast<const JsonValue&>(value).getObject().empty());
    EXPECT_TRUE(static_cast<const JsonValue&>(value).getArray().empty());
    EXPECT_TRUE(value["x"].isNull());
    EXPECT_TRUE(value.getArray().empty());
}

TEST(JsonValueTest, SettersStartEmpty)
{
    JsonValue value = JsonValue::Object({{"a", 1}, {"b", 2}});
    value.setObject();
    EXPECT_TRUE(value.isObject());
    EXPECT_EQ(value.getChildrenCount(), 0u);

    value.setType(ValueType::String);
    EXPECT_EQ(value.getStringReference(), "");
    value.setInteger32(-5);
    EXPECT_TRUE(value.isSignedInteger());
    value.setUnsignedInteger32(5);
    EXPECT_TRUE(value.isUnsignedInteger());
    EXPECT_TRUE(value.isInteger());
    EXPECT_TRUE(value.isNumber());
    EXPECT_TRUE(value.isConvertibleToString());
    value.setNull();
    EXPECT_FALSE(value.isConvertibleToString());

    value.setString("abc");
    value.getStringReference() += "d";
    EXPECT_EQ(value.getString(), "abcd");
}

TEST(JsonValueTest, MembersKeepFirstPositionAndLastValue)
{
    JsonValue value = JsonValue::Object({{"a", 1}, {"b", 2}, {"a", 3}});
    ASSERT_EQ(value.getChildrenCount(), 2u);
    EXPECT_EQ(value.getObject()[0].first, "a");
    EXPECT_EQ(value["a"].getInteger(), 3);
    EXPECT_EQ(value.getObject()[1].first, "b");

    value.setObjectMember("b", JsonValue("x"));
    EXPECT_EQ(value.getObject()[1].second.getString(), "x");
    EXPECT_TRUE(value.hasObjectMember("a"));
    EXPECT_FALSE(value.hasObjectMember("A"));
    EXPECT_FALSE(JsonValue(1).hasObjectMember("a"));

    // Keys with a NUL byte are distinct from their prefix.
    value.setObjectMember(std::string_view("a\0b", 3), 7);
    EXPECT_EQ(value["a"].getInteger(), 3);
    EXPECT_EQ(value.getChildrenCount(), 3u);
}

TEST(JsonValueTest, ListConstructor)
{
    JsonValue object = {{"a", 1}, {"b", true}};
    ASSERT_TRUE(object.isObject());
    EXPECT_EQ(object["a"].getInteger(), 1);
    EXPECT_TRUE(object["b"].getBoolean());

    JsonValue array = {1, 2};
    ASSERT_TRUE(array.isArray());
    EXPECT_EQ(array.getChildrenCount(), 2u);

    JsonValue mixed = {{"a", 1}, 2};
    ASSERT_TRUE(mixed.isArray());
    ASSERT_TRUE(mixed[0].isArray());
    EXPECT_EQ(mixed[0][0].getString(), "a");

    JsonValue empty(std::initializer_list<JsonValue>{});
    EXPECT_TRUE(empty.isObject());
    JsonValue emptyArray(std::initializer_list<JsonValue>{}, true);
    EXPECT_TRUE(emptyArray.isArray());
    JsonValue forcedArray({{"a", 1}}, true);
    EXPECT_TRUE(forcedArray.isArray());
}

TEST(JsonValueTest, Equality)
{
    struct Case {
        JsonValue a;
        JsonValue b;
        bool equal;
    };
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {JsonValue(1), JsonValue(1u), true},
        {JsonValue(1), JsonValue(1.0), true},
        {JsonValue(1u), JsonValue(1.0), true},
        {JsonValue(0.1 + 0.2), JsonValue(0.3), true},
        {JsonValue(1e20), JsonValue(1e20 + 16384), false},
        {JsonValue(nan), JsonValue(nan), false},
        {JsonValue(inf), JsonValue(inf), false},
        {JsonValue(-1), JsonValue(18446744073709551615ull), false},
        {JsonValue(), JsonValue(), true},
        {JsonValue(), JsonValue(0), false},
        {JsonValue(true), JsonValue(1), false},
        {JsonValue("1"), JsonValue(1), false},
        {JsonValue("a"), JsonValue("a"), true},
        {JsonValue::Object({{"a", 1}, {"b", 2}}), JsonValue::Object({{"b", 2}, {"a", 1}}), true},
        {JsonValue::Object({{"a", 1}}), JsonValue::Object({{"a", 1}, {"b", 2}}), false},
        {JsonValue::Array({1, 2}), JsonValue::Array({2, 1}), false},
        {JsonValue::Array({1, 2}), JsonValue::Array({1u, 2.0}), true},
        {JsonValue::Array(), JsonValue::Object(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << static_cast<int>(c.a.getType()) << " vs " << static_cast<int>(c.b.getType());
        EXPECT_EQ(c.b == c.a, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(JsonValueTest, LargeIntegersCompareExactly)
{
    // Neighbouring 64-bit ids collapse to one double; they must stay distinct.
    EXPECT_NE(JsonValue(9007199254740993ull), JsonValue(9007199254740992ull));
    EXPECT_NE(JsonValue(18446744073709551615ull), JsonValue(18446744073709551614ull));
    EXPECT_NE(JsonValue(-9007199254740993ll), JsonValue(-9007199254740992ll));
    EXPECT_EQ(JsonValue(9007199254740993ll), JsonValue(9007199254740993ull));
    EXPECT_NE(JsonValue(9223372036854775807ll), JsonValue(9223372036854775808ull));
    // Against a double only the integer the double holds exactly is equal.
    EXPECT_NE(JsonValue(9007199254740993ull), JsonValue(9007199254740992.0));
    EXPECT_EQ(JsonValue(9007199254740994ull), JsonValue(9007199254740994.0));
    EXPECT_NE(JsonValue(18446744073709551615ull), JsonValue(18446744073709551616.0));
    EXPECT_EQ(JsonValue(-9223372036854775807ll - 1), JsonValue(-9223372036854775808.0));
}

TEST(JsonValueTest, CopyAndMove)
{
    JsonValue original = JsonValue::Object({{"a", JsonValue::Array({1, "x"})}});
    JsonValue copy(original);
    copy["a"].addArrayMember(3);
    EXPECT_EQ(original["a"].getChildrenCount(), 2u);
    EXPECT_EQ(copy["a"].getChildrenCount(), 3u);

    JsonValue text("abc");
    JsonValue taken(std::move(text));
    EXPECT_TRUE(text.isString()); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(text.getString(), "");
    EXPECT_EQ(taken.getString(), "abc");

    JsonValue five(5);
    JsonValue moved = std::move(five);
    EXPECT_EQ(five.getInteger(), 5); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved.getInteger(), 5);

    JsonValue array = JsonValue::Array({1});
    JsonValue target;
    target = std::move(array);
    EXPECT_TRUE(array.isArray()); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(array.getChildrenCount(), 0u);
    EXPECT_EQ(target.getChildrenCount(), 1u);
}

TEST(JsonValueTest, AssignFromOwnChildOrSelf)
{
    JsonValue value = JsonValue::Object({{"child", JsonValue::Object({{"x", 1}})}, {"other", 2}});
    value = value["child"];
    EXPECT_EQ(value, JsonValue::Object({{"x", 1}}));

    JsonValue nested = JsonValue::Array({JsonValue::Array({JsonValue::Array({"deep"})})});
    nested = std::move(nested[0][0]);
    EXPECT_EQ(nested, JsonValue::Array({"deep"}));

    JsonValue self = JsonValue::Object({{"a", 1}});
    JsonValue& alias = self;
    self = alias;
    EXPECT_EQ(self, JsonValue::Object({{"a", 1}}));
    self = std::move(alias);
    EXPECT_EQ(self, JsonValue::Object({{"a", 1}}));

    JsonValue member = JsonValue::Object({{"a", JsonValue::Array({1, 2})}});
    member.setObjectMember("b", member["a"]);
    EXPECT_EQ(member["b"], JsonValue::Array({1, 2}));
}

TEST(JsonValueTest, ValuesMoveBetweenThreads)
{
    JsonValue built;
    std::thread worker([&built] {
        JsonValue local = JsonValue::Object();
        for (int i = 0; i < 100; ++i)
            local.setObjectMember("k" + std::to_string(i), i);
        built = std::move(local);
    });
    worker.join();
    EXPECT_EQ(built.getChildrenCount(), 100u);
    EXPECT_EQ(built["k42"].getInteger(), 42);
}
