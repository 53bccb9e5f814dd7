#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "f2/core/element/Styler.h"
#include "f2/core/element/TypeInfo.h"
#include "f2/core/element/UIElement.h"

using namespace F2;

namespace {

class Unregistered : public UIControl {};
class OtherPanel : public UIElement {};


class NullSetterControl : public UIControl {
public:
    bool setAttributeValue(std::string_view n, std::string_view v) override
    {
        return AttributeCollection<NullSetterControl>::GetInstance().setAttributeValue(n, this, v);
    }
    std::string getAttributeValue(std::string_view n) const override
    {
        return AttributeCollection<NullSetterControl>::GetInstance().getAttributeValue(n, this);
    }
};

const bool nullSetterRegistered = [] {
    TypeInfo::SetBaseClass<NullSetterControl, UIControl>();
    auto& table = AttributeCollection<NullSetterControl>::GetInstance();
    table.setBase<UIControl>();
    table.addAttribute("template", nullptr, nullptr);
    return true;
}();

struct Trio {
    Trio()
    {
        for (auto* c : {&a, &b, &c})
            parent.appendChild(c);
    }
    ~Trio()
    {
        for (auto* e : {&a, &b, &c})
            e->deattach();
    }
    UIElement parent, a, b, c;
};

} // namespace

TEST(ElementClasses, AttributeClassTexts)
{
    struct Case {
        std::vector<std::string> before;
        const char* text;
        std::vector<std::string> after;
        bool restyle;
    };
    const Case cases[] = {
        {{"c"}, "a b", {"c", "a", "b"}, false},
        {{"c"}, "! a b", {"a", "b"}, true},
        {{"c"}, "! c", {"c"}, false},
        {{"a", "b"}, "! b a", {"b", "a"}, true},
        {{}, "a  a b", {"a", "b"}, false},
        {{"x"}, "a ! b", {"x", "a", "b"}, false},
    };
    for (const auto& c : cases) {
        UIElement e;
        e.setClasses(c.before);
        e.addAttributeClasses(c.text);
        EXPECT_EQ(e.getClasses(), c.after) << c.text;
        EXPECT_EQ(e.isRestylePending(), c.restyle) << c.text;
    }
}

TEST(ElementClasses, MarkingFollowsClassDependency)
{
    UIElement e;
    e.addClass("");
    e.addClass("a");
    e.addClass("a");
    EXPECT_EQ(e.getClasses(), (std::vector<std::string>{"a"}));
    EXPECT_FALSE(e.isRestylePending());
    e.styling().dependsOnClasses = true;
    e.addClass("b");
    EXPECT_TRUE(e.isRestylePending());

    UIElement plain;
    plain.setClasses(std::vector<std::string>{"a"});
    plain.setClasses(std::vector<std::string>{});
    EXPECT_TRUE(plain.getClasses().empty());
    EXPECT_FALSE(plain.isRestylePending());
    plain.setClassesRestyle({});
    EXPECT_TRUE(plain.isRestylePending());
}

TEST(ElementClasses, FindByClassesBreadthFirst)
{
    Trio t;
    UIElement deep;
    t.a.appendChild(&deep);
    deep.setClasses(std::vector<std::string>{"x", "y"});
    t.c.setClasses(std::vector<std::string>{"x"});
    EXPECT_EQ(t.parent.findByClasses("x"), &t.c);
    EXPECT_EQ(t.parent.findByClasses({"x", "y"}), &deep);
    EXPECT_EQ(t.parent.findByClasses(std::vector<std::string>{}), &t.parent);
    EXPECT_EQ(t.parent.findAllByClasses("x"), (std::vector<UIElement*>{&t.c, &deep}));
    deep.deattach();
}

TEST(ElementClasses, StyleStates)
{
    UIElement e;
    EXPECT_FALSE(UIElement::setStyleState(nullptr, UIElement::Hover, true, false));
    e.setHasSeparateStyleState(UIElement::Hover);
    EXPECT_TRUE(UIElement::setStyleState(&e, UIElement::Hover, true, false));
    UIElement::setStyleState(&e, UIElement::Down, true, false);
    EXPECT_TRUE(e.getStyling()->down);
    // Released elsewhere (no button held): Down is not reported and is cleared.
    EXPECT_EQ(e.getStyleState(), std::uint32_t(UIElement::Hover));
    EXPECT_FALSE(e.getStyling()->down);
    // Switching Hover off switches Down off too.
    UIElement::setStyleState(&e, UIElement::Down, true, false);
    UIElement::setStyleState(&e, UIElement::Hover, false, true);
    EXPECT_FALSE(e.getStyling()->down);
    EXPECT_EQ(e.getStyleState(), 0u);
    EXPECT_FALSE(e.isRestylePending());

    // Not one of the seven: only what was pending counts.
    EXPECT_FALSE(UIElement::setStyleState(&e, static_cast<UIElement::StyleState>(3), true, false));
    e.styling().restylePending = true;
    int restyled = 0;
    Styler::GetSharedStyler().setRestyleHook([&](UIElement*) { ++restyled; });
    EXPECT_TRUE(UIElement::setStyleState(&e, static_cast<UIElement::StyleState>(3), true, true));
    EXPECT_EQ(restyled, 1);
    Styler::GetSharedStyler().setRestyleHook(nullptr);
}

TEST(ElementClasses, ThemeWalkOrders)
{
    Trio t;
    std::vector<UIElement*> legacy;
    auto& styles = ZrViewStyles::instance();
    for (auto* e : {&t.parent, &t.a, &t.b, &t.c})
        e->setLegacyClassName("themed");
    styles.setLegacyClass("themed", [&](UIElement* e) { legacy.push_back(e); });
    UIElement::applyClassesMap(&t.parent);
    EXPECT_EQ(legacy, (std::vector<UIElement*>{&t.c, &t.b, &t.a, &t.parent}));
    styles.setCssVariable("drag_bg_color", "#ff0000");
    EXPECT_EQ(styles.getCssVariableColor("drag_bg_color").r, 255);
    styles.clear();
}

TEST(ElementTypes, TypeNamesAndRegistry)
{
    // Registered again under "panel" after static initialisation: the first (UIElement's) stays.
    ElementTypeRegistrator<OtherPanel> secondPanel("panel");
    UIElement panel;
    Unregistered control;
    OtherPanel other;
    EXPECT_EQ(panel.getType().str(), "panel");
    EXPECT_EQ(control.getType().str(), "panel");
    EXPECT_EQ(other.getType().str(), "panel");
    std::unique_ptr<UIElement> made(TypeInfo::Create("panel"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(typeid(*made), typeid(UIElement));
    EXPECT_EQ(TypeInfo::Create("no-such-type"), nullptr);
}

TEST(ElementTypes, AttributeFallThrough)
{
    UIControl control;
    EXPECT_TRUE(control.setAttributeValue("template", "row"));
    EXPECT_EQ(control.getAttributeValue("template"), "row");
    EXPECT_TRUE(control.setAttributeValue("zindex", "4"));
    EXPECT_EQ(control.getZIndex(), 4);
    EXPECT_EQ(control.getAttributeValue("zindex"), "4");
    EXPECT_FALSE(control.setAttributeValue("nothing", "1"));
    EXPECT_EQ(control.getAttributeValue("nothing"), "");
    std::unique_ptr<UIElement> copy(control.clone());
    EXPECT_EQ(copy->getAttributeValue("template"), "row");
    EXPECT_EQ(copy->getKind(), 5);

    NullSetterControl refusing;
    EXPECT_FALSE(refusing.setAttributeValue("template", "x"));
    EXPECT_EQ(refusing.getTemplateName(), "");
    EXPECT_TRUE(refusing.setAttributeValue("zindex", "2"));
}

TEST(ElementTypes, RecreateRemovesChildrenFirst)
{
    struct Counting : UIControl {
        void create() override { seen = getChildrenCount(); }
        std::size_t seen = 99;
    } control;
    control.appendChild(new UIElement);
    control.recreate();
    EXPECT_EQ(control.seen, 0u);
    ElementsDeleter{}();
}

TEST(ElementCopy, NthChildTable)
{
    struct Case {
        int a, b;
        bool reversed;
        bool A, B, C;
    };
    const Case cases[] = {
        {2, 1, false, true, false, true},  {0, 2, false, false, true, false}, {-1, 2, false, true, true, false},
        {0, 1, true, false, false, true},  {0, 1, false, true, false, false}, {2, 0, false, false, true, false},
        {-1, 3, true, true, true, true},
    };
    for (const auto& c : cases) {
        Trio t;
        const auto match = [&](UIElement& e) {
            return c.reversed ? e.matchesReversedPseudoClass(c.a, c.b) : e.matchesChildPseudoClass(c.a, c.b);
        };
        EXPECT_EQ(match(t.a), c.A) << c.a << "n+" << c.b << (c.reversed ? " reversed" : "");
        EXPECT_EQ(match(t.b), c.B) << c.a << "n+" << c.b << (c.reversed ? " reversed" : "");
        EXPECT_EQ(match(t.c), c.C) << c.a << "n+" << c.b << (c.reversed ? " reversed" : "");
    }
    UIElement orphan;
    EXPECT_FALSE(orphan.matchesChildPseudoClass(0, 1));
    UIElement only, parent;
    parent.appendChild(&only);
    EXPECT_TRUE(only.matchesChildPseudoClass(0, 1));
    EXPECT_TRUE(only.matchesReversedPseudoClass(0, 1));
    only.deattach();
}

TEST(ElementCopy, EnablingAndRestyleQueries)
{
    UIElement e;
    int changes = 0;
    e.m_onEnabledChanged.add([&](bool) { ++changes; });
    e.setEnabled(false);
    e.setEnabled(false);
    EXPECT_EQ(changes, 1);

    UIElement grand, parent, child;
    grand.appendChild(&parent);
    parent.appendChild(&child);
    grand.styling().restylePending = true;
    parent.styling().restylePending = true;
    EXPECT_EQ(child.getFirstElementPendingRestyle(), &grand);
    child.deattach();
    parent.deattach();
}

TEST(ElementCopy, CopyFromAppendsClonedChildren)
{
    UIElement source, target, existing;
    source.setName("src");
    source.setClasses(std::vector<std::string>{"k"});
    source.setXDirectly(12);
    source.appendChild(new UIElement);
    target.appendChild(&existing);
    target.copyFrom(&source);
    EXPECT_EQ(target.getName().str(), "src");
    EXPECT_EQ(target.getX(), 12.0f);
    EXPECT_EQ(target.getClasses(), (std::vector<std::string>{"k"}));
    EXPECT_EQ(target.getChildrenCount(), 2u);
    EXPECT_EQ(target.getFirstChild(), &existing);
    existing.deattach();
}
