#include "f2/core/MVTypesettedString.h"
#include "f2/core/element/UIElement.h"

namespace F2 {

using namespace csstransition;

void UIElement::forEachValue(ValueType type, const std::function<void(TransitionValue&)>& f)
{
    switch (type) {
    case X: f(m_x); break;
    case Y: f(m_y); break;
    case Width: f(m_width); break;
    case Height: f(m_height); break;
    case Opacity: f(m_opacity); break;
    case Alpha: f(m_alpha); break;
    case ValueType::Color:
        f(m_red);
        f(m_green);
        f(m_blue);
        break;
    case FontScale: f(m_fontScale); break;
    case MarginTop: f(m_marginTop); break;
    case MarginLeft: f(m_marginLeft); break;
    case MarginBottom: f(m_marginBottom); break;
    case MarginRight: f(m_marginRight); break;
    case Margins:
        f(m_marginTop);
        f(m_marginLeft);
        f(m_marginBottom);
        f(m_marginRight);
        break;
    case Scale:
        f(m_scaleX);
        f(m_scaleY);
        break;
    case Angle: f(m_angle); break;
    case Pivot:
        f(m_pivotX);
        f(m_pivotY);
        break;
    case All:
        for (TransitionValue* v : {&m_x, &m_y, &m_width, &m_height, &m_opacity, &m_alpha, &m_red, &m_green, &m_blue,
                                   &m_fontScale, &m_marginLeft, &m_marginRight, &m_marginTop, &m_marginBottom,
                                   &m_scaleX, &m_scaleY, &m_pivotX, &m_pivotY, &m_angle})
            f(*v);
        break;
    default: break;
    }
}

void UIElement::setTransition(const std::string& text)
{
    for (const ShortTransition& entry : extract(text))
        forEachValue(entry.property, [&](TransitionValue& v) { v.setDescriptor(entry); });
}

void UIElement::removeTransition(ValueType type)
{
    const ShortTransition none{Unknown, nullptr, 0, -1};
    forEachValue(type, [&](TransitionValue& v) { v.setDescriptor(none); });
}

bool UIElement::hasTransition(ValueType type) const
{
    bool any = false;
    const_cast<UIElement*>(this)->forEachValue(type, [&](TransitionValue& v) { any = any || v.hasTransition(); });
    return any;
}

void UIElement::finishTransition(ValueType type)
{
    forEachValue(type, [](TransitionValue& v) { v.finishTransition(); });
}

void UIElement::cancelTransition(ValueType type)
{
    forEachValue(type, [](TransitionValue& v) { v.cancelTransition(); });
}

signal<void(TransitionState, float)>& UIElement::getTransitionSignal(ValueType type)
{
    if (!m_transitionSignals)
        m_transitionSignals = std::make_unique<
            std::deque<std::pair<ValueType, signal<void(TransitionState, float)>>>>();
    for (auto& entry : *m_transitionSignals)
        if (entry.first == type)
            return entry.second;
    auto& entry = m_transitionSignals->emplace_back(std::piecewise_construct, std::forward_as_tuple(type),
                                                    std::forward_as_tuple());
    return entry.second;
}

void UIElement::onTransitionChanged(ValueType type, TransitionState state, float value)
{
    if (state == Changed)
        processTransitionChange(type);
    if (!m_transitionSignals)
        return;
    const std::weak_ptr<UIElement*> self = m_selfHandle;
    auto& queue = *m_transitionSignals;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        if (queue[i].first != type)
            continue;
        queue[i].second.invoke(state, value);
        if (!tryLockAlivePtr(self))
            return;
    }
}

void UIElement::processTransitionChange(ValueType type)
{
    if (m_layoutSuppressed)
        return;
    switch (type) {
    case X:
    case Y: parentPositionDirty(); break;
    case Width:
    case Height:
    case MarginTop:
    case MarginLeft:
    case MarginBottom:
    case MarginRight:
    case Margins:
    case Scale: markLayoutDirty(); break;
    case FontScale:
        // The typeset text takes the scale when text layout arrives; the element is
        // re-laid out and told.
        if (!m_renderString)
            m_renderString = std::make_shared<MVTypesettedString>();
        markLayoutDirty();
        selfFontScaleChanged(m_fontScale);
        break;
    case Angle: refreshRotation(); break;
    case Pivot: refreshPivot(); break;
    default: break;
    }
}

void UIElement::updateAnimations()
{
    for (TransitionValue* v : {&m_x, &m_y, &m_width, &m_height, &m_opacity, &m_alpha, &m_red, &m_green, &m_blue,
                               &m_fontScale, &m_marginLeft, &m_marginRight, &m_marginTop, &m_marginBottom, &m_scaleX,
                               &m_scaleY, &m_pivotX, &m_pivotY, &m_angle}) {
        // A handler may delete this element; stop touching it then.
        const std::weak_ptr<UIElement*> self = m_selfHandle;
        v->updateTransition();
        if (!tryLockAlivePtr(self))
            return;
    }
}

} // namespace F2
