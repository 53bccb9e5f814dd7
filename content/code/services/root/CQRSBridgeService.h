#pragma once

#include <memory>
#include <vector>

#include "command/ZrModelCommandX.h"
#include "query/ZrModelQueryX.h"
#include "services/registry/IService.h"

namespace F2::services {

// Serves the query facade and the command hub built over the bus queue.
class ICQRSBridgeService : public IService {
public:
    virtual std::shared_ptr<ZrModelQueryX> getQuery() const = 0;
    virtual std::shared_ptr<ZrModelCommandX> getCommand() const = 0;
};

class CQRSBridgeService : public ICQRSBridgeService {
public:
    const std::vector<ServiceContract>& getContracts() const override;
    const char* getServiceName() const override { return "CQRSBridgeService"; }
    // Refused when no message-queue service (or no queue) is registered.
    bool start(ServiceManager* manager) override;
    void stop() override {}
    void* getContractPointer(const ServiceContract& contract) override;
    std::shared_ptr<ZrModelQueryX> getQuery() const override { return m_query; }
    std::shared_ptr<ZrModelCommandX> getCommand() const override { return m_command; }

private:
    std::shared_ptr<ZrModelQueryX> m_query;
    std::shared_ptr<ZrModelCommandX> m_command;
};

} // namespace F2::services
