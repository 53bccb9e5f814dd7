#pragma once

// What the bus command bridge needs of the WebSocket API service: send one command on a
// channel and keep its response, start one subscription and keep its handle.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace F2::command {

struct BusCommandRequest {
    std::string requestId;
    std::string name;
    std::string responseName; // empty: no answer is expected
    std::string microservice;
    std::string version;
    std::string body; // serialised JSON
    int64_t timeoutMs = 0;
    int32_t retries = 0;
};

class IBusCommandResponse {
public:
    virtual ~IBusCommandResponse() = default;
    virtual const BusCommandRequest& getCommandRequest() const = 0;
    // Runs the handler once the command finished (answer, last timeout, send failure);
    // at once when it has finished already. May run on any thread.
    virtual void addRequestFinishedHandler(std::function<void()> handler) = 0;
};

struct BusSubscriptionRequest {
    std::string name;
    std::string microservice;
    std::string version;
    std::string routingFilters; // serialised JSON, possibly empty
};

class IBusSubscription {
public:
    virtual ~IBusSubscription() = default;
    virtual bool isActive() const = 0;
    virtual void unsubscribe() = 0;
    virtual void resubscribe() = 0;
};

class IBusCommandService {
public:
    static const std::string& DefaultChannel()
    {
        static const std::string name = "default";
        return name;
    }

    virtual ~IBusCommandService() = default;
    // The service refers to the request only weakly: whoever wants it to finish keeps the
    // returned response.
    virtual std::shared_ptr<IBusCommandResponse> sendCommand(const BusCommandRequest& request,
                                                             const std::string& channel, bool trafficLog) = 0;
    virtual std::shared_ptr<IBusSubscription> subscribe(const BusSubscriptionRequest& request,
                                                        const std::string& channel) = 0;
};

} // namespace F2::command
