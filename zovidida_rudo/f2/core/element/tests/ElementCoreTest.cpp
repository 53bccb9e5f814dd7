#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "automation/element/Element.h"
#include "f2/core/element/UIElement.h"

using namespace F2;

namespace {

// Frees whatever a test queued, so tests do not leak into each other.
void runDeleter()
{
    ElementsDeleter deleter;
    while (ElementsDeleter::pendingCount() != 0)
        deleter();
}

std::vector<UIElement*> childrenOf(const UIElement& e)
{
    auto list = e.getChildren();
    return {list.begin(), list.end()};
}

class ElementCore : public ::testing::Test {
protected:
    void TearDown() override { runDeleter(); }
};

} // namespace

TEST_F(ElementCore, IdsCountUpFromTenThousandAndLookupFollowsLifetime)
{
    auto* first = new UIElement;
    auto* second = new UIElement;
    EXPECT_GE(first->getId(), automation::registry::FirstSerial);
    EXPECT_EQ(second->getId(), first->getId() + 1);
    EXPECT_EQ(UIElement::findByAutotestsId(first->getId()), first);

    const auto id = first->getId();
    delete first;
    EXPECT_EQ(UIElement::findByAutotestsId(id), nullptr);
    EXPECT_FALSE(ElementLookupCache::instance().isCached(id));

    // A new element, possibly at the freed address, never answers for the dead id.
    auto* third = new UIElement;
    EXPECT_NE(third->getId(), id);
    EXPECT_EQ(UIElement::findByAutotestsId(id), nullptr);
    EXPECT_EQ(UIElement::findByAutotestsId(third->getId()), third);
    delete second;
    delete third;
}

TEST_F(ElementCore, DefaultsOfANewElement)
{
    UIElement e;
    EXPECT_TRUE(e.isVisible());
    EXPECT_TRUE(e.isEnabled());
    EXPECT_TRUE(e.isLayoutDirty());
    EXPECT_EQ(e.getParent(), nullptr);
    EXPECT_EQ(e.getOpacity(), 1.0f);
    EXPECT_EQ(e.getFontScale(), -20.0f);
    EXPECT_EQ(e.getScaleX(), 1.0f);
    EXPECT_EQ(e.getMaxWidth(), 1000000.0f);
    EXPECT_TRUE(std::isnan(e.getStretchFactorWidth()));
    EXPECT_EQ(e.getHotkeyContext(), 4294967295u);
    EXPECT_EQ(e.getKind(), 0);
}

TEST_F(ElementCore, InsertChildPositionsAndReparenting)
{
    UIElement oldParent, newParent;
    UIElement a, b, c;
    newParent.appendChild(&a);
    newParent.appendChild(&b);
    oldParent.appendChild(&c);

    oldParent.clearLayoutDirty();
    newParent.clearLayoutDirty();
    newParent.insertChild(5, &c);
    EXPECT_EQ(childrenOf(newParent), (std::vector<UIElement*>{&a, &b, &c}));
    EXPECT_EQ(oldParent.getChildrenCount(), 0u);
    EXPECT_TRUE(oldParent.isLayoutDirty());
    EXPECT_TRUE(newParent.isLayoutDirty());
    EXPECT_EQ(c.getParent(), &newParent);

    newParent.insertChild(0, &c);
    EXPECT_EQ(childrenOf(newParent), (std::vector<UIElement*>{&c, &a, &b}));
    EXPECT_EQ(c.getIndexInParent(), 0);
    EXPECT_EQ(b.getIndexInParent(), 2);
    newParent.deattach();
    for (auto* e : {&a, &b, &c})
        e->deattach();
}

TEST_F(ElementCore, AnAncestorOrItselfIsRefusedAsChild)
{
    UIElement root, middle, leaf;
    root.appendChild(&middle);
    middle.appendChild(&leaf);

    leaf.appendChild(&root);
    leaf.appendChild(&leaf);
    middle.appendChild(&root);
    EXPECT_EQ(root.getParent(), nullptr);
    EXPECT_EQ(leaf.getChildrenCount(), 0u);
    EXPECT_EQ(middle.getChildrenCount(), 1u);
    EXPECT_EQ(root.getRootElement(), &root);
    EXPECT_EQ(leaf.getRootElement(), &root);
    leaf.deattach();
    middle.deattach();
}

TEST_F(ElementCore, DeleteLaterDetachesAtOnceAndQueuesEachOnce)
{
    auto* root = new UIElement;
    auto* parent = new UIElement;
    auto* child = new UIElement;
    auto* grandchild = new UIElement;
    root->appendChild(parent);
    parent->appendChild(child);
    child->appendChild(grandchild);
    const auto before = ElementsDeleter::pendingCount();

    parent->deleteLater();
    parent->deleteLater();
    EXPECT_EQ(ElementsDeleter::pendingCount(), before + 3);
    EXPECT_EQ(root->getChildrenCount(), 0u);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(parent->getParent(), nullptr);
    EXPECT_TRUE(grandchild->isDeleteLaterPending());

    // A pending element takes no children.
    UIElement late;
    parent->appendChild(&late);
    EXPECT_EQ(late.getParent(), nullptr);

    const std::weak_ptr<UIElement*> watch = grandchild->getWeakHandle();
    ElementsDeleter{}();
    EXPECT_EQ(tryLockAlivePtr(watch), nullptr);
    EXPECT_EQ(ElementsDeleter::pendingCount(), 0u);
    delete root;
}

TEST_F(ElementCore, HandlerDeletingItsOwnElementIsQueuedOnce)
{
    auto* parent = new UIElement;
    auto* child = new UIElement;
    parent->appendChild(child);
    int calls = 0;
    child->m_onClearTouchState.add([&](bool) {
        ++calls;
        child->deleteLater();
        return true;
    });
    parent->deleteLater();
    EXPECT_EQ(ElementsDeleter::pendingCount(), 2u);
    runDeleter();
    EXPECT_GE(calls, 1);
}

TEST_F(ElementCore, DeleterLeavesElementsQueuedDuringItsRunForNextFrame)
{
    auto* first = new UIElement;
    auto* second = new UIElement;
    first->m_destroyHandlers.add([second](UIElement*) { second->deleteLater(); });
    first->deleteLater();
    ElementsDeleter deleter;
    deleter();
    EXPECT_EQ(ElementsDeleter::pendingCount(), 1u);
    EXPECT_NE(UIElement::findByAutotestsId(second->getId()), nullptr);
    deleter();
    EXPECT_EQ(ElementsDeleter::pendingCount(), 0u);
}

TEST_F(ElementCore, DirectDeletionHandsAttachedChildrenToDeleteLater)
{
    auto* parent = new UIElement;
    auto* child = new UIElement;
    parent->appendChild(child);
    const auto id = child->getId();
    int destroyed = 0;
    parent->m_destroyHandlers.add([&](UIElement*) { ++destroyed; });
    delete parent;
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(child->isDeleteLaterPending());
    EXPECT_EQ(child->getParent(), nullptr);
    runDeleter();
    EXPECT_EQ(UIElement::findByAutotestsId(id), nullptr);
}

TEST_F(ElementCore, ChildByNameAndHasChild)
{
    UIElement root, a, b, deep;
    a.setName("a");
    deep.setName("b");
    root.appendChild(&a);
    root.appendChild(&b); // unnamed
    a.appendChild(&deep);

    EXPECT_EQ(root.getChildByName("a"), &a);
    EXPECT_EQ(root.getChildByName(""), &b);
    EXPECT_EQ(root.getChildByName("b"), &deep);
    EXPECT_EQ(root.getChildByName("none"), nullptr);
    EXPECT_TRUE(root.hasChild(&deep));
    EXPECT_FALSE(a.hasChild(&b));
    a.deattach();
    b.deattach();
    deep.deattach();
}

TEST_F(ElementCore, NamesAreInternedOnce)
{
    UIElement a, b;
    a.setName("shared-name");
    b.setName(std::string("shared-name"));
    EXPECT_EQ(a.getName().id(), b.getName().id());
    a.setName(static_cast<const char*>(nullptr));
    EXPECT_TRUE(a.getName().empty());
}

TEST_F(ElementCore, AlignmentReadsZeroWhileAnAnimationMovesTheElement)
{
    UIElement e;
    e.setHorizontalAlignment(UIAlignCenter);
    e.setAnimationInProgress(true);
    e.setPositionAnimationCount(1);
    EXPECT_EQ(e.getHorizontalAlignment(), UIAlignFixed);
    e.setPositionAnimationCount(0);
    EXPECT_EQ(e.getHorizontalAlignment(), UIAlignCenter);
}

TEST_F(ElementCore, AutomationSeesTheTree)
{
    UIElement root, child;
    child.setName("kid");
    child.setLegacyClassName("btn");
    child.addClass("primary");
    root.appendChild(&child);
    automation::IElement* found = automation::registry::find(child.getId());
    ASSERT_EQ(found, &child);
    EXPECT_EQ(found->parent(), &root);
    EXPECT_EQ(root.children(), (std::vector<automation::IElement*>{&child}));
    EXPECT_STREQ(found->legacyClassName(), "btn");
    EXPECT_EQ(found->classList(), (std::vector<std::string>{"primary"}));
    EXPECT_EQ(found->name(), "kid");
    child.deattach();
}
