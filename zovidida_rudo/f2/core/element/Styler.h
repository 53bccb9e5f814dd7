#pragma once

#include <functional>
#include <map>
#include <string>

#include "f2/core/Color.h"

#include "f2/core/Signal.h"

namespace F2 {

class UIElement;

// The process-wide style engine, as far as the element tree uses it: applyStyle runs the
// installed restyle hook (the style engine installs it) and then clears restyle pending.
class Styler {
public:
    static Styler& GetSharedStyler();
    void applyStyle(UIElement* element);
    void setRestyleHook(std::function<void(UIElement*)> hook) { m_hook = std::move(hook); }
    signal<void()> styleApplied;

private:
    std::function<void(UIElement*)> m_hook;
};

// The view-style service's theme data, as far as elements use it: the legacy class table and
// the theme's colour variables, both filled by their owner (or a test).
class ZrViewStyles {
public:
    static ZrViewStyles& instance();
    // Runs the mapping registered for the element's legacy class name, if any.
    void applyLegacyClass(UIElement* element);
    void setLegacyClass(const std::string& name, std::function<void(UIElement*)> apply);
    void setCssVariable(const std::string& name, const std::string& value);
    std::string getCssVariable(const std::string& name) const;
    // The variable parsed as a colour; transparent black when unknown.
    Color getCssVariableColor(const std::string& name) const;
    void clear();

private:
    std::map<std::string, std::function<void(UIElement*)>, std::less<>> m_legacyClasses;
    std::map<std::string, std::string, std::less<>> m_variables;
};

} // namespace F2
