#pragma once

#include <string>
#include <typeinfo>
#include <vector>

#include "services/registry/ServiceContract.h"
#include "services/root/ServiceUtils.h"

namespace F2::services {

// Gives a concrete service T its registry bookkeeping for exactly one interface I. I comes
// first so that it starts at the beginning of the object; start and stop stay with T.
template <typename T, typename I>
class SimpleServiceWrap : public I, public ServiceUtils {
public:
    const std::vector<ServiceContract>& getContracts() const override
    {
        static const std::vector<ServiceContract> contracts{ServiceContract::GetContract<I>()};
        return contracts;
    }

    // The platform's type name of T, copied once.
    const char* getServiceName() const override
    {
        static const std::string name = typeid(T).name();
        return name.c_str();
    }

    void* getContractPointer(const ServiceContract& contract) override
    {
        if (contract == ServiceContract::GetContract<I>())
            return static_cast<I*>(this);
        return nullptr;
    }
};

} // namespace F2::services
