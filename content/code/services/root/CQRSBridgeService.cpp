#include "services/root/CQRSBridgeService.h"

#include "mv/utils/log/Logger.h"
#include "services/registry/ServiceManager.h"
#include "services/root/MessageQueueService.h"

namespace F2::services {

const std::vector<ServiceContract>& CQRSBridgeService::getContracts() const
{
    static const std::vector<ServiceContract> contracts{ServiceContract::GetContract<ICQRSBridgeService>()};
    return contracts;
}

bool CQRSBridgeService::start(ServiceManager* manager)
{
    auto queue = findMessageQueue(manager);
    if (!queue) {
        GetLogger()->error("CQRSBridgeService: no message queue service, not started");
        return false;
    }
    m_query = std::make_shared<ZrModelQueryX>(queue);
    m_command = std::make_shared<ZrModelCommandX>(queue);
    return true;
}

void* CQRSBridgeService::getContractPointer(const ServiceContract& contract)
{
    if (contract == ServiceContract::GetContract<ICQRSBridgeService>())
        return static_cast<ICQRSBridgeService*>(this);
    return nullptr;
}

} // namespace F2::services
