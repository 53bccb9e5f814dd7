#include <cmath>

#include "f2/core/element/UIElement.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {

constexpr float Epsilon = csstransition::ValueEpsilon;

bool arrangesHorizontally(UIContentAlignType t)
{
    return t == UIContentStackHorizontal || t == UIContentUniformHorizontal || t == UIContentFloatLeft ||
           t == UIContentFloatRight || t == UIContentFloatCenter;
}

bool arrangesVertically(UIContentAlignType t)
{
    return t == UIContentStackVertical || t == UIContentUniformVertical || t == UIContentFloatLeft ||
           t == UIContentFloatRight || t == UIContentFloatCenter;
}

bool rotated(float degrees)
{
    return !(std::fabs(std::fmod(degrees, 360.0f)) < Epsilon);
}

// Holds the element's layout suppression for one "Directly" setter.
template <typename Flag>
struct Suppress {
    explicit Suppress(Flag& f) : flag(f) { flag = true; }
    ~Suppress() { flag = false; }
    Flag& flag;
};

} // namespace

bool UIElement::positionBlocked(bool horizontal) const
{
    if (!m_parent)
        return false;
    if (horizontal ? arrangesHorizontally(m_parent->m_contentAlignment)
                   : arrangesVertically(m_parent->m_contentAlignment))
        return true;
    if (m_animationInProgress && m_positionAnimationCount != 0)
        return false;
    const UIAlignType a = horizontal ? m_horizontalAlignment : m_verticalAlignment;
    if (horizontal)
        return a == UIAlignCenter || a == UIAlignLeft || a == UIAlignRight;
    return a == UIAlignCenter || a == UIAlignTop || a == UIAlignBottom;
}

void UIElement::setX(float v)
{
    if (!positionBlocked(true))
        m_x = v;
}

void UIElement::setY(float v)
{
    if (!positionBlocked(false))
        m_y = v;
}

void UIElement::setPos(const vec2_t<float>& p)
{
    setX(p.x);
    setY(p.y);
}

void UIElement::setXDirectly(float v)
{
    Suppress s(m_layoutSuppressed);
    m_x = v;
    m_x.finishTransition();
}

void UIElement::setYDirectly(float v)
{
    Suppress s(m_layoutSuppressed);
    m_y = v;
    m_y.finishTransition();
}

void UIElement::setPosDirectly(const vec2_t<float>& p)
{
    setXDirectly(p.x);
    setYDirectly(p.y);
}

void UIElement::setSize(const vec2_t<float>& s)
{
    m_width = s.x;
    m_height = s.y;
}

void UIElement::setWidthDirectly(float v)
{
    Suppress s(m_layoutSuppressed);
    m_width = v;
    m_width.finishTransition();
}

void UIElement::setHeightDirectly(float v)
{
    Suppress s(m_layoutSuppressed);
    m_height = v;
    m_height.finishTransition();
}

void UIElement::setSizeDirectly(const vec2_t<float>& s)
{
    setWidthDirectly(s.x);
    setHeightDirectly(s.y);
}

UIAlignType UIElement::getHorizontalAlignment() const
{
    return m_animationInProgress && m_positionAnimationCount != 0 ? UIAlignFixed : m_horizontalAlignment;
}

UIAlignType UIElement::getVerticalAlignment() const
{
    return m_animationInProgress && m_positionAnimationCount != 0 ? UIAlignFixed : m_verticalAlignment;
}

void UIElement::setHorizontalAlignment(UIAlignType v)
{
    if (v == m_horizontalAlignment)
        return;
    m_horizontalAlignment = v;
    if (v != UIAlignFixed)
        markLayoutDirty();
}

void UIElement::setVerticalAlignment(UIAlignType v)
{
    if (v == m_verticalAlignment)
        return;
    m_verticalAlignment = v;
    if (v != UIAlignFixed)
        markLayoutDirty();
}

void UIElement::setHorizontalSize(UISizeType v)
{
    if (v == m_horizontalSize)
        return;
    m_horizontalSize = v;
    if (v != UISizeFixed) {
        if (v == UISizeStretch)
            m_stretchFactorWidth = 1.0f;
        markLayoutDirty();
    }
}

void UIElement::setVerticalSize(UISizeType v)
{
    if (v == m_verticalSize)
        return;
    m_verticalSize = v;
    if (v != UISizeFixed) {
        if (v == UISizeStretch)
            m_stretchFactorHeight = 1.0f;
        markLayoutDirty();
    }
}

void UIElement::setContentAlignment(UIContentAlignType v)
{
    if (v == m_contentAlignment)
        return;
    m_contentAlignment = v;
    markLayoutDirty();
}

void UIElement::setScrollAlign(UIAlignType v)
{
    if (v == m_scrollAlign)
        return;
    m_scrollAlign = v;
    markLayoutDirty();
}

void UIElement::setMargin(float left, float top, float right, float bottom)
{
    m_marginLeft = left;
    m_marginRight = right;
    m_marginTop = top;
    m_marginBottom = bottom;
}

void UIElement::setMarginVertical(float v)
{
    m_marginTop = v;
    m_marginBottom = v;
}

void UIElement::setMarginHorizontal(float v)
{
    m_marginLeft = v;
    m_marginRight = v;
}

void UIElement::setMarginDirectly(float left, float top, float right, float bottom)
{
    Suppress s(m_layoutSuppressed);
    setMargin(left, top, right, bottom);
    m_marginLeft.finishTransition();
    m_marginTop.finishTransition();
    m_marginRight.finishTransition();
    m_marginBottom.finishTransition();
}

void UIElement::setMinWidth(float v)
{
    m_minWidth = v;
    if (v > m_width || m_horizontalSize != UISizeFixed)
        markLayoutDirty();
}

void UIElement::setMinHeight(float v)
{
    m_minHeight = v;
    if (v > m_height || m_verticalSize != UISizeFixed)
        markLayoutDirty();
}

void UIElement::setMaxWidth(float v)
{
    m_maxWidth = v;
    if (v < m_width || m_horizontalSize != UISizeFixed)
        markLayoutDirty();
}

void UIElement::setMaxHeight(float v)
{
    m_maxHeight = v;
    if (v < m_height || m_verticalSize != UISizeFixed)
        markLayoutDirty();
}

void UIElement::setPercentWidth(float p)
{
    if (std::fabs(p - m_percentWidth) <= Epsilon)
        return;
    if (p < 0 || p > 1000 || (p > 0 && p < 1))
        GetLogger()->critical("setPercentWidth {}%", p);
    m_percentWidth = p;
    markLayoutDirty();
}

void UIElement::setPercentHeight(float p)
{
    if (std::fabs(p - m_percentHeight) <= Epsilon)
        return;
    if (p < 0 || p > 1000 || (p > 0 && p < 1))
        GetLogger()->critical("setPercentHeight {}%", p);
    m_percentHeight = p;
    markLayoutDirty();
}

void UIElement::setStretchFactorWidth(float f)
{
    if (std::fabs(m_stretchFactorWidth - f) <= Epsilon && m_horizontalSize == UISizeStretch)
        return;
    m_horizontalSize = UISizeStretch;
    m_stretchFactorWidth = f;
    markLayoutDirty();
}

void UIElement::setStretchFactorHeight(float f)
{
    if (std::fabs(m_stretchFactorHeight - f) <= Epsilon && m_verticalSize == UISizeStretch)
        return;
    m_verticalSize = UISizeStretch;
    m_stretchFactorHeight = f;
    markLayoutDirty();
}

void UIElement::setScaleXDirectly(float v)
{
    Suppress s(m_layoutSuppressed);
    m_scaleX = v;
    m_scaleX.finishTransition();
}

void UIElement::setScaleYDirectly(float v)
{
    Suppress s(m_layoutSuppressed);
    m_scaleY = v;
    m_scaleY.finishTransition();
}

void UIElement::refreshRotation()
{
    m_rotatedByAngle = rotated(m_angle);
    m_hasRotation = m_rotatedByAngle || m_rotatedByPan || m_rotatedByPitch;
}

void UIElement::setAnglePitch(float p)
{
    m_anglePitch = p;
    m_rotatedByPitch = rotated(p);
    m_hasRotation = m_rotatedByAngle || m_rotatedByPan || m_rotatedByPitch;
}

void UIElement::setAnglePan(float p)
{
    m_anglePan = p;
    m_rotatedByPan = rotated(p);
    m_hasRotation = m_rotatedByAngle || m_rotatedByPan || m_rotatedByPitch;
}

void UIElement::refreshPivot()
{
    m_pivotPoint = {m_pivotX, m_pivotY};
    m_pivotSet = true;
}

void UIElement::setPivot(const vec2_t<float>& p)
{
    if (!m_pivotSet)
        refreshPivot();
    m_pivotX = p.x;
    m_pivotY = p.y;
}

void UIElement::setCellSize(const vec2_t<float>& c)
{
    if (c == m_cellSize)
        return;
    if ((m_horizontalSize == UISizeFillCell && std::fabs(c.x - m_cellSize.x) > Epsilon) ||
        (m_verticalSize == UISizeFillCell && std::fabs(c.y - m_cellSize.y) > Epsilon))
        markLayoutDirty();
    m_cellSize = c;
}

void UIElement::updateContentSize()
{
    float minRight = 0, maxRight = 0, minBottom = 0, maxBottom = 0;
    for (const UIElement* c : m_children) {
        if (!c || !c->m_visible)
            continue;
        const float right = c->m_x + c->m_width + c->m_marginRight;
        const float bottom = c->m_y + c->m_height + c->m_marginBottom;
        minRight = std::min(minRight, right);
        maxRight = std::max(maxRight, right);
        minBottom = std::min(minBottom, bottom);
        maxBottom = std::max(maxBottom, bottom);
    }
    m_contentWidth = maxRight - minRight;
    m_contentHeight = maxBottom - minBottom;
}

bool UIElement::isFullscreen() const
{
    return m_horizontalSize == UISizeFullscreen && m_verticalSize == UISizeFullscreen;
}

bool UIElement::isPixelAlignmentExpandWidth() const
{
    if (m_horizontalSize == UISizeFullscreen)
        return true;
    return m_horizontalSize == UISizeFill && m_parent && m_parent->isPixelAlignmentExpandWidth();
}

bool UIElement::isPixelAlignmentExpandHeight() const
{
    if (m_verticalSize == UISizeFullscreen)
        return true;
    return m_verticalSize == UISizeFill && m_parent && m_parent->isPixelAlignmentExpandHeight();
}

void UIElement::parentPositionDirty()
{
    // Both coordinates test the parent's horizontal size type.
    if (m_parent && m_parent->m_horizontalSize == UISizeAuto)
        m_parent->markLayoutDirty();
}

} // namespace F2
