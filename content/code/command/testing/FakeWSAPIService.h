#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "command/IBusCommandService.h"

namespace F2::testing {

// A response the test finishes by hand (answer, last timeout, send failure).
class FakeBusResponse : public command::IBusCommandResponse {
public:
    explicit FakeBusResponse(command::BusCommandRequest request, bool finished)
        : m_request(std::move(request)), m_finished(finished)
    {
    }
    const command::BusCommandRequest& getCommandRequest() const override { return m_request; }
    void addRequestFinishedHandler(std::function<void()> handler) override;
    void finish();

private:
    command::BusCommandRequest m_request;
    std::mutex m_lock;
    bool m_finished;
    std::vector<std::function<void()>> m_handlers;
};

class FakeBusSubscription : public command::IBusSubscription {
public:
    bool isActive() const override { return active; }
    void unsubscribe() override
    {
        ++unsubscribes;
        active = false;
    }
    void resubscribe() override
    {
        ++resubscribes;
        active = true;
    }

    bool active = true;
    int unsubscribes = 0;
    int resubscribes = 0;
};

// Records every command and subscription; keeps responses only weakly, as the real
// service does.
class FakeWSAPIService : public command::IBusCommandService {
public:
    struct SentCommand {
        command::BusCommandRequest request;
        std::string channel;
        bool trafficLog;
        std::weak_ptr<FakeBusResponse> response;
    };
    struct Subscribed {
        command::BusSubscriptionRequest request;
        std::string channel;
        std::shared_ptr<FakeBusSubscription> subscription;
    };

    std::shared_ptr<command::IBusCommandResponse> sendCommand(const command::BusCommandRequest& request,
                                                              const std::string& channel, bool trafficLog) override;
    std::shared_ptr<command::IBusSubscription> subscribe(const command::BusSubscriptionRequest& request,
                                                         const std::string& channel) override;

    std::vector<SentCommand> sent;
    std::vector<Subscribed> subscriptions;
    // Commands without a response name finish at once, as the real service finishes them.
    bool failSends = false; // a send failure: the response comes back finished
};

} // namespace F2::testing
