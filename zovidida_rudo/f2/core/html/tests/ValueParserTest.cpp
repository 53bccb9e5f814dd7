#include <gtest/gtest.h>

#include "f2/core/html/ValueParser.h"

namespace F2::html {
namespace {

using Tokens = std::vector<ValueParser::Token>;

TEST(ValueParserTest, Tokens)
{
    struct Case {
        const char* text;
        Tokens tokens;
    };
    const Case cases[] = {
        {"10px", {{"10", "px"}}},
        {"1.5em", {{"1.5", "em"}}},
        {"50%", {{"50", "%"}}},
        {"50%px", {{"50", "%"}, {"", "px"}}},
        {"0", {{"0", ""}}},
        {"line-through", {{"", "line-through"}}},
        {"inline-block", {{"", "inline-block"}}},
        {"1px solid #ff0000", {{"1", "px"}, {"", "solid"}, {"", "#ff0000"}}},
        {"rgba(0, 0, 0, 0.5) 2px", {{"", "rgba(0, 0, 0, 0.5)"}, {"2", "px"}}},
        {"solid rgb(1, 2, 3)", {{"", "solid"}, {"", "rgb(1, 2, 3)"}}},
        {"5% 10%", {{"5", "%"}, {"10", "%"}}},
        {"10 px", {{"10", ""}, {"", "px"}}},
        {"0.67em 0 0.67em 0", {{"0.67", "em"}, {"0", ""}, {"0.67", "em"}, {"0", ""}}},
        {"", {}},
        {"   ", {}},
        {",", {{"", ""}}},
        {"rgb(1, 2", {{"", "rgb(1, 2"}}},
        {"-5px 0", {{"-5", "px"}, {"0", ""}}},
        {"h1", {{"", "h"}, {"1", ""}}},
        {"1.5.5em", {{"1.5.5", "em"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueParser::extractValues(c.text), c.tokens) << c.text;
}

TEST(ValueParserTest, OneTokenReportsWhereItStopped)
{
    std::string value;
    std::string type;
    EXPECT_EQ(ValueParser::extractValueAndType(value, type, "12px solid", 0), 4u);
    EXPECT_EQ(value, "12");
    EXPECT_EQ(type, "px");
    value.clear();
    type.clear();
    EXPECT_EQ(ValueParser::extractValueAndType(value, type, "12px solid", 5), 10u);
    EXPECT_TRUE(value.empty());
    EXPECT_EQ(type, "solid");
}

} // namespace
} // namespace F2::html
