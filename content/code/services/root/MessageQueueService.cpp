#include "services/root/MessageQueueService.h"

#include "services/registry/ServiceManager.h"

namespace F2::services {

const std::vector<ServiceContract>& MessageQueueService::getContracts() const
{
    static const std::vector<ServiceContract> contracts{ServiceContract::GetContract<IMessageQueueService>()};
    return contracts;
}

bool MessageQueueService::start(ServiceManager*)
{
    if (m_queue)
        return false;
    m_queue = std::make_shared<MVMessageQueueImpl>("incoming");
    return true;
}

void MessageQueueService::stop()
{
    m_queue.reset();
}

void* MessageQueueService::getContractPointer(const ServiceContract& contract)
{
    if (contract == ServiceContract::GetContract<IMessageQueueService>())
        return static_cast<IMessageQueueService*>(this);
    return nullptr;
}

std::shared_ptr<MVMessageQueueImpl> MessageQueueService::getMessageQueue() const
{
    return m_queue;
}

std::shared_ptr<MVMessageQueueImpl> startMessageQueueService(ServiceManager& manager)
{
    auto service = std::make_unique<MessageQueueService>();
    MessageQueueService* started = service.get();
    if (!manager.startServiceImpl(std::move(service)))
        return {};
    return started->getMessageQueue();
}

std::shared_ptr<MVMessageQueueImpl> findMessageQueue(const ServiceManager* manager)
{
    if (!manager)
        return {};
    auto* service = manager->get<IMessageQueueService>();
    return service ? service->getMessageQueue() : nullptr;
}

} // namespace F2::services
