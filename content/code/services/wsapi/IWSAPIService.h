#pragma once

#include <functional>
#include <memory>
#include <string>

#include "f2/core/Signal.h"
#include "services/registry/IService.h"
#include "services/wsapi/CommandRequest.h"
#include "services/wsapi/WSAPIMessage.h"

namespace F2::services {

// The reply side of one sent command. Finished handlers run once, on the thread that
// delivers the reply (or the local failure).
class IWSAPIResponse {
public:
    using FinishedHandler = std::function<void(const wsapi::Message&)>;

    virtual ~IWSAPIResponse() = default;
    virtual void addRequestFinishedHandler(FinishedHandler handler) = 0;
    virtual const wsapi::CommandRequest& getCommandRequest() const = 0;
};

// One subscription to pushed events. The server side ends when the last share of an active
// or pending subscription is released.
class IWSAPISubscription {
public:
    virtual ~IWSAPISubscription() = default;
    virtual bool isActive() const = 0;
    virtual void unsubscribe() = 0;
    virtual void resubscribe() = 0;
    virtual const wsapi::SubscriptionRequest& getSubscriptionRequest() const = 0;
};

// The client of the server's WebSocket API.
class IWSAPIService : public IService {
public:
    using EventSignal = signal<void(const wsapi::Message&)>;

    static const std::string& DefaultChannel()
    {
        static const std::string name = "default";
        return name;
    }

    // Sends the command on the channel; with logRequest the finished request is recorded as a
    // request-log event.
    virtual std::shared_ptr<IWSAPIResponse> sendCommand(const std::string& channel, wsapi::CommandRequest&& request,
                                                        bool logRequest) = 0;
    virtual std::shared_ptr<IWSAPISubscription> subscribe(const std::string& channel,
                                                          wsapi::SubscriptionRequest request) = 0;
    // The signal of pushed events of that name; null when the channel does not exist.
    virtual EventSignal* getEventReceivedSignal(const std::string& channel, const std::string& eventName) = 0;
    virtual bool isConnected(const std::string& channel) const = 0;
    virtual void reconnectAll() = 0;
};

} // namespace F2::services
