#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "command/ApiRequestInfo.h"
#include "f2/core/Signal.h"
#include "f2/core/messaging/MVMessageQueueClient.h"
#include "services/wsapi/IWSAPIService.h"

namespace F2::services {

// The base through which a service sends commands, takes pushed events and keeps
// subscriptions, always on the WebSocket API service's default channel.
//
// Threads: pushed messages and replies may arrive on any thread; the handlers given here run
// on the frame thread at the start of a later frame, and never after this object is gone.
// The error hooks run on the delivering thread.
class ServiceUtils {
public:
    using Handler = std::function<void(const wsapi::Message&)>;
    using Filters = std::optional<json::JsonValue>;

    ServiceUtils();
    virtual ~ServiceUtils();
    ServiceUtils(const ServiceUtils&) = delete;
    ServiceUtils& operator=(const ServiceUtils&) = delete;

    virtual void onWSEventError(const std::string& name, const wsapi::Message& message) const;
    virtual void onWSResponseError(const std::string& name, const wsapi::Message& message) const;
    virtual void updateSubscribes();

    static std::string getApiFullName(const std::string& name, const std::string& microserviceName);

    IWSAPIService* getWSService() const;

    void connectWSEvent(const std::string& eventName, Handler handler, const std::string& microserviceName = {});
    void disconnectWSEvent(const std::string& eventName, const std::string& microserviceName = {});
    void disconnectWSEvents(const std::string& microserviceName);
    void disconnectAllWSEvents();

    void subscribeWSSimple(wsapi::SubscriptionRequest&& request, bool compareFilters = false);
    void subscribeWSSimple(const std::string& eventName);
    bool isSubscribed(const std::string& eventName, const std::string& microserviceName,
                      const Filters& filters = std::nullopt) const;
    void unsubscribeWS(const std::string& eventName, const std::string& microserviceName,
                       const Filters& filters = std::nullopt);
    void unsubscribeWS(const apiInfo::EventInfo& event, const Filters& filters = std::nullopt);
    void unsubscribeAll();
    std::size_t subscriptionCount() const { return m_subscriptions.size(); }

    std::shared_ptr<IWSAPIResponse> requestWSSimple(wsapi::CommandRequest&& request, Handler onSuccess,
                                                    Handler onFailure) const;
    std::shared_ptr<IWSAPIResponse> requestWSSimple(const std::string& name, const std::string& responseName,
                                                    Handler onSuccess, Handler onFailure) const;
    std::shared_ptr<IWSAPIResponse> requestWSSimple(const std::string& name, const std::string& responseName,
                                                    json::JsonValue&& body, Handler onSuccess,
                                                    Handler onFailure) const;

protected:
    // Ends delivery to this object: waits for a callback running on another thread, after
    // which no callback, hook or deferred handler runs. The destructor does it; a service that
    // overrides a hook, or may be destroyed while traffic arrives on another thread, calls it
    // first in its own destructor, before its members (and its hooks' vtable) go.
    void closeWSTraffic();

    MVMessageQueueClient* getQueueClient() const { return m_queueClient.get(); }
    connection_manager* getConnections() const { return m_connections.get(); }

private:
    // Shared with every callback and delivery; cleared (under its lock) when the service goes.
    struct Liveness {
        std::recursive_mutex lock;
        bool alive = true;
    };

    // Runs handler with a copy of message at the next frame start, unless the service is gone.
    static void deliverLater(const std::weak_ptr<Liveness>& liveness, const Handler& handler,
                             const wsapi::Message& message, std::shared_ptr<void> marker);

    std::unique_ptr<MVMessageQueueClient> m_queueClient;
    std::unique_ptr<connection_manager> m_connections;
    std::multimap<std::string, std::shared_ptr<IWSAPISubscription>> m_subscriptions;
    std::map<std::string, std::map<std::string, std::shared_ptr<connection>>> m_eventHandlers;
    mutable std::mutex m_handlerLock;
    std::shared_ptr<Liveness> m_liveness = std::make_shared<Liveness>();
};

} // namespace F2::services
