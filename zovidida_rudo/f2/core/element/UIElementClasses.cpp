#include <algorithm>
#include <deque>

#include "f2/core/AppCoreCommon.h"
#include "f2/core/element/Styler.h"
#include "f2/core/element/TypeInfo.h"
#include "f2/core/element/UIElement.h"

namespace F2 {

UIElement::Styling& UIElement::styling()
{
    if (!m_styling)
        m_styling = std::make_unique<Styling>();
    return *m_styling;
}

std::unique_ptr<UIElement::Styling> UIElement::Styling::clone() const
{
    auto copy = std::make_unique<Styling>(*this);
    for (auto& c : copy->classes)
        c = StringPool::GetInstance().store(c.view());
    copy->childIndex = copy->reversedChildIndex = 0xFFFF;
    copy->selected = false;
    copy->dependsOnClasses = false;
    copy->restylePending = false;
    return copy;
}

void UIElement::addClass(const std::string& name)
{
    if (name.empty() || hasClass(std::string_view(name)))
        return;
    auto& s = styling();
    if (s.dependsOnClasses)
        s.restylePending = true;
    s.classes.push_back(ui::GetMainStringPool().store(name));
}

void UIElement::removeClass(const std::string& name)
{
    if (!m_styling)
        return;
    auto& classes = m_styling->classes;
    auto it = std::find_if(classes.begin(), classes.end(), [&](const auto& c) { return c == std::string_view(name); });
    if (it == classes.end())
        return;
    classes.erase(it);
    if (m_styling->dependsOnClasses)
        m_styling->restylePending = true;
}

void UIElement::clearClasses()
{
    while (m_styling && !m_styling->classes.empty())
        removeClass(m_styling->classes.front().str());
}

void UIElement::setClasses(const std::vector<std::string>& names)
{
    styling().classes.clear();
    for (const auto& n : names)
        addClass(n);
}

void UIElement::setClasses(const std::string& name)
{
    styling().classes.clear();
    addClass(name);
}

void UIElement::setClassesRestyle(const std::vector<std::string>& names)
{
    styling().restylePending = true;
    setClasses(names);
}

bool UIElement::hasClass(const StringPool::StringRef& name) const
{
    if (!m_styling)
        return false;
    for (const auto& c : m_styling->classes)
        if (c.id() == name.id() || c.str() == name.str())
            return true;
    return false;
}

bool UIElement::hasClass(std::string_view name) const
{
    if (!m_styling)
        return false;
    for (const auto& c : m_styling->classes)
        if (c == name)
            return true;
    return false;
}

std::vector<std::string> UIElement::getClasses() const
{
    std::vector<std::string> out;
    if (m_styling)
        for (const auto& c : m_styling->classes)
            out.push_back(c.str());
    return out;
}

void UIElement::addAttributeClasses(std::string_view text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t blank = text.find(' ', start);
        if (blank == std::string_view::npos)
            blank = text.size();
        if (blank > start)
            pieces.emplace_back(text.substr(start, blank - start));
        start = blank + 1;
    }
    const bool replace = !pieces.empty() && pieces.front() == "!";
    if (replace) {
        std::vector<std::string> wanted;
        for (const auto& p : pieces)
            if (p != "!")
                wanted.push_back(p);
        if (m_styling && getClasses() == wanted)
            return;
        styling().classes.clear();
        m_styling->restylePending = true;
    }
    for (const auto& p : pieces)
        if (p != "!")
            addClass(p);
}

UIElement* UIElement::findByClasses(const std::string& name)
{
    return findByClasses(std::vector<std::string>{name});
}

UIElement* UIElement::findByClasses(std::initializer_list<std::string> names)
{
    return findByClasses(std::vector<std::string>(names));
}

UIElement* UIElement::findByClasses(const std::vector<std::string>& names)
{
    std::deque<UIElement*> queue{this};
    while (!queue.empty()) {
        UIElement* e = queue.front();
        queue.pop_front();
        e->styling();
        if (std::all_of(names.begin(), names.end(), [&](const std::string& n) { return e->hasClass(std::string_view(n)); }))
            return e;
        for (UIElement* c : e->m_children)
            if (c)
                queue.push_back(c);
    }
    return nullptr;
}

std::vector<UIElement*> UIElement::findAllByClasses(const std::string& name)
{
    std::vector<UIElement*> out;
    std::deque<UIElement*> queue{this};
    while (!queue.empty()) {
        UIElement* e = queue.front();
        queue.pop_front();
        if (e->hasClass(std::string_view(name)))
            out.push_back(e);
        for (UIElement* c : e->m_children)
            if (c)
                queue.push_back(c);
    }
    return out;
}

void UIElement::applyClassesMap(UIElement* root)
{
    if (!root)
        return;
    // Kept across calls so a theme change allocates nothing; not re-entrant.
    static std::vector<std::pair<UIElement*, bool>> work;
    static std::vector<UIElement*> order;
    // Post-order: children (last to first) before their element.
    work.clear();
    work.emplace_back(root, false);
    while (!work.empty()) {
        auto [e, expanded] = work.back();
        work.pop_back();
        if (expanded) {
            ZrViewStyles::instance().applyLegacyClass(e);
            continue;
        }
        work.emplace_back(e, true);
        for (UIElement* c : e->m_children) // pushed first to last, so popped last to first
            if (c)
                work.emplace_back(c, false);
    }
    Styler::GetSharedStyler().applyStyle(root);
    // Pre-order: the element, then its children from the last to the first.
    order.clear();
    order.push_back(root);
    while (!order.empty()) {
        UIElement* e = order.back();
        order.pop_back();
        e->afterThemeApply();
        for (UIElement* c : e->m_children) // the last child is popped first
            if (c)
                order.push_back(c);
    }
}

bool UIElement::setStyleState(UIElement* e, StyleState state, bool on, bool applyNow)
{
    if (!e)
        return false;
    auto& s = e->styling();
    bool needs = false;
    const auto apply = [&](bool& flag, bool separate) {
        if (flag != on) {
            flag = on;
            needs = separate;
        }
    };
    switch (state) {
    case Hover:
        apply(s.hover, s.separateHover || s.separateDown);
        if (!on)
            s.down = false;
        break;
    case Focus: apply(s.focus, s.separateFocus); break;
    case Disabled: apply(s.disabled, s.separateDisabled); break;
    case Checked: apply(s.checked, s.separateChecked); break;
    case Down: apply(s.down, s.separateDown); break;
    case Selected: apply(s.selected, s.separateSelected); break;
    case Expanded: apply(s.expanded, s.separateExpanded); break;
    default: break;
    }
    const bool restyle = needs || s.restylePending;
    if (!applyNow) {
        s.restylePending = restyle;
        return restyle;
    }
    s.restylePending = false;
    if (restyle)
        Styler::GetSharedStyler().applyStyle(e);
    return restyle;
}

std::uint32_t UIElement::getStyleState() const
{
    if (!m_styling)
        return 0;
    auto& s = *m_styling;
    // A press released elsewhere leaves the flag behind: it only counts while a button is
    // held. (The first touch's state joins with the touch tracker.)
    if (s.down) {
        bool held = false;
        if (auto* core = AppCoreCommon::instance())
            for (std::size_t button = 0; button < 3; ++button)
                held = held || core->getHandlers().isMousePressedState(button);
        if (!held)
            s.down = false;
    }
    std::uint32_t bits = 0;
    bits |= s.hover ? std::uint32_t(Hover) : 0u;
    bits |= s.focus ? std::uint32_t(Focus) : 0u;
    bits |= s.disabled ? std::uint32_t(Disabled) : 0u;
    bits |= s.checked ? std::uint32_t(Checked) : 0u;
    bits |= s.down ? std::uint32_t(Down) : 0u;
    bits |= s.selected ? std::uint32_t(Selected) : 0u;
    bits |= s.expanded ? std::uint32_t(Expanded) : 0u;
    return bits;
}

void UIElement::setHasSeparateStyleState(StyleState state)
{
    auto& s = styling();
    switch (state) {
    case Hover: s.separateHover = true; break;
    case Focus: s.separateFocus = true; break;
    case Disabled: s.separateDisabled = true; break;
    case Checked: s.separateChecked = true; break;
    case Down: s.separateDown = true; break;
    case Selected: s.separateSelected = true; break;
    case Expanded: s.separateExpanded = true; break;
    default: break;
    }
}

UIElement* UIElement::getStylingParent() const
{
    if (m_styling && m_styling->stylingParent)
        return m_styling->stylingParent;
    return m_parent ? m_parent : m_proxyParent;
}

const StringPool::StringRef& UIElement::getType() const
{
    if (m_typeName.empty()) {
        const TypeInfo* info = TypeInfo::GetTypeInfo(std::type_index(typeid(*this)));
        m_typeName = info && !info->name.empty() ? info->name : ui::GetMainStringPool().store("panel");
    }
    return m_typeName;
}

} // namespace F2
