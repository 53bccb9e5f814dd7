#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "f2/core/ResourceLoader.h"
#include "f2/core/element/TypeInfo.h"
#include "f2/core/element/UIElement.h"
#include "f2/core/ui/AttributeValue.h"
#include "mv/data/MVMemoryDataSource.h"

namespace F2::ui::testing {

// Resources from memory, file name to text; counts loads per name.
class MemoryResolver : public IResourceResolver {
public:
    explicit MemoryResolver(std::map<std::string, std::string> files = {}) : files(std::move(files)) {}
    bool supportsResourceType(ResourceType) const override { return true; }
    int getPriority(ResourceType) const override { return 100; }
    bool hasResource(ResourceType, const std::string& name) const override { return files.count(name) != 0; }
    std::shared_ptr<MVDataSource> loadResourceData(ResourceType, const std::string& name) const override
    {
        const auto found = files.find(name);
        if (found == files.end())
            return nullptr;
        ++loads[name];
        return std::make_shared<MVMemoryDataSource>(found->second.data(), found->second.size(), true);
    }

    std::map<std::string, std::string> files;
    mutable std::map<std::string, int> loads;
};

// Installs a loader over the resolver for the life of the object.
class ScopedResources {
public:
    ScopedResources(std::initializer_list<std::pair<const std::string, std::string>> files)
        : ScopedResources(std::map<std::string, std::string>(files))
    {
    }
    explicit ScopedResources(std::map<std::string, std::string> files)
        : resolver(std::move(files))
        , m_previous(GetResourceLoader())
        , m_loader(nullptr)
    {
        m_loader.registerResolver(&resolver);
        SetResourceLoader(&m_loader);
    }
    ~ScopedResources() { SetResourceLoader(m_previous); }
    ScopedResources(const ScopedResources&) = delete;
    ScopedResources& operator=(const ScopedResources&) = delete;

    MemoryResolver resolver;

private:
    ResourceLoader* m_previous;
    ResourceLoader m_loader;
};

// An element that knows a fixed set of attribute names and records every one set on it.
class RecordingElement : public UIElement {
public:
    static const std::set<std::string>& knownNames()
    {
        static const std::set<std::string> names = {"w",     "h",         "x",        "alpha",     "textLoc",
                                                    "text",  "font",      "uppercase", "margin",   "classes",
                                                    "bg",    "src",       "fontScale", "isVisible", "contentalign"};
        return names;
    }
    bool setAttributeValue(std::string_view name, std::string_view value) override
    {
        if (!knownNames().count(std::string(name)))
            return false;
        attributes.emplace_back(std::string(name), std::string(value));
        return true;
    }
    bool addBoundAttribute(const std::string& name, const AttributeValue& value) override
    {
        bound.emplace_back(name, value);
        return true;
    }
    std::string attribute(const std::string& name) const
    {
        for (auto it = attributes.rbegin(); it != attributes.rend(); ++it)
            if (it->first == name)
                return it->second;
        return "<unset>";
    }

    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::pair<std::string, AttributeValue>> bound;
};

// A control that records what it has when create() runs.
class RecordingControl : public UIControl {
public:
    bool setAttributeValue(std::string_view name, std::string_view value) override
    {
        attributes.emplace_back(std::string(name), std::string(value));
        return true;
    }
    void create() override
    {
        ++creates;
        attributesAtCreate = attributes;
        parentAtCreate = getParent();
        childrenAtCreate = getChildrenCount();
    }

    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::pair<std::string, std::string>> attributesAtCreate;
    UIElement* parentAtCreate = reinterpret_cast<UIElement*>(1);
    std::size_t childrenAtCreate = 99;
    int creates = 0;
};

// The element type and name of a subtree, one line per element, indented by depth.
inline void describe(const UIElement* element, std::string& out, int depth = 0)
{
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ');
    const auto* recorded = dynamic_cast<const RecordingElement*>(element);
    out += recorded ? "rec" : (dynamic_cast<const UIControl*>(element) ? "control" : "panel");
    out += "(" + std::string(element->getName().str()) + ")\n";
    for (const UIElement* child : element->getChildren())
        describe(child, out, depth + 1);
}

inline std::string describe(const UIElement* element)
{
    std::string out;
    if (element)
        describe(element, out);
    return out;
}

} // namespace F2::ui::testing
