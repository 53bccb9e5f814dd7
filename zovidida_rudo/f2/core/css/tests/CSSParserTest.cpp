#include "f2/core/css/CSSParser.h"

#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

namespace F2::core::css {
namespace {

CSSValuePtr parse(const std::string& text)
{
    return CSSParser::ParseValue(text.data(), text.size());
}

// A compact description of a value, so one table covers the shapes the parser builds.
std::string describe(const CSSValuePtr& value)
{
    if (!value)
        return "null";
    char number[64];
    switch (value->getType()) {
    case CSSValueType::String:
        return "s:" + static_cast<const CSSString&>(*value).getValue();
    case CSSValueType::Number:
        std::snprintf(number, sizeof number, "n:%g", static_cast<const CSSNumber&>(*value).getValue());
        return number;
    case CSSValueType::Angle:
        std::snprintf(number, sizeof number, "a:%.4f", static_cast<const CSSAngle&>(*value).getValue());
        return number;
    case CSSValueType::Distance: {
        const auto& distance = static_cast<const CSSDistance&>(*value);
        std::snprintf(number, sizeof number, "d%d:%g", distance.getUnit(), distance.getValue());
        return number;
    }
    case CSSValueType::Color: {
        const Color c = static_cast<const CSSColor&>(*value).getValue();
        return "c:" + getHexRgba(c.r, c.g, c.b, c.a);
    }
    case CSSValueType::Array: {
        std::string text = "[";
        for (const auto& element : static_cast<const CSSArray&>(*value).getValue())
            text += (text.size() > 1 ? " " : "") + describe(element);
        return text + "]";
    }
    case CSSValueType::Function: {
        const auto& function = static_cast<const CSSFunction&>(*value);
        std::string text = function.getName() + "(";
        bool first = true;
        for (const auto& argument : function.getArguments()->getValue()) {
            text += (first ? "" : ", ") + describe(argument);
            first = false;
        }
        return text + ")";
    }
    }
    return "?";
}

TEST(CSSParser, ReadsEachKindOfValue)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"3", "n:3"},
        {"-2.5", "n:-2.5"},
        {"+.5", "n:0.5"},
        {"1e2", "n:100"},
        {"3px", "d0:3"},
        {"1in", "d0:96"},
        {"72pt", "d0:96"},
        {"2.54cm", "d0:96"},
        {"50%", "d1:50"},
        {"2em", "d2:2"},
        {"2EM", "d2:2"},
        {"90deg", "a:1.5708"},
        {"200grad", "a:3.1416"},
        {"1rad", "a:1.0000"},
        {"0.5turn", "a:3.1416"},
        {"#abc", "c:AABBCCFF"},
        {"#11223344", "c:11223344"},
        {"red", "c:FF0000FF"},
        {"DarkBlue", "c:00008BFF"},
        {"transparent", "c:00000000"},
        {"rgb(255, 0, 12)", "c:FF000CFF"},
        {"rgba(10, 20, 30, 0.5)", "c:0A141E80"},
        {"rgb(100%, 0%, 0%)", "c:FF0000FF"},
        {"solid", "s:solid"},
        {"\"quoted, text\"", "s:quoted, text"},
        {"'it\\'s'", "s:it's"},
        {"  1px  solid   red ", "[d0:1 s:solid c:FF0000FF]"},
        {"pen()", "pen()"},
        {"pen(red, 2)", "pen(c:FF0000FF, n:2)"},
        {"linear-gradient(to top left, red 10px, blue 50%)",
         "linear-gradient([s:to s:top s:left], [c:FF0000FF d0:10], [c:0000FFFF d1:50])"},
        {"f(g(1), h(x y))", "f(g(n:1), h([s:x s:y]))"},
        {"a, b", "[s:a s:b]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(parse(c.text)), c.expected) << c.text;
}

TEST(CSSParser, AnythingElseIsNull)
{
    const char* cases[] = {
        "",        "   ",      "3furlongs", "#12345", "#abcg",  "red;", "f(",     "f(1,",
        "f(1,,2)", "f(1) x)",  "\"open",    "1px)",   "@media", "{",    "10px;", "1e999",  "f(1))", "rgb(a, b, c)",
    };
    for (const char* text : cases)
        EXPECT_EQ(parse(text), nullptr) << text;
    EXPECT_EQ(CSSParser::ParseValue(nullptr, 4), nullptr);
}

TEST(CSSParser, ConvertsUnitsColoursAndFunctionArguments)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"12px", "d0:12"},
        {"1.5em", "d2:1.5"},
        {"1in", "d0:96"},
        {"2.54cm", "d0:96"},
        {"25.4mm", "d0:96"},
        {"72pt", "d0:96"},
        {"6pc", "d0:96"},
        {"90deg", "a:1.5708"},
        {"100grad", "a:1.5708"},
        {"0.25turn", "a:1.5708"},
        {"1.5707963267948966rad", "a:1.5708"},
        {"7", "n:7"},
        {"3ex", "null"},
        {"2s", "null"},
        {"20ms 3ex", "null"},
        {"#f00", "c:FF0000FF"},
        {"1px solid red", "[d0:1 s:solid c:FF0000FF]"},
        {"redirect", "s:redirect"},
        {"rgba(255, 0, 0, 0.5)", "c:FF000080"},
        {"rgb(0, 128, 255)", "c:0080FFFF"},
        {"rgb(300, -5, 0)", "c:FF0000FF"},
        {"rgb(255, 0)", "null"},
        {"rgb(255 0 0)", "null"},
        {"rgb(1e999, 0, 0)", "null"},
        {"rgba(1, 2, 3, 1e999)", "null"},
        {"pen(red, 2px)", "pen(c:FF0000FF, d0:2)"},
        {"f()", "f()"},
        {"linear-gradient(90deg, red 0%, blue 100%)", "linear-gradient(a:1.5708, [c:FF0000FF d1:0], [c:0000FFFF d1:100])"},
        {"f(a 3ex, 2s, b / c)", "f(s:a, [s:b s:c])"},
        {"url(x.png) 'q'", "[s:x.png s:q]"},
        {"1e307in", "null"},
        {"-1e308turn", "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(parse(c.text)), c.expected) << c.text;

    const auto angle = parse("90deg");
    ASSERT_NE(angle, nullptr);
    EXPECT_DOUBLE_EQ(static_cast<const CSSAngle&>(*angle).getValue(), std::numbers::pi / 2);
}

TEST(CSSParser, ALengthOfZeroReadsUpToTheFirstNul)
{
    EXPECT_EQ(describe(CSSParser::ParseValue("3px\0ignored", 0)), "d0:3");
    const char text[] = {'4', 'p', 'x', '\0', 'z'};
    EXPECT_EQ(describe(CSSParser::ParseValue(text, 0)), "d0:4");
    EXPECT_EQ(CSSParser::ParseValue("", 0), nullptr);
}

TEST(CSSParser, TakesExactlyTheGivenLength)
{
    const char text[] = "2px garbage";
    EXPECT_EQ(describe(CSSParser::ParseValue(text, 3)), "d0:2");
}

TEST(CSSParser, DeepNestingIsRefusedNotOverflowed)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "f(";
    EXPECT_EQ(parse(deep), nullptr);
    std::string nested = "f(f(f(1)))";
    EXPECT_EQ(describe(parse(nested)), "f(f(f(n:1)))");
}

} // namespace
} // namespace F2::core::css
