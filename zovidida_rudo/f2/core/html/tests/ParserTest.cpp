#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "f2/core/html/Parser.h"
#include "f2/core/html/testing/LogRecorder.h"

namespace F2::html {
namespace {

using TagPtr = std::shared_ptr<Parser::Tag>;

// A compact picture of a tree: text as "body" in quotes, a tag as its id and its children in
// brackets, e.g. 9["a",11["b"]].
std::string dump(const TagPtr& tag)
{
    if (tag->getId() == TEXT && tag->getChildren().empty())
        return "\"" + tag->getBody() + "\"";
    std::string out = std::to_string(tag->getId());
    if (!tag->getChildren().empty()) {
        out += "[";
        for (size_t i = 0; i < tag->getChildren().size(); ++i)
            out += (i ? "," : "") + dump(tag->getChildren()[i]);
        out += "]";
    }
    return out;
}

std::string children(const Parser& parser)
{
    std::string out;
    for (size_t i = 0; i < parser.getTags()->getChildren().size(); ++i)
        out += (i ? "," : "") + dump(parser.getTags()->getChildren()[i]);
    return out;
}

TEST(ParserTest, TreesFromHtml)
{
    struct Case {
        const char* html;
        const char* tree;
    };
    const Case cases[] = {
        {"", ""},
        {"<html><head><title>T</title></head><body>Hello <font>lost</font> <b>bold</b></body></html>",
         "\"Hello \",\" \",11[\"bold\"]"},
        {"<code>x</code>", "11[\"x\"]"},
        {"a\tb", "\"a b\""},
        {"a\nb", "\"ab\""},
        {"a\r\nb", "\"ab\""},
        {"<p>one</p>\n<p>two</p>", "9[\"one\"],9[\"two\"]"},
        {"<p>one</p> <p>two</p>", "9[\"one\"],\" \",9[\"two\"]"},
        {"x<!-- note -->y", "\"x\",\"y\""},
        {"<body style='color:red' class='c'>t</body>", "\"t\""},
        {"<ul><li>a<li>b</ul>", "19[21[\"a\"],21[\"b\"]]"},
        {"<table><tr><td>cell</td></tr></table>after", "\"after\""},
        {"<p>&amp;&lt;</p>", "9[\"&<\"]"},
        {"<h1>h</h1><h6>6</h6><br><img src=x><a>l</a><pre>p</pre><ol><li>i</li></ol><div>d</div>"
         "<video></video><blockquote>q</blockquote><i>i</i><em>e</em><sup>u</sup><sub>d</sub>"
         "<u>u</u><s>s</s><span>s</span><strong>s</strong>",
         "3[\"h\"],8[\"6\"],10,16,17[\"l\"],18[\"p\"],20[21[\"i\"]],22[\"d\"],23,24[\"q\"],25[\"i\"],"
         "26[\"e\"],27[\"u\"],28[\"d\"],12[\"u\"],13[\"s\"],14[\"s\"],15[\"s\"]"},
    };
    for (const auto& c : cases) {
        Parser parser(c.html, true);
        EXPECT_TRUE(parser.isNoErrors()) << c.html;
        EXPECT_EQ(parser.getTags()->getId(), ROOT);
        EXPECT_EQ(children(parser), c.tree) << c.html;
        EXPECT_EQ(parser.getHtmlText(), c.html);
    }
}

TEST(ParserTest, UnsupportedTagsAreLoggedOrKept)
{
    testing::LogRecorder log;
    Parser parser("<html><head><title>T</title></head><body>Hi <font color=red>x</font><!--c--></body></html>", true);
    EXPECT_EQ(log.count("Removed unsupported tag: <font color=red>"), 1u);
    EXPECT_EQ(log.count("Removed unsupported tag: "), 2u); // the comment, with an empty text
    EXPECT_EQ(log.count("title"), 0u);

    log.clear();
    Parser keeping("a<font>x</font>", false);
    EXPECT_EQ(children(keeping), "\"a\",0[\"x\"]");
    EXPECT_EQ(keeping.getTags()->getChildren()[1]->getOriginalTag(), "<font>");
    EXPECT_TRUE(log.lines().empty());
}

TEST(ParserTest, TagRecordHoldsSourceAttributesStylesAndParent)
{
    Parser parser("<p><a HREF='x&amp;y' href=second style='COLOR: Red; width:2px' Data-X=1>l</a></p>");
    const TagPtr p = parser.getTags()->getChildren().at(0);
    const TagPtr a = p->getChildren().at(0);
    EXPECT_EQ(a->getOriginalTag(), "<a HREF='x&amp;y' href=second style='COLOR: Red; width:2px' Data-X=1>");
    EXPECT_EQ(a->getAttributes().at("href"), "x&y");
    EXPECT_EQ(a->getAttributes().at("data-x"), "1");
    EXPECT_EQ(a->getAttributes().at("style"), "COLOR: Red; width:2px");
    EXPECT_EQ(a->getStyles(), (Declarations{{"color", "red"}, {"width", "2px"}}));
    EXPECT_EQ(a->getStyleOrder(), (std::vector<std::string>{"color", "width"}));
    EXPECT_EQ(a->getParent(), p);
    EXPECT_EQ(p->getParent(), parser.getTags());
    EXPECT_TRUE(a->getChildren().at(0)->getOriginalTag().empty());
    EXPECT_TRUE(a->getBody().empty());
}

TEST(ParserTest, MakeFromTextStartsFresh)
{
    Parser parser;
    EXPECT_TRUE(parser.isNoErrors());
    EXPECT_TRUE(parser.getTags()->getChildren().empty());
    EXPECT_TRUE(parser.makeFromText("<b>1</b>", true));
    EXPECT_TRUE(parser.makeFromText("<i>2</i>", true));
    EXPECT_EQ(children(parser), "25[\"2\"]");
    parser.clear();
    EXPECT_TRUE(parser.getTags()->getChildren().empty());
    EXPECT_EQ(parser.getHtmlText(), "<i>2</i>");
}

TEST(ParserTest, DeepNestingIsCutWithOneLogLine)
{
    testing::LogRecorder log;
    std::string html;
    for (int i = 0; i < 600; ++i)
        html += "<span>";
    html += "deep";
    Parser parser(html);
    size_t depth = 0;
    TagPtr tag = parser.getTags();
    while (!tag->getChildren().empty()) {
        tag = tag->getChildren().front();
        ++depth;
    }
    EXPECT_EQ(depth, Parser::kMaxTagDepth);
    EXPECT_EQ(tag->getId(), SPAN); // the text below the cut went with the deeper tags
    EXPECT_EQ(log.count("Html tags deeper than"), 1u);
}

TEST(ParserTest, OversizedAndOverNestedTextIsCutBeforeTheHtmlLibrary)
{
    testing::LogRecorder log;
    // Far more nested start tags than the HTML library can build in reasonable time.
    std::string html;
    for (int i = 0; i < 100000; ++i)
        html += "<b>";
    EXPECT_EQ(ParserTagBuilder::safeLength(html), Parser::kMaxOpenTags * 3);
    Parser nested(html);
    EXPECT_TRUE(nested.isNoErrors());
    EXPECT_EQ(log.count("Html text cut from 300000 to 3072 bytes"), 1u);

    // Long flat text: cut at the length limit, on a character boundary.
    std::string flat(Parser::kMaxHtmlLength - 1, 'a');
    flat += "\xC3\xA9tail";
    EXPECT_EQ(ParserTagBuilder::safeLength(flat), Parser::kMaxHtmlLength - 1);
    Parser parser(flat);
    EXPECT_EQ(parser.getTags()->getChildren().at(0)->getBody().size(), Parser::kMaxHtmlLength - 1);

    // Closed and void tags do not count towards the nesting.
    std::string closed;
    for (int i = 0; i < 5000; ++i)
        closed += "<p>x</p><br><img src=a>";
    EXPECT_EQ(ParserTagBuilder::safeLength(closed), closed.size());
}

TEST(ParserTest, UnsupportedTagLinesAreCutAndLimitedPerDocument)
{
    testing::LogRecorder log;
    std::string html;
    for (int i = 0; i < 20; ++i)
        html += "<font data-x='" + std::string(200, 'x') + "\n[error] forged'>t</font>";
    Parser parser(html);
    const auto lines = log.lines();
    ASSERT_EQ(log.count("Removed unsupported tag: "), size_t(ParserTagBuilder::kLoggedTagsPerDocument));
    EXPECT_EQ(log.count("Removed 16 more unsupported tags"), 1u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_LE(line.size(), 100u);
    }
    EXPECT_EQ(ParserTagBuilder::loggableTag("<x\ty\xC3\xA9>"), "<x y\xC3\xA9>");
    EXPECT_EQ(ParserTagBuilder::loggableTag(std::string(47, 'a') + "\xC3\xA9"), std::string(47, 'a') + "...");
}

class RemoveTagTest : public ::testing::Test {
protected:
    static std::string prune(const std::string& html, const TagRemoveData& rule, bool* result = nullptr)
    {
        Parser parser(html);
        const bool removed = parser.removeTag(rule);
        if (result)
            *result = removed;
        return children(parser);
    }
};

TEST_F(RemoveTagTest, Rules)
{
    struct Case {
        const char* name;
        const char* html;
        TagRemoveData rule;
        const char* tree;
        bool result;
    };
    TagRemoveData anyA;
    anyA.tagId = A;
    TagRemoveData aInP = anyA;
    aInP.parentTagIds = {P};
    TagRemoveData mailto = anyA;
    mailto.attributes = {{"href", "mailto"}};
    TagRemoveData mailtoIgnoreCase = mailto;
    mailtoIgnoreCase.attributesIgnoreCase = true;
    TagRemoveData anyAttribute = anyA;
    anyAttribute.attributes = {{"", ""}};
    TagRemoveData body;
    body.tagId = TEXT;
    body.bodies = {"spam"};
    TagRemoveData bodyIgnoreCase = body;
    bodyIgnoreCase.bodyIgnoreCase = true;
    TagRemoveData following;
    following.tagId = P;
    following.bodies = {};
    following.attributes = {{"id", "2"}};
    following.removeFollowing = true;
    TagRemoveData parent = anyA;
    parent.removeParent = true;

    const Case cases[] = {
        {"every a at any depth", "<a>1</a><p><a>2</a>x</p><div><p><a>3</a></p></div>", anyA, "9[\"x\"],22[9]", true},
        {"only inside p", "<a>1</a><p><a>2</a>x</p><div><a>3</a></div>", aInP, "17[\"1\"],9[\"x\"],22[17[\"3\"]]", false},
        {"attribute case kept", "<a href='MAILTO:x'>m</a><a href='mailto:y'>n</a>", mailto, "17[\"m\"]", true},
        {"attribute case ignored", "<a href='MAILTO:x'>m</a><a href='mailto:y'>n</a>", mailtoIgnoreCase, "", true},
        {"empty pattern needs an attribute", "<a>m</a><a name=q>n</a>", anyAttribute, "17[\"m\"]", true},
        {"body fragment", "<p>no Spam</p><p>spam here</p>", body, "9[\"no Spam\"],9", false},
        {"body ignoring case", "<p>no Spam</p><p>ok</p>", bodyIgnoreCase, "9,9[\"ok\"]", false},
        {"remove following", "<p id=1>a</p><p id=2>b</p><p id=3>c</p><p id=4>d</p>", following, "9[\"a\"]", true},
        {"remove parent climbs", "<div><p><span><a>x</a></span></p></div><p>kept</p>", parent, "9[\"kept\"]", true},
        {"below the root only", "<div><p><a>x</a></p></div>", anyA, "22[9]", false},
    };
    for (const auto& c : cases) {
        bool result = !c.result;
        EXPECT_EQ(prune(c.html, c.rule, &result), c.tree) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
}

} // namespace
} // namespace F2::html
