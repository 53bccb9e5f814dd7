#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "services/wsapi/IWSAPIService.h"

namespace F2::services::testing {

// A response the test finishes by hand, or the fake finishes from its script.
class FakeWSAPIResponse : public IWSAPIResponse {
public:
    explicit FakeWSAPIResponse(wsapi::CommandRequest&& request) : m_request(std::move(request)) {}

    void addRequestFinishedHandler(FinishedHandler handler) override;
    const wsapi::CommandRequest& getCommandRequest() const override { return m_request; }

    // Runs the finished handlers once, on the calling thread, and drops them.
    void finish(const wsapi::Message& message);
    bool isFinished() const;
    std::size_t handlerCount() const;

private:
    wsapi::CommandRequest m_request;
    mutable std::mutex m_mutex;
    std::vector<FinishedHandler> m_handlers;
    std::optional<wsapi::Message> m_result;
};

class FakeWSAPISubscription : public IWSAPISubscription {
public:
    explicit FakeWSAPISubscription(wsapi::SubscriptionRequest request) : m_request(std::move(request)) {}

    bool isActive() const override { return active.load(); }
    void unsubscribe() override { active.store(false); }
    void resubscribe() override
    {
        ++resubscribes;
        active.store(true);
    }
    const wsapi::SubscriptionRequest& getSubscriptionRequest() const override { return m_request; }

    std::atomic<bool> active{true};
    std::atomic<int> resubscribes{0};

private:
    wsapi::SubscriptionRequest m_request;
};

// Stands in for the WebSocket API service under its contract: records what is sent and
// subscribed, answers commands from a script and pushes events, on the caller's thread or on
// its own.
class FakeWSAPIService : public IWSAPIService {
public:
    enum class When { Never, Immediately, OwnThread };
    struct Answer {
        When when = When::Never;
        int status = 200;
        std::string body;
        // A local failure instead of a reply.
        std::optional<wsapi::InternalError> internalError;
    };

    FakeWSAPIService();
    ~FakeWSAPIService() override;

    const std::vector<ServiceContract>& getContracts() const override;
    const char* getServiceName() const override { return "FakeWSAPIService"; }
    bool start(ServiceManager*) override { return true; }
    void stop() override {}
    void* getContractPointer(const ServiceContract& contract) override;

    std::shared_ptr<IWSAPIResponse> sendCommand(const std::string& channel, wsapi::CommandRequest&& request,
                                                bool logRequest) override;
    std::shared_ptr<IWSAPISubscription> subscribe(const std::string& channel,
                                                  wsapi::SubscriptionRequest request) override;
    EventSignal* getEventReceivedSignal(const std::string& channel, const std::string& eventName) override;
    bool isConnected(const std::string& channel) const override;
    void reconnectAll() override { ++reconnects; }

    // The script: the answer to a command by name (Never when absent).
    void script(const std::string& commandName, Answer answer);
    // Channels that exist; "default" exists unless removed.
    void setChannel(const std::string& channel, bool exists, bool connected = true);

    // Pushes an event now on this thread, or on a thread of the fake's own.
    void pushEvent(const wsapi::Message& message, bool ownThread = false);
    // Waits for every thread the fake started.
    void joinThreads();

    struct Sent {
        std::string channel;
        std::string envelope;
        std::string name;
        bool logRequest = false;
        std::shared_ptr<FakeWSAPIResponse> response;
    };
    std::vector<Sent> sent() const;
    std::vector<std::shared_ptr<FakeWSAPISubscription>> subscriptions() const;
    std::atomic<int> reconnects{0};

private:
    void finishLater(std::shared_ptr<FakeWSAPIResponse> response, wsapi::Message message);

    mutable std::mutex m_mutex;
    std::map<std::string, Answer> m_script;
    std::map<std::string, bool> m_channels;  // exists -> connected
    std::map<std::string, std::unique_ptr<EventSignal>> m_signals;
    std::vector<Sent> m_sent;
    std::vector<std::shared_ptr<FakeWSAPISubscription>> m_subscriptions;
    std::vector<std::thread> m_threads;
};

} // namespace F2::services::testing
