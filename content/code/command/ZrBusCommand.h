#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "command/IBusCommandService.h"
#include "command/ZrCommand.h"
#include "mv/utils/MVJSONWriter.h"

namespace F2 {

// The bridge through which request builders send commands to the WebSocket API service.
// Each sent command is held until it finishes (the service holds it only weakly);
// subscriptions are recorded once per identity in one list for the whole process, so that
// they can be issued again after a reconnect.
//
// Threads: subscriptions and the shared list belong to the frame thread; a command's
// finished handler may run on any thread and takes the builder's lock.
class ZrBusCommand : public ZrCommand {
public:
    struct BusSubscribtion {
        std::string identity;
        std::shared_ptr<command::IBusSubscription> subscription;
        bool wanted = true;
    };

    using ServiceLookup = std::function<command::IBusCommandService*()>;

    ZrBusCommand();
    ~ZrBusCommand() override;

    // How the bridge finds the WebSocket API service; without one every operation is a no-op.
    static void setServiceLookup(ServiceLookup lookup);

    std::string busSend(const std::string& name, const std::string& body, const std::string& version,
                        const std::string& responseName, int64_t timeout, const std::string& microservice,
                        bool trafficLog);
    std::string busSend(const std::string& name, std::initializer_list<JSON::MVJSONParam> parameters,
                        const std::string& version, const std::string& responseName, int64_t timeout,
                        const std::string& microservice, bool trafficLog);
    std::string busSend(const std::string& name, const std::vector<JSON::MVJSONParam>& parameters,
                        const std::string& version, const std::string& responseName, int64_t timeout);
    std::string busSend(const std::string& name, const rapidjson::Document& document, const std::string& version,
                        const std::string& responseName, int64_t timeout, bool trafficLog);

    static void busSubscribe(const std::string& name, const std::string& routingFilters, const std::string& version,
                             const std::string& microservice);
    static void busSubscribe(const std::string& name, std::initializer_list<JSON::MVJSONParam> parameters,
                             const std::string& version, const std::string& microservice);
    static void busUnsubscribe(const std::string& name, const std::string& routingFilters,
                               const std::string& version, const std::string& microservice);
    static void busUnsubscribe(const std::string& name, std::initializer_list<JSON::MVJSONParam> parameters,
                               const std::string& version, const std::string& microservice);
    // Issues again every wanted subscription that is not active (after a reconnect).
    static void busResubscribe();

    // The text that tells subscriptions apart; compared, never sent.
    static std::string subscriptionIdentity(const std::string& name, const std::string& routingFilters,
                                            const std::string& version, const std::string& microservice);
    // {"name":value,…} of the parameters in their order.
    static std::string parametersText(const std::vector<JSON::MVJSONParam>& parameters);

    size_t pendingCount() const;

    static std::vector<BusSubscribtion> busSubscribtions;

private:
    struct Pending {
        std::mutex lock;
        std::vector<std::shared_ptr<command::IBusCommandResponse>> responses;
    };

    static command::IBusCommandService* service();
    static BusSubscribtion* findSubscription(const std::string& identity);

    // Shared with the finished handlers, which may outlive the builder.
    std::shared_ptr<Pending> m_pending;
};

} // namespace F2
