#include "f2/core/element/UIElement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "f2/core/MVTypesettedString.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

using namespace csstransition;

// The change handlers of the nineteen transitioned values: react on "changed" unless a
// "Directly" setter runs, then forward every event to the property's signals.
struct UIElementNotify {
    static void forward(UIElement* e, ValueType type, TransitionState state, float value)
    {
        if (!e->m_transitionSignals)
            return;
        // Entries are only appended, so indexes stay valid while listeners run.
        // A listener may delete the element: stop once its handle expired.
        const std::weak_ptr<UIElement*> self = e->m_selfHandle;
        auto& queue = *e->m_transitionSignals;
        for (std::size_t i = 0; i < queue.size(); ++i) {
            if (queue[i].first != type)
                continue;
            queue[i].second.invoke(state, value);
            if (!tryLockAlivePtr(self))
                return;
        }
    }
    static bool reacting(UIElement* e, TransitionState state) { return state == Changed && !e->m_layoutSuppressed; }

    static void x(UIElement* e, TransitionState s, float v)
    {
        if (reacting(e, s))
            e->parentPositionDirty();
        forward(e, X, s, v);
    }
    static void y(UIElement* e, TransitionState s, float v)
    {
        if (reacting(e, s))
            e->parentPositionDirty();
        forward(e, Y, s, v);
    }
    template <ValueType Type>
    static void geometry(UIElement* e, TransitionState s, float v)
    {
        if (reacting(e, s))
            e->markLayoutDirty();
        forward(e, Type, s, v);
    }
    template <ValueType Type>
    static void plain(UIElement* e, TransitionState s, float v)
    {
        forward(e, Type, s, v);
    }
    static void fontScale(UIElement* e, TransitionState s, float v)
    {
        if (reacting(e, s))
            e->processTransitionChange(FontScale);
        forward(e, FontScale, s, v);
    }
    static void angle(UIElement* e, TransitionState s, float v)
    {
        if (reacting(e, s))
            e->refreshRotation();
        forward(e, Angle, s, v);
    }
    static void pivot(UIElement* e, TransitionState s, float v)
    {
        if (reacting(e, s))
            e->refreshPivot();
        forward(e, Pivot, s, v);
    }
};

UIElement::UIElement()
    : m_stretchFactorWidth(std::numeric_limits<float>::quiet_NaN()),
      m_stretchFactorHeight(std::numeric_limits<float>::quiet_NaN())
{
    m_selfHandle = std::make_shared<UIElement*>(this);
    ElementLookupCache::instance().registerElement(this);
    bindTransitionValues();
}

void UIElement::bindTransitionValues()
{
    using N = UIElementNotify;
    m_x.bind(this, &N::x);
    m_y.bind(this, &N::y);
    m_width.bind(this, &N::geometry<Width>);
    m_height.bind(this, &N::geometry<Height>);
    m_opacity.bind(this, &N::plain<Opacity>);
    m_alpha.bind(this, &N::plain<Alpha>);
    m_red.bind(this, &N::plain<ValueType::Color>);
    m_green.bind(this, &N::plain<ValueType::Color>);
    m_blue.bind(this, &N::plain<ValueType::Color>);
    m_fontScale.bind(this, &N::fontScale);
    m_marginLeft.bind(this, &N::geometry<MarginLeft>);
    m_marginRight.bind(this, &N::geometry<MarginRight>);
    m_marginTop.bind(this, &N::geometry<MarginTop>);
    m_marginBottom.bind(this, &N::geometry<MarginBottom>);
    m_scaleX.bind(this, &N::geometry<Scale>);
    m_scaleY.bind(this, &N::geometry<Scale>);
    m_pivotX.bind(this, &N::pivot);
    m_pivotY.bind(this, &N::pivot);
    m_angle.bind(this, &N::angle);
}

UIElement::~UIElement()
{
    ElementLookupCache::instance().unregisterElement(this);
    unfocus();
    if (!m_deleteLaterPending)
        clearTouchState();
    stopAnimations();
    eraseChildren();
    if (!m_destroyHandlers.empty())
        m_destroyHandlers(this);
    deattach();
    // Weak handles expire before the memory goes.
    *m_selfHandle = nullptr;
    m_selfHandle.reset();
}

// ---- lifetime ----

void UIElement::deleteLater()
{
    if (m_deleteLaterPending)
        return;
    selfBeforeDeleteLater();
    m_deleteLaterPending = true;
    ElementsDeleter::add(m_selfHandle);
    clearTouchState();
    deattach();
    // The list is taken first: a child's handlers may not edit it while it is walked.
    auto children = std::move(m_children);
    m_children.clear();
    for (UIElement* child : children) {
        if (!child)
            continue;
        child->m_parent = nullptr;
        child->deleteLater();
    }
}

void UIElement::eraseChildren()
{
    auto children = std::move(m_children);
    m_children.clear();
    for (UIElement* child : children) {
        if (!child) {
            GetLogger()->error("Child of element: {} ({}) ({}) is dead!", m_name.str(), m_legacyClassName.str(),
                               m_kind);
            for (UIElement* p = m_parent; p; p = p->m_parent)
                GetLogger()->error("Parent: {} ({}) ({})", p->m_name.str(), p->m_legacyClassName.str(), p->m_kind);
            continue;
        }
        child->m_parent = nullptr;
        child->deleteLater();
    }
    markLayoutDirty();
}

void UIElement::deattach()
{
    // The touch tracker and tab handling join with the input issue; the hovered element's
    // leave handlers run from there.
    if (m_parent) {
        m_parent->m_children.remove(this);
        m_parent->markLayoutDirty();
    }
    m_parent = nullptr;
}

void UIElement::clearTouchState()
{
    if (!m_onClearTouchState.empty())
        m_onClearTouchState(false);
}

void UIElement::unfocus()
{
    // Keyboard focus arrives with the input dispatch; nothing holds it yet.
}

void UIElement::stopAnimations()
{
    m_animationGroup.reset();
    if (m_animationInProgress)
        markLayoutDirty();
    m_animationInProgress = false;
}

connection_manager& UIElement::connections()
{
    if (!m_connections)
        m_connections = std::make_unique<connection_manager>();
    return *m_connections;
}

// ---- tree ----

void UIElement::insertChild(unsigned long index, UIElement* child)
{
    if (m_deleteLaterPending || !child)
        return;
    // An element cannot hold itself or an ancestor: every walk of the tree would loop.
    for (const UIElement* e = this; e; e = e->m_parent) {
        if (e == child) {
            GetLogger()->error("insertChild refused: {} ({}) would contain itself", child->m_name.str(), child->getId());
            return;
        }
    }
    child->deattach();
    auto at = m_children.begin();
    std::advance(at, std::min<std::size_t>(index, m_children.size()));
    m_children.insert(at, child);
    child->m_parent = this;
    markLayoutDirty();
    child->markLayoutDirty();
}

void UIElement::appendChild(UIElement* child)
{
    insertChild(m_children.size(), child);
}

UIElement& operator<<(UIElement& parent, UIElement& child)
{
    parent.appendChild(&child);
    return parent;
}

std::list<UIElement*>& UIElement::getChildrenWithProxy()
{
    return m_children;
}

UIElement* UIElement::getRootElement()
{
    UIElement* e = this;
    while (e->m_parent)
        e = e->m_parent;
    return e;
}

int UIElement::getIndexInParent() const
{
    if (!m_parent)
        return -1;
    int i = 0;
    for (const UIElement* c : m_parent->m_children) {
        if (c == this)
            return i;
        ++i;
    }
    return -1;
}

UIElement* UIElement::getChildByName(const std::string& name)
{
    for (UIElement* c : m_children)
        if (c && c->m_name.str() == name)
            return c;
    for (UIElement* c : m_children)
        if (c)
            if (UIElement* found = c->getChildByName(name))
                return found;
    return nullptr;
}

bool UIElement::hasChild(const UIElement* e) const
{
    for (const UIElement* c : m_children)
        if (c == e)
            return true;
    for (const UIElement* c : m_children)
        if (c && c->hasChild(e))
            return true;
    return false;
}

UIElement* UIElement::findByAutotestsId(std::uint64_t id)
{
    return ElementLookupCache::instance().find(id);
}

// ---- names ----

void UIElement::setName(const std::string& name)
{
    m_name = ui::GetMainStringPool().store(name);
}

void UIElement::setName(const char* name)
{
    m_name = ui::GetMainStringPool().store(name ? std::string_view(name) : std::string_view());
}

void UIElement::setLegacyClassName(const char* name)
{
    m_legacyClassName = ui::GetMainStringPool().store(name ? std::string_view(name) : std::string_view());
    if (m_styling && m_styling->dependsOnClasses)
        m_styling->restylePending = true;
}

void UIElement::setLegacyClassName(const std::string& name)
{
    m_legacyClassName = ui::GetMainStringPool().store(name);
}

// ---- automation ----

const std::vector<automation::IElement*>& UIElement::children() const
{
    m_automationChildren.assign(m_children.begin(), m_children.end());
    return m_automationChildren;
}

const char* UIElement::legacyClassName() const
{
    return m_legacyClassName.empty() ? nullptr : m_legacyClassName.c_str();
}

const std::vector<std::string>& UIElement::classList() const
{
    m_automationClasses = getClasses();
    return m_automationClasses;
}

automation::IElement::Geometry UIElement::geometry() const
{
    Geometry g;
    g.x = m_x;
    g.y = m_y;
    g.width = m_width;
    g.height = m_height;
    g.absX = g.x;
    g.absY = g.y;
    for (const UIElement* p = m_parent; p; p = p->m_parent) {
        g.absX += p->m_x;
        g.absY += p->m_y;
    }
    g.absWidth = g.width;
    g.absHeight = g.height;
    return g;
}

void UIElement::setFlowMode(FlowMode)
{
    GetLogger()->error("Direct call to UIElement::setFlowMode; no changes applied");
}

UIElement::FlowMode UIElement::getFlowMode() const
{
    GetLogger()->error("Direct call to UIElement::getFlowMode()");
    return FlowMode{};
}

void UIElement::renderChildren(renderer::canvas::Canvas*, bool)
{
    // Drawing arrives with the rendering pipeline; the order it draws in is renderOrder().
}

void UIElement::setColor(const F2::Color& c)
{
    m_red = c.r / 255.0f;
    m_green = c.g / 255.0f;
    m_blue = c.b / 255.0f;
    setAlpha(c.a / 255.0f);
}

F2::Color UIElement::getColor() const
{
    const auto channel = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return F2::Color{channel(m_red), channel(m_green), channel(m_blue), channel(m_alpha)};
}

// ---- deleter, live-element registry ----

std::vector<std::weak_ptr<UIElement*>>& ElementsDeleter::elementsToDelete()
{
    static auto* queue = new std::vector<std::weak_ptr<UIElement*>>;
    return *queue;
}

void ElementsDeleter::add(std::weak_ptr<UIElement*> handle)
{
    elementsToDelete().push_back(std::move(handle));
}

std::size_t ElementsDeleter::pendingCount()
{
    return elementsToDelete().size();
}

void ElementsDeleter::operator()()
{
    // Taken whole: destructors that queue more elements leave them for the next frame.
    auto batch = std::move(elementsToDelete());
    elementsToDelete().clear();
    for (auto& weak : batch)
        if (UIElement* element = tryLockAlivePtr(weak))
            delete element;
}

UIElement* tryLockAlivePtr(const std::weak_ptr<UIElement*>& handle)
{
    if (auto cell = handle.lock())
        return *cell;
    return nullptr;
}

ElementLookupCache& ElementLookupCache::instance()
{
    static auto* cache = new ElementLookupCache;
    return *cache;
}

void ElementLookupCache::registerElement(UIElement*)
{
    // The element entered the live-element registry with its serial when constructed.
}

void ElementLookupCache::unregisterElement(UIElement*)
{
    // It leaves the registry with its serial when its base part is destroyed.
}

bool ElementLookupCache::isCached(std::uint64_t id) const
{
    return find(id) != nullptr;
}

UIElement* ElementLookupCache::find(std::uint64_t id) const
{
    return dynamic_cast<UIElement*>(automation::registry::find(id));
}

} // namespace F2
