#include "f2/core/ui/styles/Selector.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "f2/core/element/TypeInfo.h"
#include "f2/core/element/UIElement.h"
#include "mv/utils/log/testing/LogCapture.h"

namespace F2::ui::styles {
namespace {

// An element whose attributes are a plain map, so attribute tests have something to read.
class Attributed : public UIElement {
public:
    std::string getAttributeValue(std::string_view name) const override
    {
        const auto it = attributes.find(std::string(name));
        return it == attributes.end() ? std::string() : it->second;
    }
    std::map<std::string, std::string> attributes;
};
class CodeEditor : public UIElement {
public:
    std::string getAttributeValue(std::string_view name) const override
    {
        return name == "isVisible" ? visible : std::string();
    }
    std::string visible = "true";
};
class TreeRow : public UIElement { };

const bool registered = [] {
    TypeInfo::RegisterTypeInfo<CodeEditor>("code_editor");
    TypeInfo::RegisterTypeInfo<TreeRow>("view_tree_row");
    return true;
}();

std::unique_ptr<Selector> make(const std::string& text)
{
    auto selector = Selector::CreateSelector(text);
    EXPECT_NE(selector, nullptr) << text;
    return selector;
}

// A parent and its children, detached again at the end of the test.
struct Family {
    explicit Family(std::vector<UIElement*> kids)
        : children(std::move(kids))
    {
        for (auto* child : children)
            parent.appendChild(child);
    }
    ~Family()
    {
        for (auto* child : children)
            child->deattach();
    }
    UIElement parent;
    std::vector<UIElement*> children;
};

TEST(Selector, WritesANormalisedText)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        { "#pRegulatorIcons.right_tag > panel", ".right_tag#pRegulatorIcons > panel" },
        { ".deposit_regulator_icon.bottom_tag", ".bottom_tag" },
        { ".card_tag #tilCardCVV.invalid .desc_text", ".card_tag .invalid#tilCardCVV .desc_text" },
        { ":empty", ":empty" },
        { "a:nth-child(even)", "a:nth-child(2n)" },
        { "a:nth-child(odd)", "a:nth-child(2n+1)" },
        { "a:nth-child(3)", "a:nth-child(3)" },
        { "a:NTH-LAST-CHILD(-n+3)", "a:nth-last-child(-n+3)" },
        { "a[k][v=\"x\"]  +b~c", "a[v=\"x\"] + b ~ c" },
        { "x:not(.a  > .b):HOVER", "x:not(.a > .b):hover" },
        { "[a~=b][c|=d][e*=f][g^=h][i$=j]", "[a~=\"b\"][c|=\"d\"][e*=\"f\"][g^=\"h\"][i$=\"j\"]" },
    };
    for (const auto& c : cases) {
        const auto selector = make(c.text);
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->getSelectorString(), c.expected) << c.text;
    }
}

TEST(Selector, NthArgumentsReadAndWrite)
{
    struct Case {
        const char* text;
        int a, b;
        const char* written;
    };
    const Case cases[] = {
        { "2n+1", 2, 1, "2n+1" },
        { "-n+3", -1, 3, "-n+3" },
        { "3", 0, 3, "3" },
        { "EVEN", 2, 0, "2n" },
        { "n", 1, 0, "n" },
        { "+n-2", 1, -2, "n-2" },
        { "-2n", -2, 0, "-2n" },
        { "x", 0, 0, "" },
        { "99999999999n+99999999999", 32767, 32767, "32767n+32767" },
    };
    for (const auto& c : cases) {
        const auto argument = NthChildArgument::Parse(c.text);
        EXPECT_EQ(argument.a, c.a) << c.text;
        EXPECT_EQ(argument.b, c.b) << c.text;
        EXPECT_EQ(argument.toString(), c.written) << c.text;
    }
    EXPECT_EQ(NthChildArgument::Parse(nullptr).toString(), "");
}

TEST(Selector, ClassModesAndLegacyClass)
{
    UIElement legacy;
    legacy.setLegacyClassName("btn");
    UIElement listed;
    listed.addClass("btn");
    const auto selector = make(".btn");
    EXPECT_FALSE(selector->matches(&legacy, ClassListOnly));
    EXPECT_TRUE(selector->matches(&legacy, ClassListOrLegacyClass));
    EXPECT_TRUE(selector->matches(&listed, ClassListOnly));
    EXPECT_TRUE(selector->matches(&listed, ClassListOrLegacyClass));

    // Only the last class of a compound counts.
    UIElement bottom;
    bottom.addClass("bottom_tag");
    EXPECT_TRUE(make(".deposit_regulator_icon.bottom_tag")->matches(&bottom, ClassListOnly));
}

TEST(Selector, PseudoClassesFollowTheStylingRecord)
{
    struct Case {
        const char* selector;
        void (*setUp)(UIElement::Styling&);
        bool matches;
    };
    const Case cases[] = {
        { ":hover", [](UIElement::Styling& s) { s.hover = true; }, true },
        { ":hover", [](UIElement::Styling&) {}, false },
        { ":focus", [](UIElement::Styling& s) { s.focus = true; }, true },
        { ":disabled", [](UIElement::Styling& s) { s.disabled = true; }, true },
        { ":checked", [](UIElement::Styling& s) { s.checked = true; }, true },
        { ":down", [](UIElement::Styling& s) { s.down = true; }, true },
        { ":selected", [](UIElement::Styling& s) { s.selected = true; }, true },
        { ":expanded", [](UIElement::Styling& s) { s.expanded = true; }, true },
        { ":collapsed", [](UIElement::Styling& s) { s.expanded = true; }, false },
        { ":collapsed", [](UIElement::Styling&) {}, true },
        { ":alternate-row", [](UIElement::Styling& s) { s.alternateRow = true; }, true },
        { ":alternate-row", [](UIElement::Styling& s) { s.alternateRow = s.headerRow = true; }, false },
        { ":header-row", [](UIElement::Styling& s) { s.headerRow = true; }, true },
        { ":root", [](UIElement::Styling&) {}, false },
        { ":first-child", [](UIElement::Styling&) {}, true },
        { ":first-child", [](UIElement::Styling& s) { s.headerRow = true; }, false },
        { ":last-child", [](UIElement::Styling&) {}, false },
        { ":nth-child(2n+1)", [](UIElement::Styling&) {}, true },
        { ":nth-last-child(3)", [](UIElement::Styling&) {}, true },
        { ":nth-child(even)", [](UIElement::Styling&) {}, false },
        { ":only-child", [](UIElement::Styling&) {}, false },
        { ":empty", [](UIElement::Styling&) {}, true },
        { ":not(.x)", [](UIElement::Styling&) {}, true },
        { ":HOVER", [](UIElement::Styling& s) { s.hover = true; }, true },
    };
    for (const auto& c : cases) {
        UIElement first, second, third;
        Family family({ &first, &second, &third });
        c.setUp(first.styling());
        EXPECT_EQ(make(c.selector)->matches(&first, ClassListOnly), c.matches) << c.selector;
    }
}

TEST(Selector, AttributeOperators)
{
    struct Case {
        const char* selector;
        const char* value;
        bool matches;
    };
    const Case cases[] = {
        { "[k=abc]", "abc", true },
        { "[k=abc]", "abcd", false },
        { "[k]", "abc", false },
        { "[k~=b]", "a b c", true },
        { "[k~=b]", "abc", false },
        { "[k~=b]", "ab b", false },
        { "[k~=\"\"]", "", true },
        { "[k~=\"\"]", " x", true },
        { "[k~=\"\"]", "x", false },
        { "[k|=en]", "en", true },
        { "[k|=en]", "en-GB", true },
        { "[k|=en]", "eng", false },
        { "[k*=b]", "abc", true },
        { "[k*=\"\"]", "", true },
        { "[k*=z]", "abc", false },
        { "[k^=ab]", "abc", true },
        { "[k^=bc]", "abc", false },
        { "[k$=bc]", "abc", true },
        { "[k$=ab]", "abc", false },
    };
    for (const auto& c : cases) {
        Attributed element;
        element.attributes["k"] = c.value;
        EXPECT_EQ(make(c.selector)->matches(&element, ClassListOnly), c.matches) << c.selector << " on " << c.value;
    }
}

TEST(Selector, StateIsRegisteredEvenWhenTheCompoundFails)
{
    UIElement plain;
    plain.addClass("row");
    EXPECT_FALSE(make(".row:hover")->matches(&plain, ClassListOnly));
    EXPECT_TRUE(plain.getStyling()->separateHover);

    // Name tests come first: when they fail, nothing is registered.
    UIElement other;
    other.addClass("cell");
    EXPECT_FALSE(make(".row:hover")->matches(&other, ClassListOnly));
    EXPECT_FALSE(other.getStyling()->separateHover);

    UIElement collapsed;
    make(":collapsed")->matches(&collapsed, ClassListOnly);
    EXPECT_TRUE(collapsed.getStyling()->separateExpanded);
}

TEST(Selector, NegationLeavesItsMark)
{
    UIElement element;
    element.addClass("a");
    EXPECT_FALSE(make(":not(.a)")->matches(&element, ClassListOnly));
    EXPECT_TRUE(element.getStyling()->dependsOnClasses);
    element.styling().restylePending = false;
    element.removeClass("a");
    EXPECT_TRUE(element.getStyling()->restylePending);
}

TEST(Selector, AdjacentSiblingMarksEarlierCandidates)
{
    CodeEditor editorA, editorB;
    UIElement between, hint;
    hint.addClass("code_editor_hover_hint");
    Family family({ &editorA, &between, &editorB, &hint });
    const auto selector = make("code_editor[isVisible=\"true\"] + .code_editor_hover_hint");
    EXPECT_TRUE(selector->matches(&hint, ClassListOnly));
    EXPECT_TRUE(editorA.getStyling()->siblingRestyle);
    EXPECT_TRUE(editorB.getStyling()->siblingRestyle);
    EXPECT_FALSE(between.getStyling() && between.getStyling()->siblingRestyle);
    EXPECT_FALSE(hint.getStyling()->siblingRestyle);

    // The nearest earlier sibling decides; an editor further back does not help.
    editorB.visible = "false";
    EXPECT_FALSE(selector->matches(&hint, ClassListOnly));
}

TEST(Selector, GeneralSiblingKeepsTheFirstMatchAndMarksTheElement)
{
    UIElement a, b, c, d;
    a.addClass("s");
    c.addClass("s");
    d.addClass("s");
    Family family({ &a, &b, &c, &d });
    // The walk ends at the first earlier match, so later candidates are not visited.
    EXPECT_TRUE(make(".s ~ .s")->matches(&d, ClassListOnly));
    EXPECT_TRUE(a.getStyling()->siblingRestyle);
    EXPECT_FALSE(c.getStyling()->siblingRestyle);
    EXPECT_FALSE(d.getStyling()->siblingRestyle);
    // Reaching the element itself ends the walk without a match, and marks it.
    EXPECT_FALSE(make(".s ~ .s")->matches(&a, ClassListOnly));
    UIElement e, f;
    f.addClass("s");
    Family other({ &e, &f });
    EXPECT_FALSE(make(".s ~ .s")->matches(&f, ClassListOnly));
    EXPECT_TRUE(f.getStyling()->siblingRestyle);
}

TEST(Selector, CombinatorsWalkStylingParents)
{
    UIElement root, middle, leaf;
    root.addClass("btn_common");
    Family top({ &middle });
    root.appendChild(&top.parent);
    top.parent.addClass("btn_common");
    middle.appendChild(&leaf);

    EXPECT_TRUE(make(".btn_common > *")->matches(&middle, ClassListOnly));
    EXPECT_FALSE(make(".btn_common > *")->matches(&leaf, ClassListOnly));
    EXPECT_TRUE(make(".btn_common *")->matches(&leaf, ClassListOnly));

    // A styling parent stands in for the real parent.
    UIElement adopted;
    adopted.addClass("x");
    leaf.setStylingParent(&adopted);
    EXPECT_TRUE(make(".x > *")->matches(&leaf, ClassListOnly));
    leaf.setStylingParent(nullptr);

    middle.deattach();
    leaf.deattach();
    top.parent.deattach();
}

TEST(Selector, DescendantMatchingDoesNotBacktrack)
{
    // ".a > .b .x" where the nearest .b has no .a parent but a farther .b does: only the
    // nearest .b is tried.
    UIElement a, farB, nearB, x;
    x.addClass("x");
    a.addClass("a");
    farB.addClass("b");
    nearB.addClass("b");
    a.appendChild(&farB);
    farB.appendChild(&nearB);
    nearB.appendChild(&x);
    EXPECT_FALSE(make(".a > .b .x")->matches(&x, ClassListOnly));
    EXPECT_TRUE(make(".a .b .x")->matches(&x, ClassListOnly));
    x.deattach();
    nearB.deattach();
    farB.deattach();
}

TEST(Selector, HeaderRowsAreNeverFirstChildren)
{
    TreeRow header, row;
    Family family({ &header, &row });
    header.styling().headerRow = true;
    EXPECT_FALSE(make("view_tree_row:first-child")->matches(&header, ClassListOnly));
    EXPECT_TRUE(make("view_tree_row:header-row")->matches(&header, ClassListOnly));
    EXPECT_TRUE(make("view_tree_row:nth-child(2)")->matches(&row, ClassListOnly));
    EXPECT_FALSE(make("panel:nth-child(2)")->matches(&row, ClassListOnly));
}

TEST(Selector, LogsWhatItCannotUse)
{
    testing::LogCapture log;
    const auto unknown = make(".c:shiny");
    EXPECT_EQ(log.count("Unknown pseudoclass ':shiny'", spdlog::level::err), 1);
    UIElement element;
    element.addClass("c");
    EXPECT_TRUE(unknown->matches(&element, ClassListOnly));

    make("a::before");
    EXPECT_EQ(log.count("Unsupported selector match type", spdlog::level::critical), 1);

    EXPECT_EQ(Selector::CreateSelector("a[").get(), nullptr);
    EXPECT_TRUE(log.contains("[a[] Style parsing error 1: "));

    const auto first = make("a, b");
    EXPECT_EQ(first->getSelectorString(), "a");
    EXPECT_TRUE(make(":root")->isRootRule());
    EXPECT_FALSE(make("a:root")->hasPseudoClass());
    EXPECT_FALSE(make(".a :root")->isRootRule());
}

TEST(Selector, SpecificityComesFromTheParser)
{
    EXPECT_EQ(make("#p.right_tag > panel")->getSpecificity(), 0x10101u);
    EXPECT_EQ(make("*")->getSpecificity(), 0u);
}

} // namespace
} // namespace F2::ui::styles
