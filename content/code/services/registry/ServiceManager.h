#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "services/registry/IService.h"
#include "services/registry/ServiceContract.h"

namespace F2::services {

// Owns the started services and files them under their contracts.
//
// Threads: every operation holds one recursive lock, so lookups from any thread are safe
// against starts and stops, and a service's start or stop may use the registry again.
class ServiceManager {
public:
    ServiceManager();
    // Stops every service (last accepted first), then destroys them in the same order.
    ~ServiceManager();
    ServiceManager(const ServiceManager&) = delete;
    ServiceManager& operator=(const ServiceManager&) = delete;

    template <typename T, typename... Arguments>
    bool startService(Arguments&&... arguments)
    {
        return startServiceImpl(std::make_unique<T>(std::forward<Arguments>(arguments)...));
    }

    // Takes the service over when it declares a contract and its start succeeds; a refused
    // service is destroyed before this returns.
    bool startServiceImpl(std::unique_ptr<IService> service);
    // Stops, unregisters and destroys a held service; false for one not held.
    bool stopService(IService* service);
    void* getContractPointer(const ServiceContract& contract) const;

    template <typename I>
    I* get() const
    {
        return static_cast<I*>(getContractPointer(ServiceContract::GetContract<I>()));
    }

private:
    mutable std::recursive_mutex m_lock;
    std::vector<std::unique_ptr<IService>> m_services;
    std::unordered_map<ServiceContract, void*, ServiceContractHash> m_contracts;
};

} // namespace F2::services
