#include "services/registry/ServiceManager.h"

#include <algorithm>

#include "mv/utils/log/Logger.h"

namespace F2::services {

ServiceManager::ServiceManager()
{
    m_contracts.max_load_factor(1.0f);
}

ServiceManager::~ServiceManager()
{
    std::lock_guard lock(m_lock);
    for (auto it = m_services.rbegin(); it != m_services.rend(); ++it)
        (*it)->stop();
    m_contracts.clear();
    while (!m_services.empty())
        m_services.pop_back();
}

bool ServiceManager::startServiceImpl(std::unique_ptr<IService> service)
{
    if (!service)
        return false;
    std::lock_guard lock(m_lock);
    const auto& contracts = service->getContracts();
    if (contracts.empty())
        return false;
    if (!service->start(this))
        return false;
    const ServiceContract base = ServiceContract::GetContract<IService>();
    for (const ServiceContract& contract : contracts) {
        if (contract == base)
            continue;
        auto found = m_contracts.find(contract);
        if (found != m_contracts.end()) {
            GetLogger()->trace("A service with the same contract is already registered. (While trying to start {}).",
                               service->getServiceName());
            m_contracts.erase(found);
        }
        m_contracts.emplace(contract, service->getContractPointer(contract));
    }
    m_services.push_back(std::move(service));
    return true;
}

bool ServiceManager::stopService(IService* service)
{
    if (!service)
        return false;
    std::lock_guard lock(m_lock);
    auto it = std::find_if(m_services.begin(), m_services.end(),
                           [service](const std::unique_ptr<IService>& held) { return held.get() == service; });
    if (it == m_services.end())
        return false;
    const auto& contracts = service->getContracts();
    if (contracts.empty())
        return false;
    service->stop();
    const ServiceContract base = ServiceContract::GetContract<IService>();
    for (const ServiceContract& contract : contracts) {
        if (contract != base)
            m_contracts.erase(contract);
    }
    // Taken out of the list before it is destroyed, so its destructor sees a consistent registry.
    std::unique_ptr<IService> owned = std::move(*it);
    m_services.erase(it);
    owned.reset();
    return true;
}

void* ServiceManager::getContractPointer(const ServiceContract& contract) const
{
    std::lock_guard lock(m_lock);
    auto found = m_contracts.find(contract);
    return found == m_contracts.end() ? nullptr : found->second;
}

} // namespace F2::services
