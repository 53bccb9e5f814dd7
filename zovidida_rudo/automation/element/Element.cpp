#include "automation/element/Element.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace automation {
namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::uint64_t, IElement*> elements;
    std::unordered_set<const IAutomationView*> views;
    std::uint64_t nextSerial = registry::FirstSerial;
    std::atomic<void (*)(IElement*)> created{nullptr};
    std::atomic<void (*)(IElement*)> removed{nullptr};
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
    if (auto* hook = reg.created.load(std::memory_order_acquire))
        hook(this);
}

IElement::~IElement()
{
    auto& reg = registryInstance();
    if (auto* hook = reg.removed.load(std::memory_order_acquire))
        hook(this);
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.elements.erase(m_serial);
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

std::size_t liveCount()
{
    auto& reg = registryInstance();
    std::lock_guard<std::mutex> lock(reg.mutex);
    return reg.elements.size();
}

void setLifecycleHook(LifecycleHook hook)
{
    auto& reg = registryInstance();
    reg.created.store(hook.created, std::memory_order_release);
    reg.removed.store(hook.removed, std::memory_order_release);
}

} // namespace registry

} // namespace automation
