#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "f2/core/element/UIElement.h"

using namespace F2;

namespace {

// A parent with named children that detaches them before they go out of scope.
struct Family {
    explicit Family(int count)
    {
        for (int i = 0; i < count; ++i) {
            kids.push_back(std::make_unique<UIElement>());
            kids.back()->setName(std::string(1, static_cast<char>('A' + i)));
            parent.appendChild(kids.back().get());
        }
    }
    ~Family()
    {
        for (auto& k : kids)
            k->deattach();
    }
    std::string order() const
    {
        std::string out;
        for (auto* c : parent.getChildren())
            out += c->getName().str();
        return out;
    }
    UIElement* operator[](int i) { return kids[i].get(); }
    UIElement parent;
    std::vector<std::unique_ptr<UIElement>> kids;
};

} // namespace

TEST(ElementChildren, IndexQueries)
{
    Family f(3);
    EXPECT_EQ(f.parent.getChild(3), nullptr);
    EXPECT_EQ(f.parent.getChild(2), f[2]);
    int minusOne = -1, one = 1;
    EXPECT_EQ(f.parent.findChildByIndex(minusOne), nullptr);
    EXPECT_EQ(f.parent.findChildByIndex(one), f[1]);
    EXPECT_EQ(f.parent.getFirstChild(), f[0]);
    EXPECT_EQ(f.parent.getLastChild(), f[2]);
}

TEST(ElementChildren, ReorderingTable)
{
    struct Case {
        const char* name;
        void (*apply)(Family&);
        const char* expected;
    };
    const Case cases[] = {
        {"moveChildAfter(B, A) on ABC", [](Family& f) { f.parent.moveChildAfter(f[1], f[0]); }, "BAC"},
        {"moveChildBefore(C, A) on ABC", [](Family& f) { f.parent.moveChildBefore(f[2], f[0]); }, "BAC"},
        {"moveChildBefore(B, A) already there", [](Family& f) { f.parent.moveChildBefore(f[1], f[0]); }, "ABC"},
        {"swapChildren(0, 5)", [](Family& f) { f.parent.swapChildren(0u, 5u); }, "ABC"},
        {"swapChildren(0, 2)", [](Family& f) { f.parent.swapChildren(0u, 2u); }, "CBA"},
        {"makeChildFirst(C)", [](Family& f) { f.parent.makeChildFirst(f[2]); }, "CAB"},
        {"makeChildLast(A)", [](Family& f) { f.parent.makeChildLast(f[0]); }, "BCA"},
        {"B.makeFirstChild()", [](Family& f) { f[1]->makeFirstChild(); }, "BAC"},
        {"B.makeLastChild()", [](Family& f) { f[1]->makeLastChild(); }, "ACB"},
    };
    for (const auto& c : cases) {
        Family f(3);
        c.apply(f);
        EXPECT_EQ(f.order(), c.expected) << c.name;
    }
}

TEST(ElementChildren, MakeChildFirstOfAStrangerChangesNothing)
{
    Family f(2);
    UIElement stranger;
    f.parent.setContentAlignment(UIContentStackVertical);
    f.parent.clearLayoutDirty();
    f.parent.makeChildFirst(&stranger);
    EXPECT_EQ(f.order(), "AB");
    EXPECT_FALSE(f.parent.isLayoutDirty());
    f.parent.makeChildFirst(f[1]);
    EXPECT_TRUE(f.parent.isLayoutDirty());
}

TEST(ElementChildren, ZIndexesDecideDrawingOrder)
{
    Family f(4);
    const int z[] = {0, 5, -1, 0};
    for (int i = 0; i < 4; ++i)
        f[i]->setZIndex(z[i]);
    std::string drawn;
    for (auto* c : f.parent.renderOrder())
        drawn += c->getName().str();
    EXPECT_EQ(drawn, "CADB");

    Family plain(3);
    drawn.clear();
    for (auto* c : plain.parent.renderOrder())
        drawn += c->getName().str();
    EXPECT_EQ(drawn, "ABC");
}

TEST(ElementChildren, VisibilityMarksLayouts)
{
    Family stacked(1);
    stacked.parent.setContentAlignment(UIContentStackVertical);
    stacked.parent.clearLayoutDirty();
    stacked[0]->clearLayoutDirty();
    stacked[0]->setVisible(false);
    EXPECT_TRUE(stacked.parent.isLayoutDirty());
    EXPECT_TRUE(stacked[0]->isLayoutDirty());
    stacked[0]->clearLayoutDirty();
    stacked[0]->setVisible(false);
    EXPECT_FALSE(stacked[0]->isLayoutDirty());

    Family fixed(1);
    fixed.parent.clearLayoutDirty();
    fixed[0]->hide();
    EXPECT_FALSE(fixed.parent.isLayoutDirty());
    EXPECT_TRUE(fixed[0]->isLayoutDirty());
}

TEST(ElementChildren, PropagationSkipsInvisibleSubtrees)
{
    Family f(2);
    UIElement below;
    f[1]->appendChild(&below);
    f[1]->hide();
    std::vector<UIElement*> hidden;
    for (auto* e : {&f.parent, f[0], f[1], &below})
        e->m_onHide.add([&hidden](UIElement* e) {
            hidden.push_back(e);
            return true;
        });
    f.parent.propagateHide();
    EXPECT_EQ(hidden, (std::vector<UIElement*>{&f.parent, f[0]}));
    below.deattach();
}

TEST(ElementChildren, LegacyClassLookups)
{
    Family f(3);
    f.parent.setLegacyClassName("root");
    f[0]->setLegacyClassName("row");
    f[2]->setLegacyClassName("row");
    EXPECT_EQ(f.parent.findByClass("row"), f[0]);
    EXPECT_EQ(f.parent.findByClass(""), f[1]);
    EXPECT_EQ(f.parent.findAllByClass("row"), (std::vector<UIElement*>{f[0], f[2]}));
    EXPECT_EQ(f.parent.findByClass("none"), nullptr);
    EXPECT_TRUE(f.parent.childExists(f[2]));
}
