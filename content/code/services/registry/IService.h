#pragma once

#include <vector>

#include "services/registry/ServiceContract.h"

namespace F2::services {

class ServiceManager;

// The base of every long-lived client service. The registry owns started services and
// finds them by the contracts (interfaces) they declare.
class IService {
public:
    virtual ~IService() = default;
    // The interfaces this object serves, in registration order; one static list per class.
    virtual const std::vector<ServiceContract>& getContracts() const = 0;
    virtual const char* getServiceName() const = 0;
    // False refuses the service. Services accepted earlier can be found through manager.
    virtual bool start(ServiceManager* manager) = 0;
    virtual void stop() = 0;
    // The address of the sub-object implementing the contract's interface, null otherwise.
    virtual void* getContractPointer(const ServiceContract& contract) = 0;
};

} // namespace F2::services
