#include "f2/core/element/Styler.h"

#include "f2/core/element/UIElement.h"

namespace F2 {

Styler& Styler::GetSharedStyler()
{
    static auto* styler = new Styler;
    return *styler;
}

void Styler::applyStyle(UIElement* element)
{
    if (!element)
        return;
    if (m_hook)
        m_hook(element);
    // The engine computed the subtree's attributes; nothing is pending any more.
    std::vector<UIElement*> work{element};
    while (!work.empty()) {
        UIElement* e = work.back();
        work.pop_back();
        if (e->getStyling())
            e->styling().restylePending = false;
        for (UIElement* c : e->getChildrenWithProxy())
            if (c)
                work.push_back(c);
    }
    styleApplied.invoke();
}

ZrViewStyles& ZrViewStyles::instance()
{
    static auto* styles = new ZrViewStyles;
    return *styles;
}

void ZrViewStyles::applyLegacyClass(UIElement* element)
{
    if (!element)
        return;
    if (auto it = m_legacyClasses.find(element->getLegacyClassName().view()); it != m_legacyClasses.end() && it->second)
        it->second(element);
}

void ZrViewStyles::setLegacyClass(const std::string& name, std::function<void(UIElement*)> apply)
{
    m_legacyClasses[name] = std::move(apply);
}

void ZrViewStyles::setCssVariable(const std::string& name, const std::string& value)
{
    m_variables[name] = value;
}

std::string ZrViewStyles::getCssVariable(const std::string& name) const
{
    auto it = m_variables.find(name);
    return it == m_variables.end() ? std::string() : it->second;
}

Color ZrViewStyles::getCssVariableColor(const std::string& name) const
{
    bool ok = false;
    const Color c = Color::FromCSSString(getCssVariable(name), &ok);
    return ok ? c : Color{};
}

void ZrViewStyles::clear()
{
    m_legacyClasses.clear();
    m_variables.clear();
}

} // namespace F2
