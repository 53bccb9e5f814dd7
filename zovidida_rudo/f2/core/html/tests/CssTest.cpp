#include <gtest/gtest.h>

#include "f2/core/Color.h"
#include "f2/core/html/Css.h"

namespace F2::html {
namespace {

TEST(CssVocabularyTest, TagNamesBothWays)
{
    struct Case {
        int id;
        const char* name;
    };
    const Case names[] = {{17, "a"},  {1, "root"}, {0, ""},  {2, ""},           {29, ""},
                          {-1, ""},   {3, "h1"},   {11, "b"}, {24, "blockquote"}, {28, "sub"}};
    for (const auto& c : names)
        EXPECT_EQ(css::TagName::idToString(c.id), c.name) << c.id;
    EXPECT_EQ(css::TagName::ID_TO_STRING().size(), 29u);

    EXPECT_EQ(css::TagName::stringToId("blockquote"), 24);
    EXPECT_EQ(css::TagName::stringToId("H1"), 0);
    EXPECT_EQ(css::TagName::stringToId("code"), 0);
    EXPECT_EQ(css::TagName::stringToId("li"), 21);
}

TEST(CssVocabularyTest, UnitsAreBareSuffixes)
{
    EXPECT_STREQ(css::StyleValue::PERCENT, "%");
    EXPECT_STREQ(css::StyleValue::PIXELS, "px");
    EXPECT_STREQ(css::StyleName::LIST_STYLE_TYPE, "list-style-type");
    EXPECT_STREQ(css::ClassSelector::HOVER, ":hover");
}

TEST(ParseStyleTest, Table)
{
    struct Case {
        const char* text;
        Declarations expected;
    };
    const Case cases[] = {
        {"color:red; font-size:12px", {{"color", "red"}, {"font-size", "12px"}}},
        {"COLOR : #FF0000 ;", {{"color", "#ff0000 "}}},
        {"color: red; color: blue", {{"color", "red"}}},
        {"font-family: 'Open Sans'; color: blue", {{"font-family", "open sans"}, {"color", "blue"}}},
        {"font-family: \"Open  Sans\"", {{"font-family", "open sans"}}},
        {"margin: -5px 0", {{"margin", "-5px 0"}}},
        {"width: 50% !important", {{"width", "50% important"}}},
        {"background: url(img/a.png)", {{"background", "url(imga.png)"}}},
        {"color:", {}},
        {"color", {}},
        {"", {}},
        {"-webkit-box: x", {{"webkit-box", "x"}}},
        {"color:;font-size:12px", {{"color", "font-size12px"}}},
        {"color: 'red", {{"color", "red"}}},
        {"color:\tr\xC3\xA9" "d\n", {{"color", "rd"}}},
    };
    for (const auto& c : cases) {
        Declarations out;
        css::parseStyle(c.text, out);
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(ParseStyleTest, EntriesAlreadyInTheMapStay)
{
    Declarations out{{"color", "green"}};
    css::parseStyle("color: red; width: 2px", out);
    EXPECT_EQ(out.at("color"), "green");
    EXPECT_EQ(out.at("width"), "2px");
}

TEST(ParseStyleTest, OrderOfTheNamesAdded)
{
    Declarations out{{"margin", "1px"}};
    std::vector<std::string> order;
    css::parseStyle("margin-top: 2px; border: 1px solid red; margin: 3px; margin-top: 4px; padding: 0", out, &order);
    EXPECT_EQ(order, (std::vector<std::string>{"margin-top", "border", "padding"}));
    EXPECT_EQ(out.at("margin"), "1px");
}

TEST(ParseStyleTest, ReadColourThroughTheColourReader)
{
    Declarations out;
    css::parseStyle("COLOR : #FF0000 ;", out);
    bool ok = false;
    const Color red = Color::FromCSSString(out.at("color"), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(red, Color(255, 0, 0, 255));
}

} // namespace
} // namespace F2::html
