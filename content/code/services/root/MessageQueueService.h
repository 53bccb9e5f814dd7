#pragma once

#include <memory>
#include <vector>

#include "services/root/IMessageQueueService.h"

namespace F2::services {

class ServiceManager;

// Owns the bus queue "incoming"; the first service the platform core starts.
class MessageQueueService : public IMessageQueueService {
public:
    const std::vector<ServiceContract>& getContracts() const override;
    const char* getServiceName() const override { return "MessageQueueService"; }
    // Refused when the service already holds a queue.
    bool start(ServiceManager* manager) override;
    // Releases the queue; holders of their own pointer keep a working queue.
    void stop() override;
    void* getContractPointer(const ServiceContract& contract) override;
    std::shared_ptr<MVMessageQueueImpl> getMessageQueue() const override;

private:
    std::shared_ptr<MVMessageQueueImpl> m_queue;
};

// Starts the message-queue service in the registry and returns its queue (empty when the
// registry refused it). The program installs it as the core's queue-service starter.
std::shared_ptr<MVMessageQueueImpl> startMessageQueueService(ServiceManager& manager);

// The bus queue through the registry of the running core; empty when there is none.
std::shared_ptr<MVMessageQueueImpl> findMessageQueue(const ServiceManager* manager);

} // namespace F2::services
