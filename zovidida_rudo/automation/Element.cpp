#include "automation/Element.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "automation/Automator.h"

namespace automation {
namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::uint64_t, IElement*> elements;
    std::unordered_set<const IAutomationView*> views;
    std::uint64_t nextSerial = 1;
};

Registry& registryInstance()
{
    // Never destroyed: elements of static objects may leave it during exit.
    static Registry* instance = new Registry;
    return *instance;
}

} // namespace

IElement::IElement()
{
    auto& reg = registryInstance();
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        m_serial = reg.nextSerial++;
        reg.elements.emplace(m_serial, this);
    }
    Automator::instance().onElementCreate(this);
}

IElement::~IElement()
{
    auto& reg = registryInstance();
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        reg.elements.erase(m_serial);
    }
    Automator::instance().onElementRemove(this);
}

IAutomationView::IAutomationView()
{
    auto& reg = registryInstance();
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.views.insert(this);
}

IAutomationView::~IAutomationView()
{
    auto& reg = registryInstance();
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.views.erase(this);
}

namespace registry {

IElement* find(std::uint64_t serial)
{
    auto& reg = registryInstance();
    std::lock_guard<std::mutex> lock(reg.mutex);
    const auto it = reg.elements.find(serial);
    return it == reg.elements.end() ? nullptr : it->second;
}

bool isLiveView(const IAutomationView* view)
{
    auto& reg = registryInstance();
    std::lock_guard<std::mutex> lock(reg.mutex);
    return reg.views.count(view) != 0;
}

} // namespace registry

} // namespace automation
