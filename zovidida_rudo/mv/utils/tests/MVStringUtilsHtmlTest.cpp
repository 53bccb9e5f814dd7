#include "mv/utils/MVStringUtils.h"

#include <gtest/gtest.h>

namespace F2 {
namespace {

using S = MVStringUtils;

std::string decoded(std::string text)
{
    S::decodeHtmlSpecialChars(text);
    return text;
}

std::string encoded(std::string text)
{
    S::encodeHtmlSpecialChars(text);
    return text;
}

std::string linked(std::string text)
{
    S::insertUrlHtmlLinks(text, "kestrel");
    return text;
}

std::string anchor(const std::string& address)
{
    return "<a href=\"" + address + "\" target=\"_blank\">" + address + "</a>";
}

TEST(MVStringUtilsHtml, TableHasAllEntries)
{
    S::initHtmlSpecialChars();
    EXPECT_EQ(S::htmlSpecialChars.size(), 123u);
    EXPECT_EQ(S::htmlSpecialChars.at("&yuml;"), "\xC3\xBF");
    EXPECT_EQ(S::htmlSpecialChars.at("&Oslash;"), "\xC3\x98");
    EXPECT_EQ(S::htmlSpecialChars.at("&spades;"), "\xE2\x99\xA0");
    EXPECT_EQ(S::htmlSpecialChars.count("&euro;"), 0u);
}

TEST(MVStringUtilsHtml, Decode)
{
    const std::pair<std::string, std::string> cases[] = {
        {"&lt;b&gt; &amp; &copy;", "<b> & \xC2\xA9"},
        {"&ldquo;x&rdquo;", "\"x\""},
        {"&#65;&#1071;&#8364;&#128512;", "A\xD0\xAF\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"&#9;", "&#9;"},
        {"a&#x41;b", "ab"},
        {"&amp;amp;", "&amp;"},
        {"&amp;lt;", "&lt;"},
        {"a&nbsp;b", "a b"},
        {"&euro;", "&euro;"},
        {"&Atilde;&Ouml;&times;", "\xC3\x83\xC3\x96\xC3\x97"},
        {"&abcdefghijkl;", "&abcdefghijkl;"}, // ";" more than ten characters on
        {"&amp", "&amp"},
        {"& amp;", "& amp;"},
        {"&", "&"},
        {"a&", "a&"},
        {"&lt", "&lt"},
        {"&AMP;", "&AMP;"},                   // names are case-sensitive
        {"x &lt; y &lt; z", "x < y < z"},     // every occurrence at once
        {"&#-65;", "&#-65;"},                 // no character: left alone
        {"&#55357;", "&#55357;"},             // a surrogate half
        {"&#1114112;", "&#1114112;"},         // beyond U+10FFFF
        {"&#99999999999999999999;", "&#99999999999999999999;"},
        {"", ""},
    };
    for (const auto& [text, result] : cases)
        EXPECT_EQ(decoded(text), result) << text;
}

TEST(MVStringUtilsHtml, Encode)
{
    EXPECT_EQ(encoded("a & b <3"), "a &amp; b &lt;3");
    EXPECT_EQ(encoded("<b>"), "&lt;b&gt;");
    EXPECT_EQ(encoded("\"'"), "&quot;&#39;");
    EXPECT_EQ(decoded(encoded("<a href=\"x\">&amp;</a>")), "<a href=\"x\">&amp;</a>");
}

TEST(MVStringUtilsHtml, InsertLinks)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a<b", "a&lt;b"},
        {"see https://example.com/path?a=1&b=2 now",
         "see " + anchor("https://example.com/path?a=1&b=2") + " now"},
        {"www.example.com", "www.example.com"},
        {"http://www.ab.io", anchor("http://www.ab.io")},
        {"https://a.com", "https://a.com"},            // host too short
        {"https://ab.COM", "https://ab.COM"},          // upper-case top-level domain
        {"deeplink:// x", "deeplink:// x"},
        {"open deeplink://trade", "open " + anchor("deeplink://trade")},
        {"kestrel://trade <3", anchor("kestrel://trade") + " &lt;3"},
        {"x https://ab.cd y https://ef.gh", "x " + anchor("https://ab.cd") + " y " + anchor("https://ef.gh")},
        {"\xFF https://ab.cd \xFE", "\xFF " + anchor("https://ab.cd") + " \xFE"},
        {"", ""},
    };
    for (const auto& [text, result] : cases)
        EXPECT_EQ(linked(text), result) << text;
}

// A recursive matcher overflows the stack on a long address; this one must not.
TEST(MVStringUtilsHtml, InsertLinksSurvivesLongAddresses)
{
    std::string address = "https://ab.cd/" + std::string(200000, 'a');
    EXPECT_EQ(linked("x " + address), "x " + anchor(address));
}

TEST(MVStringUtilsHtml, CleanTagsAndStripQuotes)
{
    const std::pair<std::string, std::string> tags[] = {
        {"a<b>c</b>d", "acd"}, {"a<b", "a"}, {"<<b>>x", ">x"}, {"a>b", "a>b"}, {"&lt;", "&lt;"}, {"", ""},
    };
    for (const auto& [text, result] : tags) {
        std::string t = text;
        S::cleanTags(t);
        EXPECT_EQ(t, result) << text;
    }
    const std::pair<std::string, std::string> quotes[] = {
        {"\"abc'", "abc"}, {"\"abc", "abc"}, {"abc'", "abc"}, {"\"", "\""}, {"''", ""}, {"a", "a"},
    };
    for (const auto& [text, result] : quotes) {
        std::string t = text;
        S::stripQuotes(t);
        EXPECT_EQ(t, result) << text;
    }
}

TEST(MVStringUtilsHtml, GetAttributeValue)
{
    struct Case {
        const char* text;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"<img src=\"a.png\" w=\"2\">", "src", "a.png"},
        {"<img data-src=\"x\" src=\"y\">", "src", "x"}, // found inside a longer name
        {"a=\"x", "a", ""},                            // no closing quote
        {"a=", "a", ""},
        {"a=\"", "a", ""},
        {"b=1", "a", ""},
        {"a=12 b=3", "a", "12"},
        {"a=12", "a", "12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S::getAttributeValue(c.text, c.name), c.value) << c.text;
}

TEST(MVStringUtilsHtml, ParseAttributes)
{
    std::map<std::string, std::string> attributes;
    S::parseAttributes("a=1 b=\"2\" a=3 c", attributes);
    EXPECT_EQ(attributes, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));

    std::map<std::string, std::string> kept{{"a", "old"}};
    S::parseAttributes("a=new  t=\"two words\" x==y", kept);
    EXPECT_EQ(kept, (std::map<std::string, std::string>{{"a", "old"}, {"t", "two"}, {"x", "=y"}}));
}

} // namespace
} // namespace F2
