#pragma once

#include <memory>
#include <string>
#include <vector>

#include "automation/Element.h"

namespace automation::testing {

// A small element tree: each element owns its children.
class FakeElement : public IElement {
public:
    FakeElement(std::string type, std::string name = {}, std::vector<std::string> classes = {})
        : type(std::move(type)), elementName(std::move(name)), classes(std::move(classes))
    {
    }

    FakeElement* add(std::unique_ptr<FakeElement> child)
    {
        child->m_parent = this;
        m_owned.push_back(std::move(child));
        m_children.push_back(m_owned.back().get());
        return m_owned.back().get();
    }
    void remove(FakeElement* child)
    {
        std::erase(m_children, child);
        std::erase_if(m_owned, [child](const auto& owned) { return owned.get() == child; });
    }

    IElement* parent() const override { return m_parent; }
    const std::vector<IElement*>& children() const override { return m_children; }
    const char* legacyClassName() const override { return type.empty() ? nullptr : type.c_str(); }
    const std::vector<std::string>& classList() const override { return classes; }
    std::string name() const override { return elementName; }
    std::string text() const override { return label; }
    std::string localizationToken() const override { return token; }
    bool isVisible() const override { return visible; }
    Geometry geometry() const override { return box; }
    bool isCheckBox() const override { return checkBox; }
    bool isChecked() const override { return checked; }
    void serializeMeta(F2::json::JsonValue& object) const override { object.setObjectMember("type", F2::json::JsonValue(type)); }
    F2::json::JsonValue requestAction(std::uint32_t action, const F2::json::JsonValue& arguments) override
    {
        lastAction = action;
        lastArguments = arguments;
        return actions ? F2::json::JsonValue(true) : F2::json::JsonValue();
    }
    const IChart* chart() const override { return inChart ? inChart : (m_parent ? m_parent->chart() : nullptr); }

    std::string type;
    std::string elementName;
    std::vector<std::string> classes;
    std::string label;
    std::string token;
    bool visible = true;
    Geometry box;
    bool checkBox = false;
    bool checked = false;
    bool actions = false;
    std::uint32_t lastAction = 0;
    F2::json::JsonValue lastArguments;
    const IChart* inChart = nullptr;

private:
    FakeElement* m_parent = nullptr;
    std::vector<IElement*> m_children;
    std::vector<std::unique_ptr<FakeElement>> m_owned;
};

class FakeView : public IAutomationView {
public:
    FakeView(std::string name, FakeElement* root) : m_name(std::move(name)), m_root(root) {}
    const char* name() const override { return m_name.c_str(); }
    IElement* root() const override { return m_root; }

private:
    std::string m_name;
    FakeElement* m_root;
};

inline std::unique_ptr<FakeElement> element(std::string type, std::string name = {}, std::vector<std::string> classes = {})
{
    return std::make_unique<FakeElement>(std::move(type), std::move(name), std::move(classes));
}

} // namespace automation::testing
