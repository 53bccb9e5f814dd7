#include "f2/core/element/UIElement.h"

namespace F2 {

UIElement* UIElement::clone() const
{
    auto* copy = new UIElement;
    copy->copyFrom(this);
    return copy;
}

void UIElement::setEnabled(bool e)
{
    if (m_styling && m_styling->disabled == e) {
        m_styling->disabled = !e;
        m_styling->restylePending = m_styling->restylePending || m_styling->separateDisabled;
    }
    if (e != m_enabled) {
        m_enabled = e;
        if (!m_onEnabledChanged.empty())
            m_onEnabledChanged(e);
    }
}

void UIElement::copyFrom(const UIElement* source)
{
    if (!source)
        return;
    m_kind = source->m_kind;
    m_parent = nullptr;
    m_name = ui::GetMainStringPool().store(source->m_name.view());
    m_legacyClassName = ui::GetMainStringPool().store(source->m_legacyClassName.view());
    m_maxLines = source->m_maxLines;
    m_reservedPointer = nullptr;
    m_visible = source->m_visible;
    setEnabled(source->m_enabled);
    m_clipChildren = source->m_clipChildren;
    m_verticalScroll = source->m_verticalScroll;
    m_horizontalScroll = source->m_horizontalScroll;
    m_solid = source->m_solid;
    m_pixelAligned = source->m_pixelAligned;
    m_textAlignmentGiven = source->m_textAlignmentGiven;
    m_spareFlag = source->m_spareFlag;
    m_opacity = source->m_opacity;
    const bool animated = source->m_animationInProgress && source->m_positionAnimationCount != 0;
    m_horizontalAlignment = animated ? UIAlignFixed : source->m_horizontalAlignment;
    m_verticalAlignment = animated ? UIAlignFixed : source->m_verticalAlignment;
    m_horizontalSize = source->m_horizontalSize;
    m_verticalSize = source->m_verticalSize;
    m_contentAlignment = source->m_contentAlignment;
    m_scrollAlign = source->m_scrollAlign;
    m_textMargin = source->m_textMargin;
    m_marginLeft = source->m_marginLeft.get();
    m_marginRight = source->m_marginRight.get();
    m_marginTop = source->m_marginTop.get();
    m_marginBottom = source->m_marginBottom.get();
    m_x = source->m_x;
    m_y = source->m_y;
    m_width = source->m_width;
    m_height = source->m_height;
    m_percentWidth = source->m_percentWidth;
    m_percentHeight = source->m_percentHeight;
    m_stretchFactorWidth = source->m_stretchFactorWidth;
    m_stretchFactorHeight = source->m_stretchFactorHeight;
    m_minWidth = source->m_minWidth;
    m_minHeight = source->m_minHeight;
    m_maxWidth = source->m_maxWidth;
    m_maxHeight = source->m_maxHeight;
    m_contentHeight = source->m_contentHeight;
    m_contentWidth = source->m_contentWidth;
    m_scrollOffsetX = source->m_scrollOffsetX;
    m_scrollOffsetY = source->m_scrollOffsetY;
    m_alpha = source->m_alpha;
    m_red = source->m_red;
    m_green = source->m_green;
    m_blue = source->m_blue;
    m_alpha = source->m_alpha;
    m_angle = source->m_angle;
    m_anglePan = source->m_anglePan;
    m_anglePitch = source->m_anglePitch;
    m_scaleX = source->m_scaleX;
    m_scaleY = source->m_scaleY;
    m_pivotX = source->m_pivotX;
    m_pivotY = source->m_pivotY;
    m_fontScale = source->m_fontScale;
    // Tooltips, gradients and typeset text arrive with their own records.
    if (m_backgroundTexture != source->m_backgroundTexture) {
        const bool textureSized = [](UISizeType t) {
            return t == UISizeTexture || t == UISizeHalfTexture || t == UISizeTextureFit;
        }(m_horizontalSize) || m_verticalSize == UISizeTexture || m_verticalSize == UISizeHalfTexture ||
                                  m_verticalSize == UISizeTextureFit;
        m_backgroundTexture = source->m_backgroundTexture;
        if (m_backgroundTexture && textureSized)
            markLayoutDirty();
    }
    m_backgroundMaskTexture = source->m_backgroundMaskTexture;
    m_effectName = source->m_effectName;
    m_canvasEffect = source->m_canvasEffect;
    m_effectParameter = source->m_effectParameter;
    m_effectFlag = source->m_effectFlag;
    m_hotkeyContext = source->m_hotkeyContext;
    if (source != this) {
        m_elementTransform = source->m_elementTransform;
        m_projectionInEffect = source->m_projectionInEffect;
    }
    m_viewportSize = source->m_viewportSize;
    m_transformValid = source->m_transformValid;
    m_scrollOffsetSpeed = source->m_scrollOffsetSpeed;
    m_scrollOffsetState = source->m_scrollOffsetState;
    m_scrollSideArea = source->m_scrollSideArea;
    m_textSelectable = source->m_textSelectable;
    m_selectionContainer = source->m_selectionContainer;
    if (source->m_styling)
        m_styling = source->m_styling->clone();
    for (const UIElement* child : source->getChildren()) {
        if (!child)
            continue;
        UIElement* copy = child->clone();
        if (!copy)
            continue;
        if (m_deleteLaterPending) {
            delete copy;
            continue;
        }
        insertChild(m_children.size(), copy);
    }
}

UIElement* UIElement::getFirstElementPendingRestyle() const
{
    const UIElement* found = nullptr;
    for (const UIElement* e = this; e; e = e->m_parent)
        if (e->m_styling && e->m_styling->restylePending)
            found = e;
    return const_cast<UIElement*>(found);
}

bool UIElement::matchesPosition(int a, int b, bool reversed) const
{
    const auto answer = [a, b](int p) {
        if (a == 0)
            return p == b;
        const int k = (p - b) / a;
        return k >= 0 && a * k + b == p;
    };
    auto& s = const_cast<UIElement*>(this)->styling();
    const std::uint16_t cached = reversed ? s.reversedChildIndex : s.childIndex;
    if (cached != 0xFFFF)
        return answer(cached + 1);
    if (!m_parent || m_parent->m_children.empty())
        return false;
    const auto& list = m_parent->m_children;
    if (a == 0 && b == 1)
        return (reversed ? list.back() : list.front()) == this;
    int index = 0;
    for (const UIElement* c : list) {
        if (c == this) {
            const int p = reversed ? static_cast<int>(list.size()) - index : index + 1;
            return answer(p);
        }
        ++index;
    }
    return false;
}

bool UIElement::matchesChildPseudoClass(int a, int b) const
{
    return matchesPosition(a, b, false);
}

bool UIElement::matchesReversedPseudoClass(int a, int b) const
{
    return matchesPosition(a, b, true);
}

} // namespace F2
