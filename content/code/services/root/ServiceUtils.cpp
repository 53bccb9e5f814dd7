#include "services/root/ServiceUtils.h"

#include "f2/core/AppCoreCommon.h"
#include "f2/json/JsonSerialization.h"
#include "mv/utils/log/Logger.h"
#include "services/registry/ServiceManager.h"
#include "services/root/MessageQueueService.h"
#include "services/root/ServiceEvents.h"

namespace F2::services {

namespace {

ServiceManager* registry()
{
    auto* core = AppCoreCommon::instance();
    return core ? core->getServiceManager() : nullptr;
}

} // namespace

ServiceUtils::ServiceUtils() : m_connections(std::make_unique<connection_manager>())
{
    auto queue = findMessageQueue(registry());
    if (!queue) {
        GetLogger()->error("ServiceUtils: no message queue service, bus registration skipped");
        return;
    }
    m_queueClient = std::make_unique<MVMessageQueueClient>(queue, "ServiceUtils");
    m_queueClient->subscribe<EventUpdateSubscribes>([this] { updateSubscribes(); });
}

void ServiceUtils::closeWSTraffic()
{
    // Waits for a callback running on a transport thread; later ones find the flag down.
    std::lock_guard lock(m_liveness->lock);
    m_liveness->alive = false;
}

ServiceUtils::~ServiceUtils()
{
    closeWSTraffic();
    {
        std::lock_guard lock(m_handlerLock);
        m_eventHandlers.clear();
    }
    m_subscriptions.clear();
    m_connections.reset();
    m_queueClient.reset();
}

std::string ServiceUtils::getApiFullName(const std::string& name, const std::string& microserviceName)
{
    return microserviceName.empty() ? name : microserviceName + "." + name;
}

IWSAPIService* ServiceUtils::getWSService() const
{
    auto* manager = registry();
    return manager ? manager->get<IWSAPIService>() : nullptr;
}

void ServiceUtils::deliverLater(const std::weak_ptr<Liveness>& liveness, const Handler& handler,
                                const wsapi::Message& message, std::shared_ptr<void> marker)
{
    auto* core = AppCoreCommon::instance();
    if (!core || !handler)
        return;
    connection_manager::connect(core->frameStartConnections, core->frameStartSignal,
                                [liveness, handler, message, marker = std::move(marker)] {
                                    auto alive = liveness.lock();
                                    if (!alive)
                                        return;
                                    {
                                        std::lock_guard lock(alive->lock);
                                        if (!alive->alive)
                                            return;
                                    }
                                    handler(message);
                                });
}

void ServiceUtils::connectWSEvent(const std::string& eventName, Handler handler, const std::string& microserviceName)
{
    std::lock_guard lock(m_handlerLock);
    auto* service = getWSService();
    IWSAPIService::EventSignal* eventSignal =
        service ? service->getEventReceivedSignal(IWSAPIService::DefaultChannel(), eventName) : nullptr;
    if (!eventSignal) {
        GetLogger()->error("connectWSEvent: no WebSocket API channel '{}' for '{}', handler not registered",
                           IWSAPIService::DefaultChannel(), eventName);
        return;
    }
    std::weak_ptr<Liveness> liveness = m_liveness;
    auto callback = [this, liveness, eventName, microserviceName, handler](const wsapi::Message& message) {
        auto alive = liveness.lock();
        if (!alive)
            return;
        std::lock_guard guard(alive->lock);
        if (!alive->alive)
            return;
        if (!microserviceName.empty() && microserviceName != message.getMicroserviceName())
            return;
        if (message.isStatusSuccessful())
            deliverLater(liveness, handler, message, nullptr);
        else
            onWSEventError(eventName, message);
    };
    m_eventHandlers[microserviceName][eventName] = std::make_shared<connection>(eventSignal->connect(std::move(callback)));
}

void ServiceUtils::disconnectWSEvent(const std::string& eventName, const std::string& microserviceName)
{
    std::lock_guard lock(m_handlerLock);
    auto found = m_eventHandlers.find(microserviceName);
    if (found != m_eventHandlers.end())
        found->second.erase(eventName);
}

void ServiceUtils::disconnectWSEvents(const std::string& microserviceName)
{
    std::lock_guard lock(m_handlerLock);
    m_eventHandlers.erase(microserviceName);
}

void ServiceUtils::disconnectAllWSEvents()
{
    std::lock_guard lock(m_handlerLock);
    m_eventHandlers.clear();
}

void ServiceUtils::subscribeWSSimple(wsapi::SubscriptionRequest&& request, bool compareFilters)
{
    const std::string fullName = getApiFullName(request.name, request.microserviceName);
    if (isSubscribed(fullName, {}, compareFilters ? request.routingFilters : std::nullopt)) {
        GetLogger()->info("subscribeWSSimple(request) {} already subscribed", fullName);
        return;
    }
    auto* service = getWSService();
    if (!service) {
        GetLogger()->error("subscribeWSSimple: no WebSocket API service for {}", fullName);
        return;
    }
    if (auto handle = service->subscribe(IWSAPIService::DefaultChannel(), std::move(request)))
        m_subscriptions.emplace(fullName, std::move(handle));
}

void ServiceUtils::subscribeWSSimple(const std::string& eventName)
{
    if (m_subscriptions.count(eventName) != 0) {
        GetLogger()->info("subscribeWSSimple(name) {} already subscribed", eventName);
        return;
    }
    subscribeWSSimple(wsapi::SubscriptionRequest(eventName), false);
}

bool ServiceUtils::isSubscribed(const std::string& eventName, const std::string& microserviceName,
                                const Filters& filters) const
{
    auto found = m_subscriptions.find(getApiFullName(eventName, microserviceName));
    if (found == m_subscriptions.end())
        return false;
    if (!filters)
        return true;
    const auto& held = found->second->getSubscriptionRequest().routingFilters;
    return held.value_or(json::JsonValue()) == *filters;
}

void ServiceUtils::unsubscribeWS(const std::string& eventName, const std::string& microserviceName,
                                 const Filters& filters)
{
    const std::string fullName = getApiFullName(eventName, microserviceName);
    if (!filters) {
        m_subscriptions.erase(fullName);
        return;
    }
    auto [first, last] = m_subscriptions.equal_range(fullName);
    for (auto it = first; it != last; ++it) {
        if (it->second->getSubscriptionRequest().routingFilters.value_or(json::JsonValue()) == *filters) {
            m_subscriptions.erase(it);
            return;
        }
    }
    GetLogger()->info("Subscription for {} with such routing params {} not found", fullName,
                      json::serializeJSONString(*filters));
}

void ServiceUtils::unsubscribeWS(const apiInfo::EventInfo& event, const Filters& filters)
{
    unsubscribeWS(event.name, event.microserviceName, filters);
}

void ServiceUtils::unsubscribeAll()
{
    m_subscriptions.clear();
}

void ServiceUtils::updateSubscribes()
{
    for (auto& [name, handle] : m_subscriptions) {
        if (handle && !handle->isActive())
            handle->resubscribe();
    }
}

std::shared_ptr<IWSAPIResponse> ServiceUtils::requestWSSimple(wsapi::CommandRequest&& request, Handler onSuccess,
                                                              Handler onFailure) const
{
    auto* service = getWSService();
    if (!service) {
        if (onFailure)
            onFailure(wsapi::Message::Error(request.getName(), wsapi::InternalError::ServiceNotFound));
        return {};
    }
    const std::string commandName = request.getName();
    auto response = service->sendCommand(IWSAPIService::DefaultChannel(), std::move(request), true);
    if (!response)
        return {};
    std::shared_ptr<void> marker(nullptr, [commandName](void*) {
        GetLogger()->trace("ServiceUtils::Request '{}' was processed!", commandName);
    });
    std::weak_ptr<Liveness> liveness = m_liveness;
    // The handler does not hold the response: the response holds the handler.
    response->addRequestFinishedHandler([this, liveness, marker, commandName, onSuccess = std::move(onSuccess),
                                         onFailure = std::move(onFailure)](const wsapi::Message& message) {
        auto alive = liveness.lock();
        if (!alive)
            return;
        std::lock_guard guard(alive->lock);
        if (!alive->alive)
            return;
        if (message.isStatusSuccessful()) {
            deliverLater(liveness, onSuccess, message, marker);
        } else {
            onWSResponseError(commandName, message);
            deliverLater(liveness, onFailure, message, marker);
        }
    });
    // The handle keeps the response alive for its holder and shares the marker.
    struct Held {
        std::shared_ptr<void> marker;
        std::shared_ptr<IWSAPIResponse> response;
    };
    auto held = std::make_shared<Held>(Held{std::move(marker), response});
    return std::shared_ptr<IWSAPIResponse>(held, response.get());
}

std::shared_ptr<IWSAPIResponse> ServiceUtils::requestWSSimple(const std::string& name, const std::string& responseName,
                                                              Handler onSuccess, Handler onFailure) const
{
    return requestWSSimple(wsapi::CommandRequest(name, responseName, std::string("1.0")), std::move(onSuccess),
                           std::move(onFailure));
}

std::shared_ptr<IWSAPIResponse> ServiceUtils::requestWSSimple(const std::string& name, const std::string& responseName,
                                                              json::JsonValue&& body, Handler onSuccess,
                                                              Handler onFailure) const
{
    return requestWSSimple(wsapi::CommandRequest(name, responseName, std::string("1.0")).withBody(std::move(body)),
                           std::move(onSuccess), std::move(onFailure));
}

void ServiceUtils::onWSEventError(const std::string& name, const wsapi::Message& message) const
{
    GetLogger()->error("WS:{} -> {}", name, message.getDebugString());
}

void ServiceUtils::onWSResponseError(const std::string& name, const wsapi::Message& message) const
{
    GetLogger()->error("WS:{} -> {}", name, message.getDebugString());
}

} // namespace F2::services
