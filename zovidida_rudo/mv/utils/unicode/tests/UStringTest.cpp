#include "mv/utils/unicode/UString.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace F2 {
namespace {

// U+1F600 as UTF-8, UTF-16 and UTF-32.
const std::string kGrinUtf8 = "\xF0\x9F\x98\x80";
const std::u16string kGrinUnits = u"\xD83D\xDE00";

class TurkishLocaleGuard {
public:
    ~TurkishLocaleGuard() { UString::setLocale("en"); }
};

TEST(UStringConversion, SurrogatePairs)
{
    const UString grin(kGrinUtf8);
    EXPECT_EQ(grin.length(), 2u);
    EXPECT_EQ(grin.get(), kGrinUnits);
    EXPECT_EQ(grin.toUtf8(), kGrinUtf8);
    ASSERT_EQ(grin.toUTF32().size(), 1u);
    EXPECT_EQ(grin.toUTF32()[0], U'\U0001F600');
    EXPECT_EQ(UString(std::u32string(U"\U0001F600")).get(), kGrinUnits);

    // Cutting a pair leaves lone surrogates, which read back as "?".
    EXPECT_EQ(grin.left(1).get(), u"\xD83D");
    EXPECT_EQ(grin.left(1).toUtf8(), "?");
    EXPECT_EQ(grin.right(1).toUtf8(), "?");
    EXPECT_EQ(grin.left(1).toUTF32(), U"?");
    // Low before high is no pair.
    EXPECT_EQ(UString(std::u16string(u"\xDE00\xD83D")).toUtf8(), "??");
}

TEST(UStringConversion, Utf32EdgeValues)
{
    struct Case {
        std::u32string in;
        std::u16string out;
    } cases[] = {
        {U"A", u"A"},
        {std::u32string(1, 0x110000), u"?"},
        {std::u32string(1, 0xFFFF), std::u16string(1, 0xFFFF)},
        {std::u32string(1, 0x10FFFF), u"\xDBFF\xDFFF"},
        // Lone surrogate code points pass through as units.
        {std::u32string(1, 0xD800), std::u16string(1, 0xD800)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UString(c.in).get(), c.out);
        UString assigned;
        assigned = c.in;
        EXPECT_EQ(assigned.get(), c.out);
    }
}

TEST(UStringConversion, Utf8RoundTripAndTruncation)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC" + kGrinUtf8; // a é € 😀
    const UString u(text);
    EXPECT_EQ(u.length(), 5u);
    EXPECT_EQ(u.toUtf8(), text);
    EXPECT_EQ(static_cast<std::string>(u), text);

    // A sequence cut off by the end of input is read no further than the input.
    EXPECT_EQ(UString(std::string("a\xE2\x82")).get(), u"a\xFFFD");
    EXPECT_EQ(UString(std::string("\xF0")).get(), u"\xFFFD");
    // A stray continuation byte stands for itself.
    EXPECT_EQ(UString(std::string("\x80")).get(), std::u16string(1, 0x80));

    EXPECT_TRUE(UString(static_cast<const char*>(nullptr)).empty());
    EXPECT_EQ(UString(u"ab\0c", 4).length(), 4u);
    EXPECT_EQ(UString(u"ab\0c").length(), 2u);
    EXPECT_EQ(UString(3, u'x').get(), u"xxx");
}

TEST(UStringConversion, MoveLeavesSourceEmpty)
{
    UString a("hello");
    UString b(std::move(a));
    EXPECT_TRUE(a.empty()); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(b, "hello");
    UString c;
    c = std::move(b);
    EXPECT_TRUE(b.isEmpty()); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(c, UString(u"hello"));
}

TEST(UStringConversion, IntConversions)
{
    EXPECT_EQ(UString::fromInt(0), "0");
    EXPECT_EQ(UString::fromInt(-42), "-42");
    EXPECT_EQ(UString::fromInt(2147483647), "2147483647");
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"  -17abc", -17}, {"+8", 8}, {"x12", 0}, {"", 0}, {"99999999999", 2147483647}};
    for (const Case& c : cases) {
        EXPECT_EQ(UString(c.text).toInt(), c.value) << c.text;
    }
}

TEST(UStringSearch, FindAndFriends)
{
    const UString abc("abc");
    EXPECT_EQ(abc.find(UString(), 2), 2u);
    EXPECT_EQ(abc.find(UString(), 3), 3u);
    EXPECT_EQ(abc.find(UString(), 4), UString::npos);
    EXPECT_TRUE(abc.contains(UString()));
    EXPECT_EQ(abc.find("c", 0), 2u);
    EXPECT_EQ(abc.find("bc", 2), UString::npos);
    EXPECT_EQ(abc.findSymbol(u'a', 1), UString::npos);
    EXPECT_EQ(abc.findSymbol(u'c', 3), UString::npos);
    EXPECT_EQ(UString("abca").findLastSymbol(u'a'), 3u);
    EXPECT_EQ(abc.findLastSymbol(u'z'), UString::npos);

    EXPECT_TRUE(abc.startsWith("ab"));
    EXPECT_TRUE(abc.startsWith(""));
    EXPECT_FALSE(abc.startsWith("abcd"));
    EXPECT_TRUE(abc.endsWith("bc"));
    EXPECT_FALSE(abc.endsWith("zabc"));
}

TEST(UStringPieces, RightLeftMidEdges)
{
    const UString six("abcdef");
    EXPECT_EQ(six.right(2), "cdef");
    EXPECT_EQ(six.right(6), "");
    EXPECT_THROW(six.right(7), std::out_of_range);
    EXPECT_EQ(UString("abc").left(10), "abc");
    EXPECT_EQ(six.left(0), "");
    EXPECT_EQ(six.mid(3, 100), "def");
    EXPECT_EQ(six.mid(6, 1), "");
    EXPECT_THROW(six.mid(7, 1), std::out_of_range);
    EXPECT_EQ(six.mid(six.begin() + 1, six.begin() + 3), "bc");

    // The text box keeps what lies around an edit with left(p) and right(q).
    EXPECT_EQ(six.left(2) + UString("XY") + six.right(4), "abXYef");
}

TEST(UStringPieces, Split)
{
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,,b", ",", {"a", "", "b"}},
        {",a", ",", {"", "a"}},
        {"a,", ",", {"a"}},
        {"", ",", {}},
        {"abc", ",", {"abc"}},
        {"a::b::", "::", {"a", "b"}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases) {
        std::vector<UString> pieces;
        UString(c.text).split(c.separator, pieces);
        std::vector<std::string> got(pieces.begin(), pieces.end());
        EXPECT_EQ(got, c.pieces) << '"' << c.text << "\" by \"" << c.separator << '"';
    }

    std::vector<UString> pieces{UString("keep")};
    UString("x y").split(" ", pieces);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], "keep");
}

TEST(UStringPieces, Trim)
{
    struct Case {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {u" \t\r\na b\n ", u"a b"},
        {u"    ", u""},
        {u"", u""},
        {u"\x00A0x ", u"\x00A0x"},
        {u"\x000Bx\x000C", u"\x000Bx\x000C"},
        {u"\x3000y", u"\x3000y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UString(c.in).trim().get(), c.out);
    }
    EXPECT_TRUE(UString::symbolToBeTrimmed(u'\r'));
    EXPECT_FALSE(UString::symbolToBeTrimmed(0x00A0));
}

TEST(UStringEditing, InPlaceOperations)
{
    UString s("hello");
    s.append(" world").insert(0, ">").erase(1, 1);
    EXPECT_EQ(s, ">ello world");
    s.erase(5, UString::npos);
    EXPECT_EQ(s, ">ello");
    EXPECT_THROW(s.insert(6, "x"), std::out_of_range);
    EXPECT_THROW(s.erase(6, 1), std::out_of_range);
    s.replaceSymbol(u'l', u'L');
    EXPECT_EQ(s, ">eLLo");
    s.appendUnicodeChar(0xD83D);
    s.appendUnicodeChar(0xDE00);
    EXPECT_EQ(s.toUtf8(), ">eLLo" + kGrinUtf8);
    s.resize(2);
    EXPECT_EQ(s, ">e");
    s.resize(3);
    EXPECT_EQ(s.get(), std::u16string(u">e\0", 3));
    s.clear();
    EXPECT_TRUE(s.empty());

    UString base("mid");
    EXPECT_EQ(base.wrap("[", "]"), "[mid]");
    EXPECT_EQ(base, "mid");
}

TEST(UStringEditing, Replace)
{
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* out;
    } cases[] = {
        {"abb", "ab", "a", "a"}, // joins made by a replacement are replaced too
        {"a &amp; b", "&amp;", "&", "a & b"},
        {"{0} and {0}", "{0}", "x", "x and x"},
        {"aaa", "a", "aa", "aaaaaa"}, // a replacement containing its pattern ends
        {"abc", "", "x", "abc"},
        {"abc", "z", "x", "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UString(c.text).replace(c.from, c.to), c.out) << c.text;
    }
}

TEST(UStringCase, TablesAndTurkishRules)
{
    TurkishLocaleGuard guard;
    EXPECT_EQ(LowerToUppercaseConversionMappingTable().size(), 666u);
    EXPECT_EQ(UpperToLowercaseConversionMappingTable().size(), 665u);

    struct Case {
        const char* locale;
        char16_t in;
        char16_t upper;
        char16_t lower;
    } cases[] = {
        {"en", 0x0069, 0x0049, 0x0069},
        {"en", 0x0049, 0x0049, 0x0069},
        {"en", 0x0131, 0x0049, 0x0131},
        {"en", 0x0130, 0x0130, 0x0130},
        {"tr", 0x0069, 0x0130, 0x0069},
        {"tr", 0x0049, 0x0049, 0x0131},
        {"tr", 0x0131, 0x0049, 0x0131},
        {"tr", 0x0130, 0x0130, 0x0069},
        {"az", 0x0069, 0x0130, 0x0069},
        {"tr-TR", 0x0069, 0x0049, 0x0069},
        {"TR", 0x0069, 0x0049, 0x0069},
        {"t", 0x0049, 0x0049, 0x0069},
        {"tr", 0x00DF, 0x00DF, 0x00DF},
        {"en", 0x00FF, 0x0178, 0x00FF},
        {"en", 0x0178, 0x0178, 0x00FF},
        {"en", 0x10D0, 0x10A0, 0x10D0},
        {"en", 0x0258, 0x018E, 0x0258},
        {"en", 0xFF41, 0xFF21, 0xFF41},
        {"en", 0x1F51, 0x1F59, 0x1F51},
        {"en", 0x1F52, 0x1F52, 0x1F52}, // between two step-2 pairs
        {"en", 0xD83D, 0xD83D, 0xD83D},
    };
    for (const Case& c : cases) {
        UString::setLocale(c.locale);
        const UString in(std::u16string(1, c.in));
        EXPECT_EQ(in.toUpper()[0], c.upper) << c.locale << " U+" << std::hex << int(c.in);
        EXPECT_EQ(in.toLower()[0], c.lower) << c.locale << " U+" << std::hex << int(c.in);
    }
    UString::setLocale("en");
    EXPECT_EQ(UString("Hello, Мир!").toUpper(), "HELLO, МИР!");
    EXPECT_EQ(UString("Hello, Мир!").toLower(), "hello, мир!");
}

TEST(UStringConversion, FromEscapedString)
{
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"\\u0041\\u00e9z", u"A\x00E9z"},
        {"\\u00E9", u"\x00E9"},
        {"ab\\u00", u"ab\\u00"},     // too short to be an escape
        {"\\u004", u"\\u004"},
        {"a\\nb", u"a\\nb"},          // no other escapes
        {"\\uD83D\\uDE00", kGrinUnits}, // two escapes may form a pair
        {"\\uzz41", u"A"},            // non-hex characters count as zero digits
        {"\xC3\xA9" + kGrinUtf8, u"\x00E9" + kGrinUnits},
        {"\xE2\x82", u"\xFFFD"},      // cut off by the end: nothing past it is read
        {"\xF7\xBF\xBF\xBF", u"?"},   // beyond U+10FFFF
        {"\xFF", std::u16string(1, 0xFF)},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UString::fromEscapedString(c.in).get(), c.out) << c.in;
    }
}

TEST(UStringConversion, GetUtf32Codepoint)
{
    const std::string text = "a\xC3\xA9" + kGrinUtf8 + "\x80";
    std::size_t position = 0;
    EXPECT_EQ(UString::getUtf32Codepoint(text.c_str(), position), U'a');
    EXPECT_EQ(position, 1u);
    EXPECT_EQ(UString::getUtf32Codepoint(text.c_str(), position), 0xE9u);
    EXPECT_EQ(position, 3u);
    EXPECT_EQ(UString::getUtf32Codepoint(text.c_str(), position), 0x1F600u);
    EXPECT_EQ(position, 7u);
    EXPECT_EQ(UString::getUtf32Codepoint(text.c_str(), position), 0x80u);
    EXPECT_EQ(position, 8u);

    // The terminator stops a cut-off sequence and is not stepped over.
    const char cut[] = "\xE2\x82";
    position = 0;
    EXPECT_EQ(UString::getUtf32Codepoint(cut, position), 0xFFFDu);
    EXPECT_EQ(position, 2u);

    // The bounded form reads nothing at or past its length.
    const char bounded[] = {'\xF0', '\x9F', '\x98'};
    position = 0;
    EXPECT_EQ(UString::getUtf32Codepoint(bounded, sizeof bounded, position), 0xFFFDu);
    EXPECT_EQ(position, sizeof bounded);
}

TEST(UStringCompare, UnitOrder)
{
    EXPECT_LT(UString("ab"), UString("abc"));
    EXPECT_GT(UString("b"), UString("abc"));
    const UString replacement(std::u16string(1, 0xFFFD));
    const UString pair(kGrinUnits);
    EXPECT_GT(replacement, pair); // units, not code points
    EXPECT_LE(pair, pair);
    EXPECT_GE(replacement, pair);
    EXPECT_NE(replacement, pair);

    EXPECT_TRUE(UString("é") == std::string("é"));
    EXPECT_TRUE(UString("é") == "é");
    EXPECT_FALSE(UString("") == static_cast<const char*>(nullptr));
    EXPECT_EQ(UString("x").hash(), std::hash<UString>{}(UString("x")));
}

} // namespace
} // namespace F2
