#include "f2/core/css/CSSSyntax.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "f2/core/css/CSSTokenizer.h"

namespace F2::core::css {
namespace {

// "type:value" per token, white space as "_".
std::string tokens(std::string_view text)
{
    static const char* const Names[] = { "ident", "fn", "at", "hash", "str", "badstr", "url", "badurl", "delim", "num",
        "pct", "dim", "ur", "_", "<!--", "-->", ":", ";", ",", "[", "]", "(", ")", "{", "}", "end" };
    std::string out;
    for (const Token& t : Tokenize(text)) {
        if (!out.empty())
            out += ' ';
        out += Names[static_cast<int>(t.type)];
        if (!t.value.empty())
            out += ":" + t.value;
        if (t.type == TokenType::Number || t.type == TokenType::Percentage || t.type == TokenType::Dimension) {
            char number[32];
            std::snprintf(number, sizeof number, "=%g%s", t.number, t.integer ? "i" : "");
            out += number;
        }
    }
    return out;
}

TEST(CSSTokenizer, SplitsTextAfterTheSyntaxRules)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        { "a{b:1px}", "ident:a { ident:b : dim:px=1i } end" },
        { "/* c */x /**/ y", "ident:x _ _ ident:y end" },
        { "#a1 #1a", "hash:a1 _ hash:1a end" },
        { "50% -.5e1 +3", "pct=50i _ num=-5 _ num=3i end" },
        { "2n+1", "dim:n=2i num=1i end" },
        { "\"a\\\"b\" 'c", "str:a\"b _ str:c end" },
        { "\"broken\nx", "badstr:broken _ ident:x end" },
        { "url( x.png ) url(\"y\")", "url:x.png _ fn:url str:y ) end" },
        { "url(a b)", "badurl end" },
        { "\\31 a", "ident:1a end" },
        { "@media --x", "at:media _ ident:--x end" },
        { "<!-- -->", "<!-- _ --> end" },
        { "u+0-7F", "ur end" },
        { "rgba(1,2)", "fn:rgba num=1i , num=2i ) end" },
        { "1e999", "num=inf end" },
        { "/* open", "end" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokens(c.text), c.expected) << c.text;
}

TEST(CSSTokenizer, CountsLinesForErrors)
{
    const auto list = Tokenize("a\nb\r\nc\rd");
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list[0].line, 1u);
    EXPECT_EQ(list[2].line, 2u);
    EXPECT_EQ(list[4].line, 3u);
    EXPECT_EQ(list[6].line, 4u);
}

// "name" for a type, ".c" "#i" ":p" "::e" "[a=v]" per item, and the relation after a compound.
std::string chain(const SelectorChain& selector)
{
    std::string out;
    for (const auto& item : selector.items) {
        switch (item.match) {
        case SelectorMatch::Tag:
            out += item.name;
            break;
        case SelectorMatch::Id:
            out += "#" + item.value;
            break;
        case SelectorMatch::Class:
            out += "." + item.value;
            break;
        case SelectorMatch::PseudoClass:
            out += ":" + item.value;
            if (!item.selectorList.empty())
                out += "{" + chain(item.selectorList.front()) + "}";
            else if (!item.argument.empty())
                out += item.argument;
            break;
        case SelectorMatch::PseudoElement:
            out += "::" + item.value;
            break;
        case SelectorMatch::AttributeSet:
            out += "[" + item.name + "]";
            break;
        default:
            out += "[" + item.name + "~" + std::to_string(static_cast<int>(item.match)) + item.value + "]";
            break;
        }
        static const char* const Relations[] = { "", " <desc< ", " <child< ", " <adj< ", " <sib< " };
        out += Relations[static_cast<int>(item.relation)];
    }
    return out;
}

TEST(CSSSyntax, SelectorChainsListTheRightmostCompoundFirst)
{
    struct Case {
        const char* text;
        const char* expected;
        std::uint64_t specificity;
    };
    const Case cases[] = {
        { "panel", "panel", 0x1 },
        { "*", "*", 0 },
        { "#pRegulatorIcons.right_tag > panel", "panel <child< #pRegulatorIcons.right_tag", 0x10101 },
        { "a b+c~d", "d <sib< c <adj< b <desc< a", 4 },
        { "a  >  b", "b <child< a", 2 },
        { "view_tree_row:header-row:hover", "view_tree_row:header-row:hover", 0x201 },
        { "li:nth-child( 2n + 1 )", "li:nth-child(2n + 1", 0x101 },
        { "x:not(.a .b)", "x:not({.b <desc< .a}", 0x101 },
        { "[isVisible=\"true\"][k]", "[isVisible~6true][k]", 0x200 },
        { "[a~=b][c|=d][e*=f][g^=h][i$=j]", "[a~8b][c~9d][e~10f][g~11h][i~12j]", 0x500 },
        { "p::before:after", "p::before::after", 0x3 },
    };
    for (const auto& c : cases) {
        const auto parsed = CSSSyntax::ParseSelectors(c.text);
        ASSERT_EQ(parsed.selectors.size(), 1u) << c.text;
        EXPECT_EQ(chain(parsed.selectors[0]), c.expected) << c.text;
        EXPECT_EQ(parsed.selectors[0].specificity(), c.specificity) << c.text;
        EXPECT_TRUE(parsed.errors.empty()) << c.text;
    }
}

TEST(CSSSyntax, SpecificitySaturatesEachByte)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "#i" + std::to_string(i) + ".c" + std::to_string(i) + "[a]";
    text += "x";
    text = "x " + text.substr(0, text.size() - 1) + " y";
    const auto parsed = CSSSyntax::ParseSelectors(text);
    ASSERT_EQ(parsed.selectors.size(), 1u);
    EXPECT_EQ(parsed.selectors[0].specificity(), 0xFFFF02u);
}

TEST(CSSSyntax, BadSelectorsDropTheWholeList)
{
    for (const char* text :
        { "a,", ",a", "a > ", "a..b", "#1x", "a[b", "a:not(", "ns|a", "a ! b", "a:", "a:nth-child(" }) {
        const auto parsed = CSSSyntax::ParseSelectors(text);
        EXPECT_TRUE(parsed.selectors.empty()) << text;
        EXPECT_FALSE(parsed.errors.empty()) << text;
    }
    EXPECT_EQ(CSSSyntax::ParseSelectors("a, .b").selectors.size(), 2u);
}

TEST(CSSSyntax, StyleSheetKeepsRulesImportsAndMediaListsInOrder)
{
    const auto sheet = CSSSyntax::ParseStyleSheet(R"(
        @import "palette.css";
        @import url(main.css) screen, (theme: white);
        a, b > c { h: 20; color: red !important; }
        @media not print and (min-width: 100px), (aspect-ratio: 16/9) and (portrait-mode) {
            .x { w: 1px 2px; }
            .y { }
        }
        @font-face { font-family: x; }
        @keyframes spin { from { a: 1 } }
        @custom-thing foo;
        d { }
    )");
    EXPECT_TRUE(sheet.errors.empty()) << sheet.errors.front().message;
    ASSERT_EQ(sheet.imports.size(), 2u);
    EXPECT_EQ(sheet.imports[0].href, "palette.css");
    EXPECT_TRUE(sheet.imports[0].media.empty());
    EXPECT_EQ(sheet.imports[1].href, "main.css");
    ASSERT_EQ(sheet.imports[1].media.size(), 2u);
    EXPECT_EQ(sheet.imports[1].media[0].mediaType, "screen");
    EXPECT_EQ(sheet.imports[1].media[1].expressions[0].feature, "theme");

    ASSERT_EQ(sheet.rules.size(), 6u);
    const Rule& style = sheet.rules[0];
    EXPECT_EQ(style.kind, Rule::Kind::Style);
    ASSERT_EQ(style.selectors.size(), 2u);
    EXPECT_EQ(chain(style.selectors[1]), "c <child< b");
    ASSERT_EQ(style.declarations.size(), 2u);
    EXPECT_EQ(style.declarations[0].property, "h");
    EXPECT_TRUE(style.declarations[0].values[0].isInteger);
    EXPECT_TRUE(style.declarations[1].important);
    EXPECT_EQ(style.declarations[1].values[0].text, "red");

    const Rule& media = sheet.rules[1];
    EXPECT_EQ(media.kind, Rule::Kind::Media);
    ASSERT_EQ(media.media.size(), 2u);
    EXPECT_EQ(media.media[0].restrictor, MediaQueryData::Restrictor::Not);
    EXPECT_EQ(media.media[0].mediaType, "print");
    ASSERT_EQ(media.media[0].expressions.size(), 1u);
    EXPECT_EQ(media.media[0].expressions[0].feature, "min-width");
    EXPECT_EQ(media.media[0].expressions[0].value, "100px");
    ASSERT_EQ(media.media[1].expressions.size(), 2u);
    EXPECT_EQ(media.media[1].expressions[0].value, "16/9");
    EXPECT_FALSE(media.media[1].expressions[1].value.has_value());
    ASSERT_EQ(media.rules.size(), 2u);
    EXPECT_EQ(media.rules[0].declarations[0].values.size(), 2u);

    EXPECT_EQ(sheet.rules[2].kind, Rule::Kind::FontFace);
    EXPECT_EQ(sheet.rules[2].declarations.size(), 1u);
    EXPECT_EQ(sheet.rules[3].kind, Rule::Kind::Keyframes);
    // An at-rule nobody reads is kept under its own name, so the reader can say which it skips.
    EXPECT_EQ(sheet.rules[4].kind, Rule::Kind::Unknown);
    EXPECT_EQ(sheet.rules[4].name, "custom-thing");
    EXPECT_EQ(chain(sheet.rules[5].selectors[0]), "d");
}

TEST(CSSSyntax, ErrorsDropOnlyWhatTheyTouchAndCarryTheirLine)
{
    const auto sheet = CSSSyntax::ParseStyleSheet("a { h 20; w: 1; x: ; y: 1 2,; }\n"
                                                  "b..c { w: 2 }\n"
                                                  "@import \"late.css\";\n"
                                                  "d { w: 3 }");
    ASSERT_EQ(sheet.rules.size(), 2u);
    ASSERT_EQ(sheet.rules[0].declarations.size(), 1u);
    EXPECT_EQ(sheet.rules[0].declarations[0].property, "w");
    EXPECT_EQ(chain(sheet.rules[1].selectors[0]), "d");
    EXPECT_TRUE(sheet.imports.empty());
    ASSERT_GE(sheet.errors.size(), 4u);
    EXPECT_EQ(sheet.errors[0].line, 1u);
    bool sawLineTwo = false, sawLineThree = false;
    for (const auto& e : sheet.errors) {
        sawLineTwo |= e.line == 2;
        sawLineThree |= e.line == 3;
    }
    EXPECT_TRUE(sawLineTwo);
    EXPECT_TRUE(sawLineThree);
}

TEST(CSSSyntax, ValueListsKeepTypesRawTextAndCommaOperators)
{
    const auto parsed
        = CSSSyntax::ParseValues("linear-gradient(90deg, #ff0 0%, blue 20ms) 'q' url(a.png) 7 7.0 3furlongs a/b");
    ASSERT_TRUE(parsed.values.has_value());
    const auto& values = *parsed.values;
    ASSERT_EQ(values.size(), 8u); // the unknown unit is left out
    const Value& gradient = values[0];
    EXPECT_EQ(gradient.unit, Value::Unit::Function);
    EXPECT_EQ(gradient.text, "linear-gradient(");
    ASSERT_EQ(gradient.arguments.size(), 7u);
    EXPECT_EQ(gradient.arguments[0].unit, Value::Unit::Deg);
    EXPECT_EQ(gradient.arguments[1].unit, Value::Unit::Operator);
    EXPECT_EQ(gradient.arguments[1].op, ',');
    EXPECT_EQ(gradient.arguments[2].unit, Value::Unit::Hash);
    EXPECT_EQ(gradient.arguments[2].text, "ff0");
    EXPECT_EQ(gradient.arguments[3].text, "0%");
    EXPECT_EQ(gradient.arguments[6].unit, Value::Unit::Ms);
    EXPECT_EQ(gradient.arguments[6].text, "20ms");
    EXPECT_EQ(values[1].unit, Value::Unit::String);
    EXPECT_EQ(values[1].text, "q");
    EXPECT_EQ(values[2].unit, Value::Unit::Uri);
    EXPECT_TRUE(values[3].isInteger);
    EXPECT_FALSE(values[4].isInteger);
    EXPECT_EQ(values[6].op, '/');

    for (const char* bad : { "a;", "{", "f(1,,2)", "f(", ",a", "a,", "@x", "a !b", "(1)", "[a]" })
        EXPECT_FALSE(CSSSyntax::ParseValues(bad).values.has_value()) << bad;
}

TEST(CSSSyntax, NumbersBecomeIntegersOnlyWhenFiniteAndInRange)
{
    const auto parsed = CSSSyntax::ParseValues("1e999 -1e999 9.3e18 -7.9 42");
    ASSERT_TRUE(parsed.values.has_value());
    const auto& v = *parsed.values;
    EXPECT_FALSE(v[0].toInteger());
    EXPECT_FALSE(v[1].toInteger());
    EXPECT_FALSE(v[2].toInteger());
    EXPECT_EQ(v[3].toInteger(), -7);
    EXPECT_EQ(v[4].toInteger(), 42);
}

TEST(CSSSyntax, NestingAndLengthAreBounded)
{
    auto nested = [](const char* open, const char* close, int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += open;
        for (int i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    // Just under the bound parses; past it fails cleanly, without recursing to the end.
    EXPECT_TRUE(CSSSyntax::ParseValues(nested("f(", ")", MaxNesting - 1)).values.has_value());
    EXPECT_FALSE(CSSSyntax::ParseValues(nested("f(", ")", MaxNesting)).values.has_value());
    EXPECT_FALSE(CSSSyntax::ParseValues(nested("f(", ")", 200000)).values.has_value());
    EXPECT_TRUE(CSSSyntax::ParseSelectors("a" + nested(":not(", ")", 5)).selectors.empty()); // empty inner list
    EXPECT_EQ(CSSSyntax::ParseSelectors("a" + nested(":not(b", ")", 10)).selectors.size(), 1u);
    EXPECT_TRUE(CSSSyntax::ParseSelectors("a" + nested(":not(b", ")", 100000)).selectors.empty());
    EXPECT_TRUE(CSSSyntax::ParseSelectors("a:nth-child" + nested("(", ")", 100000)).selectors.empty());

    const auto deepSheet = CSSSyntax::ParseStyleSheet("a{} " + nested("@media x {", "}", 100000));
    EXPECT_FALSE(deepSheet.complete);
    EXPECT_TRUE(deepSheet.rules.empty());
    const auto deepBlock = CSSSyntax::ParseStyleSheet("a { b: " + nested("[", "]", 100000) + " }");
    EXPECT_FALSE(deepBlock.complete);

    const std::string longText(MaxInputLength + 1, 'a');
    EXPECT_FALSE(CSSSyntax::ParseStyleSheet(longText).complete);
    EXPECT_FALSE(CSSSyntax::ParseValues(longText).values.has_value());
    EXPECT_TRUE(CSSSyntax::ParseSelectors(longText).selectors.empty());
}

TEST(CSSSyntax, MediaListsReadEachQueryOnItsOwn)
{
    const auto list = CSSSyntax::ParseMediaList("only screen, not (platform: macos), (theme white), , print and");
    ASSERT_EQ(list.media.size(), 5u);
    EXPECT_EQ(list.media[0].restrictor, MediaQueryData::Restrictor::Only);
    EXPECT_EQ(list.media[1].restrictor, MediaQueryData::Restrictor::Not);
    EXPECT_EQ(list.media[1].expressions[0].value, "macos");
    // Unreadable queries match nothing and leave the rest standing.
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(list.media[i].restrictor, MediaQueryData::Restrictor::Not) << i;
        EXPECT_EQ(list.media[i].mediaType, "all") << i;
    }
    EXPECT_EQ(list.errors.size(), 3u);
    EXPECT_TRUE(CSSSyntax::ParseMediaList("  ").media.empty());
}

} // namespace
} // namespace F2::core::css
