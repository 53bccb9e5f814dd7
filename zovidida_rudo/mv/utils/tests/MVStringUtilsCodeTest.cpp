#include "mv/utils/MVStringUtils.h"

#include <gtest/gtest.h>

#include <random>

namespace F2 {
namespace {

using S = MVStringUtils;
using V = std::vector<std::string>;
constexpr size_t npos = std::string::npos;

TEST(MVStringUtilsCode, IsInsideQuotes)
{
    struct Case {
        std::string text;
        size_t position;
        bool inside;
    };
    const Case cases[] = {
        {"ab\"cdef", 5, true},
        {"ab\\\"cdef", 5, false},    // an escaped quote opens nothing
        {"\"abc", 0, false},         // position 0 is never inside
        {"\"abc", 2, true},          // a quote at the first position counts
        {"a\"b\"c", 4, false},
        {"a\"b\"c", 3, true},
        {"\"", 0, false},
        {"a\"b", 3, false},          // past the end
        {"a\"\\\\\"b", 5, true},     // a backslash does not escape a backslash: \\" is still escaped
    };
    for (const auto& c : cases)
        EXPECT_EQ(S::isInsideQuotes(c.text, c.position), c.inside) << c.text << " @" << c.position;
}

TEST(MVStringUtilsCode, FindInCode)
{
    EXPECT_EQ(S::findInCode("x=\"a,b\",c", ",", 0), 7u);
    EXPECT_EQ(S::findInCode("a,b", ",", 2), npos);
    EXPECT_EQ(S::findInCode("a,b", ",", 9), npos);
    EXPECT_EQ(S::findInCode("\"a,b\"", ",", 0), npos);
}

TEST(MVStringUtilsCode, SplitInCodeSlowAndFast)
{
    struct Case {
        std::string text;
        std::string delimiter;
        V pieces;
    };
    const Case cases[] = {
        {"a=1&b=\"x&y\"&c", "&", {"a=1", "b=\"x&y\"", "c"}},
        {"a,,b", ",", {"a", "", "b"}},
        {",", ",", {"", ""}},
        {"abc", ",", {"abc"}},
        {"a;;b;;;c", ";;", {"a", "b", ";c"}},
        {"\"a,b\",c", ",", {"\"a,b\"", "c"}},
        {"a\\\",b", ",", {"a\\\"", "b"}},
    };
    for (auto c : cases) {
        EXPECT_EQ(S::splitInCodeSlow(c.text, c.delimiter), c.pieces) << c.text;
        EXPECT_EQ(S::splitInCode(c.text, c.delimiter), c.pieces) << c.text;
    }
    std::string empty;
    EXPECT_EQ(S::splitInCodeSlow(empty, ","), V{""});
    EXPECT_EQ(S::splitInCode(empty, ","), V{});
    std::string text = "a,b";
    EXPECT_EQ(S::splitInCodeSlow(text, ""), V{"a,b"});
    EXPECT_EQ(S::splitInCode(text, ""), V{"a,b"});
}

// The one-pass split must give the slow split's pieces on any text. The one documented
// difference, a quote-led delimiter at the first position, is left out of the comparison.
TEST(MVStringUtilsCode, SplitInCodeAgreesWithSlowOnRandomTexts)
{
    const std::string alphabet = "a,\"\\; {}";
    const std::string delimiters[] = {",", ";", ";;", "\\", "a,", ",\"", "\"", "\"a"};
    std::mt19937 random(2024);
    size_t compared = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (size_t k = 1 + random() % 16; k > 0; --k)
            text.push_back(alphabet[random() % alphabet.size()]);
        const std::string& delimiter = delimiters[random() % std::size(delimiters)];
        if (delimiter.front() == '"' && text.compare(0, delimiter.size(), delimiter) == 0)
            continue;
        ++compared;
        std::string copy = text;
        ASSERT_EQ(S::splitInCode(text, delimiter), S::splitInCodeSlow(copy, delimiter))
            << "text [" << text << "] delimiter [" << delimiter << "]";
    }
    EXPECT_GT(compared, 15000u);
}

TEST(MVStringUtilsCode, SplitOutsideBlocks)
{
    std::string text = "a,{b,c},d";
    EXPECT_EQ(S::splitInCode2(text, ",", "{", "}"), (V{"a", "{b,c}", "d"}));
    std::string nested = "f(a,[b,c]),g(\"),\")";
    EXPECT_EQ(S::splitInCode3Slow(nested, ",", "(", ")", "[", "]"), (V{"f(a,[b,c])", "g(\"),\")"}));
    std::string block = "x{a}y";
    EXPECT_TRUE(S::isInsideBlock(block, 2, "{", "}"));
    EXPECT_FALSE(S::isInsideBlock(block, 4, "{", "}"));
    EXPECT_FALSE(S::isInsideBlock(block, 0, "{", "}"));
    std::string quoted = "\"{\"a";
    EXPECT_FALSE(S::isInsideBlock(quoted, 3, "{", "}")); // the brace is inside a string
}

TEST(MVStringUtilsCode, SplitInCode3)
{
    V pieces{"kept"};
    S::splitInCode3("a,{b,c},[d,e],\"f,g\"", pieces);
    EXPECT_EQ(pieces, (V{"kept", "a", "{b,c}", "[d,e]", "\"f,g\""}));

    V more;
    S::splitInCode3("a,b}c,d", more); // a negative depth blocks splitting
    EXPECT_EQ(more, (V{"a", "b}c,d"}));

    V escaped;
    S::splitInCode3("\"a\\\",b\",c", escaped);
    EXPECT_EQ(escaped, (V{"\"a\\\",b\"", "c"}));

    V zero;
    S::splitInCode3(std::string("a,b\0,c", 6), zero); // the scan ends at a zero byte
    EXPECT_EQ(zero, (V{"a", std::string("b\0,c", 4)}));

    V empty;
    S::splitInCode3("", empty);
    EXPECT_EQ(empty, V{""});
}

TEST(MVStringUtilsCode, GetFirstQuotation)
{
    EXPECT_EQ(S::getFirstQuotation("x=\"abc\" y=\"d\""), "abc");
    EXPECT_EQ(S::getFirstQuotation("\"a\\\"b\"c"), "a\\\"b");
    EXPECT_EQ(S::getFirstQuotation("none"), "");
    EXPECT_EQ(S::getFirstQuotation("x\"open"), "open");
    EXPECT_EQ(S::getFirstQuotation("\"\""), "");
}

TEST(MVStringUtilsCode, ClosureWordsAndSymbols)
{
    EXPECT_EQ(S::findClosure("(a(b)c)d", 1, '(', ')'), 6u);
    EXPECT_EQ(S::findClosure("(a(b", 1, '(', ')'), 3u);
    EXPECT_EQ(S::findClosure("(a)", 10, '(', ')'), 2u);
    EXPECT_EQ(S::findClosure("", 0, '(', ')'), npos);

    EXPECT_EQ(S::endOfWord("abc def", 0), 2u);
    EXPECT_EQ(S::endOfWord("abc", 0), 2u);
    EXPECT_EQ(S::endOfWord("ab(c", 1), 1u);
    EXPECT_EQ(S::endOfWord("a b", 1), 0u);
    EXPECT_EQ(S::endOfWord("abc", 7), 2u);

    EXPECT_EQ(S::findNextSymbolPos("a.b.c", '.', 2), 3u);
    EXPECT_EQ(S::findNextSymbolPos("abc", '.', 0), npos);
    EXPECT_EQ(S::findPrevSymbolPos("a.b.c", '.', 2), 1u);
    EXPECT_EQ(S::findPrevSymbolPos("a.b.c", '.', 3), 3u);
    EXPECT_EQ(S::findPrevSymbolPos("abc", '.', 2), npos);
    EXPECT_EQ(S::findPrevSymbolPos("a.b", '.', 99), 1u); // past the end: clamped, never read beyond
    EXPECT_EQ(S::findPrevSymbolPos("", '.', 0), npos);
}

TEST(MVStringUtilsCode, CleanComments)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a = 1 // note\nb = 2", "a = 1 \nb = 2"},
        {"url=http://x.com/a // c", "url=http://x.com/a "},
        {"u=https://x.com", "u=https://x.com"},
        {"x /* a */ y", "x  y"},
        {"x /* a", "x "},
        {"a/*/b", "ab"},
        {"a/**/b/**/c", "abc"},
        {"/* a // b\n c */d", "d"}, // the line comment cuts the block's first line first
        {"s = \"// in quotes\"", "s = \""},
        {"//", ""},
        {"", ""},
    };
    for (const auto& [text, result] : cases) {
        std::string t = text;
        S::cleanComments(t);
        EXPECT_EQ(t, result) << text;
    }
}

// Removing a comment must not join the text on either side into a new opener: that text was never
// a comment and is kept, with a blank where the comment was.
TEST(MVStringUtilsCode, CleanCommentsNeverJoinsNeighboursIntoAnOpener)
{
    const std::pair<std::string, std::string> cases[] = {
        {"http://*c*/*x", "http:/ *x"},
        {"u=https://*c*/*/y", "u=https:/ */y"},
        {"http://*a*/*/*b*/c", "http:/ *c"}, // the scan goes on after the blank
        {"p/ /*c*/*q", "p/ *q"}, // no join: nothing added
        {"a/**/b", "ab"},
    };
    for (const auto& [text, result] : cases) {
        std::string t = text;
        S::cleanComments(t);
        EXPECT_EQ(t, result) << text;
        EXPECT_EQ(t.find("/*"), std::string::npos) << text;
        std::string again = t;
        S::cleanComments(again);
        EXPECT_EQ(again, t) << "cleaning twice changes " << text;
    }
}

} // namespace
} // namespace F2
