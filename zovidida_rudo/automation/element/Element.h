#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "f2/json/JsonValue.h"

namespace automation {

class IChart;

// What the automation hook needs of a UI element. Every element enters the one process-wide
// registry of live elements when constructed and leaves it when destroyed, under a 64-bit
// serial counted from 10000 and never reused; the hook sees only serials, so a handle
// outliving its element resolves to nothing instead of to freed memory or to a newer
// element at that address.
class IElement {
public:
    struct Geometry {
        float x = 0, y = 0, width = 0, height = 0;
        float absX = 0, absY = 0, absWidth = 0, absHeight = 0;
    };

    IElement();
    virtual ~IElement();
    IElement(const IElement&) = delete;
    IElement& operator=(const IElement&) = delete;

    virtual IElement* parent() const = 0;
    virtual const std::vector<IElement*>& children() const = 0;
    // Null when the element has none.
    virtual const char* legacyClassName() const { return nullptr; }
    virtual const std::vector<std::string>& classList() const = 0;
    // The element's name, matched by "#name" in queries.
    virtual std::string name() const { return {}; }
    virtual std::string text() const { return {}; }
    virtual std::string localizationToken() const { return {}; }
    virtual bool isVisible() const = 0;
    virtual Geometry geometry() const = 0;
    virtual bool isCheckBox() const { return false; }
    virtual bool isChecked() const { return false; }
    // Adds the element's metadata members to an object.
    virtual void serializeMeta(F2::json::JsonValue& object) const {}
    // A null result means the element has no such action.
    virtual F2::json::JsonValue requestAction(std::uint32_t action, const F2::json::JsonValue& arguments)
    {
        return {};
    }
    // The chart this element is part of; null outside charts.
    virtual const IChart* chart() const { return nullptr; }

    std::uint64_t serial() const { return m_serial; }

private:
    std::uint64_t m_serial;
};

// The facts a chart reports for tests, each as JSON text; empty when unknown.
class IChart {
public:
    enum Fact { Timeline, Indicators, Initialised, Deadline, Expiration, Figures };
    virtual ~IChart() = default;
    virtual std::string factJSON(Fact fact) const = 0;
};

// A view: a name and a root element. Views register themselves like elements.
class IAutomationView {
public:
    IAutomationView();
    virtual ~IAutomationView();
    IAutomationView(const IAutomationView&) = delete;
    IAutomationView& operator=(const IAutomationView&) = delete;

    virtual const char* name() const = 0;
    virtual IElement* root() const = 0;
};

namespace registry {

// The serial the first element takes.
inline constexpr std::uint64_t FirstSerial = 10000;

// The live element with that serial, or null.
IElement* find(std::uint64_t serial);
bool isLiveView(const IAutomationView* view);
std::size_t liveCount();

// Told of every element created and removed, after it entered and before it left the
// registry; the automation hook installs it. Null hooks are skipped.
struct LifecycleHook {
    void (*created)(IElement*) = nullptr;
    void (*removed)(IElement*) = nullptr;
};
void setLifecycleHook(LifecycleHook hook);

} // namespace registry

} // namespace automation
