#include "services/root/RequestsInfo.h"

#include "model/RequestDuration.h"

namespace F2::services {

const std::vector<ServiceContract>& RequestsInfo::getContracts() const
{
    static const std::vector<ServiceContract> contracts{ServiceContract::GetContract<IRequestsInfo>()};
    return contracts;
}

void* RequestsInfo::getContractPointer(const ServiceContract& contract)
{
    if (contract == ServiceContract::GetContract<IRequestsInfo>())
        return static_cast<IRequestsInfo*>(this);
    return nullptr;
}

std::chrono::milliseconds RequestsInfo::getRequestDuration(const std::string& id, bool remove)
{
    return RequestDuration(getRequestTimestamp(id, remove)).getDurationMs();
}

} // namespace F2::services
