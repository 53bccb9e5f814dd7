#include <algorithm>
#include <cstdlib>

#include "f2/core/element/UIElement.h"

namespace F2 {

UIElement* UIElement::getChild(unsigned index) const
{
    if (index >= m_children.size())
        return nullptr;
    return *std::next(m_children.begin(), index);
}

UIElement* UIElement::findChildByIndex(const int& index) const
{
    if (index < 0)
        return nullptr;
    return getChild(static_cast<unsigned>(index));
}

bool UIElement::childExists(const UIElement* e) const
{
    for (const UIElement* c : m_children)
        if (c == e || (c && c->hasChildren() && c->childExists(e)))
            return true;
    return false;
}

UIElement* UIElement::findByClass(const std::string& legacyClass)
{
    if (m_legacyClassName.str() == legacyClass)
        return this;
    for (UIElement* c : m_children)
        if (c)
            if (UIElement* found = c->findByClass(legacyClass))
                return found;
    return nullptr;
}

std::vector<UIElement*> UIElement::findAllByClass(const std::string& legacyClass)
{
    std::vector<UIElement*> out;
    findAllByClassRecursive(this, legacyClass, out);
    return out;
}

void UIElement::findAllByClassRecursive(UIElement* element, const std::string& legacyClass,
                                        std::vector<UIElement*>& out)
{
    if (!element)
        return;
    if (element->m_legacyClassName.str() == legacyClass)
        out.push_back(element);
    for (UIElement* c : element->m_children)
        findAllByClassRecursive(c, legacyClass, out);
}

void UIElement::makeChildFirst(UIElement* child)
{
    if (std::find(m_children.begin(), m_children.end(), child) == m_children.end())
        return;
    m_children.remove(child);
    m_children.push_front(child);
    if (m_contentAlignment != UIContentNone)
        markLayoutDirty();
}

void UIElement::makeChildLast(UIElement* child)
{
    if (std::find(m_children.begin(), m_children.end(), child) == m_children.end())
        return;
    m_children.remove(child);
    m_children.push_back(child);
    if (m_contentAlignment != UIContentNone)
        markLayoutDirty();
}

void UIElement::makeFirstChild()
{
    if (!m_parent)
        return;
    auto& list = m_parent->m_children;
    if (auto it = std::find(list.begin(), list.end(), this); it != list.end())
        list.splice(list.begin(), list, it);
}

void UIElement::makeLastChild()
{
    if (!m_parent)
        return;
    auto& list = m_parent->m_children;
    if (auto it = std::find(list.begin(), list.end(), this); it != list.end())
        list.splice(list.end(), list, it);
}

void UIElement::swapChildren(unsigned a, unsigned b)
{
    if (a >= m_children.size() || b >= m_children.size())
        return;
    std::iter_swap(std::next(m_children.begin(), a), std::next(m_children.begin(), b));
}

void UIElement::swapChildren(UIElement* a, UIElement* b)
{
    auto ia = std::find(m_children.begin(), m_children.end(), a);
    auto ib = std::find(m_children.begin(), m_children.end(), b);
    if (ia == m_children.end() || ib == m_children.end())
        return;
    std::iter_swap(ia, ib);
}

void UIElement::moveChildAfter(UIElement* anchor, UIElement* child)
{
    if (anchor == child)
        return;
    auto ia = std::find(m_children.begin(), m_children.end(), anchor);
    auto ic = std::find(m_children.begin(), m_children.end(), child);
    if (ia == m_children.end() || ic == m_children.end() || std::next(ia) == ic)
        return;
    m_children.splice(std::next(ia), m_children, ic);
}

void UIElement::moveChildBefore(UIElement* anchor, UIElement* child)
{
    if (anchor == child)
        return;
    auto ia = std::find(m_children.begin(), m_children.end(), anchor);
    auto ic = std::find(m_children.begin(), m_children.end(), child);
    if (ia == m_children.end() || ic == m_children.end() || std::next(ic) == ia)
        return;
    m_children.splice(ia, m_children, ic);
}

const std::vector<UIElement*>& UIElement::renderOrder()
{
    m_childrenDrawList.assign(m_children.begin(), m_children.end());
    long sum = 0;
    for (const UIElement* c : m_childrenDrawList)
        sum += c ? std::labs(c->m_zIndex) : 0;
    if (sum != 0)
        std::stable_sort(m_childrenDrawList.begin(), m_childrenDrawList.end(),
                         [](const UIElement* a, const UIElement* b) { return a->m_zIndex < b->m_zIndex; });
    return m_childrenDrawList;
}

void UIElement::setVisible(bool v)
{
    if (v == m_visible)
        return;
    m_visible = v;
    if (m_parent && (m_parent->m_contentAlignment != UIContentNone || m_parent->m_horizontalSize == UISizeAuto ||
                     m_parent->m_verticalSize == UISizeAuto))
        m_parent->markLayoutDirty();
    markLayoutDirty();
}

void UIElement::propagateShow()
{
    selfShow();
    if (!m_onShow.empty())
        m_onShow(this);
    for (UIElement* c : getChildren())
        if (c && c->m_visible)
            c->propagateShow();
}

void UIElement::propagateHide()
{
    selfHide();
    if (!m_onHide.empty())
        m_onHide(this);
    for (UIElement* c : getChildren())
        if (c && c->m_visible)
            c->propagateHide();
}

} // namespace F2
