#include "command/ZrBusCommand.h"

#include <algorithm>

#include "model/ModelMessages.h"
#include "mv/utils/MVJSONHelpers.h"

namespace F2 {

namespace {

ZrBusCommand::ServiceLookup& serviceLookup()
{
    static ZrBusCommand::ServiceLookup lookup;
    return lookup;
}

} // namespace

std::vector<ZrBusCommand::BusSubscribtion> ZrBusCommand::busSubscribtions;

ZrBusCommand::ZrBusCommand() : m_pending(std::make_shared<Pending>()) {}

ZrBusCommand::~ZrBusCommand()
{
    // Releasing the responses abandons the commands still in flight.
    std::vector<std::shared_ptr<command::IBusCommandResponse>> released;
    const std::lock_guard guard(m_pending->lock);
    released.swap(m_pending->responses);
}

void ZrBusCommand::setServiceLookup(ServiceLookup lookup)
{
    serviceLookup() = std::move(lookup);
}

command::IBusCommandService* ZrBusCommand::service()
{
    const auto& lookup = serviceLookup();
    return lookup ? lookup() : nullptr;
}

std::string ZrBusCommand::parametersText(const std::vector<JSON::MVJSONParam>& parameters)
{
    JSON::MVJSONWriter writer;
    writer.beginObject();
    for (const auto& parameter : parameters)
        writer.add(parameter.name, parameter);
    writer.endObject();
    return std::move(writer.text);
}

std::string ZrBusCommand::subscriptionIdentity(const std::string& name, const std::string& routingFilters,
                                               const std::string& version, const std::string& microservice)
{
    std::string identity = "{\"name\":\"" + name + "\"";
    if (!microservice.empty())
        identity += ",\"microserviceName\":\"" + microservice + "\"";
    identity += ",\"version\":\"" + version + "\"";
    if (!routingFilters.empty())
        identity += ",\"params\":{\"routingFilters\":" + routingFilters + "}";
    identity += "}";
    return identity;
}

std::string ZrBusCommand::busSend(const std::string& name, const std::string& body, const std::string& version,
                                  const std::string& responseName, int64_t timeout,
                                  const std::string& microservice, bool trafficLog)
{
    command::IBusCommandService* const bus = service();
    if (!bus)
        return {};
    command::BusCommandRequest request;
    request.requestId = generateRequestId();
    request.name = name;
    request.responseName = responseName;
    request.microservice = microservice;
    request.version = version;
    request.body = body;
    request.timeoutMs = timeout == 0 ? 8000 : timeout * 1000;
    request.retries = timeout == 0 ? 0 : 10;
    auto response = bus->sendCommand(request, command::IBusCommandService::DefaultChannel(), trafficLog);
    if (!response)
        return {};
    {
        const std::lock_guard guard(m_pending->lock);
        m_pending->responses.push_back(response);
    }
    // The handler keeps neither the builder nor the response alive: it may run after both.
    std::weak_ptr<Pending> pendingRef = m_pending;
    const command::IBusCommandResponse* const key = response.get();
    response->addRequestFinishedHandler([pendingRef, key] {
        const auto pending = pendingRef.lock();
        if (!pending)
            return;
        std::vector<std::shared_ptr<command::IBusCommandResponse>> finished; // destroyed outside the lock
        const std::lock_guard guard(pending->lock);
        auto& list = pending->responses;
        for (auto it = list.begin(); it != list.end();) {
            if (it->get() == key) {
                finished.push_back(std::move(*it));
                it = list.erase(it);
            } else {
                ++it;
            }
        }
    });
    return response->getCommandRequest().requestId;
}

std::string ZrBusCommand::busSend(const std::string& name, std::initializer_list<JSON::MVJSONParam> parameters,
                                  const std::string& version, const std::string& responseName, int64_t timeout,
                                  const std::string& microservice, bool trafficLog)
{
    return busSend(name, parametersText(parameters), version, responseName, timeout, microservice, trafficLog);
}

std::string ZrBusCommand::busSend(const std::string& name, const std::vector<JSON::MVJSONParam>& parameters,
                                  const std::string& version, const std::string& responseName, int64_t timeout)
{
    return busSend(name, parametersText(parameters), version, responseName, timeout, std::string(), true);
}

std::string ZrBusCommand::busSend(const std::string& name, const rapidjson::Document& document,
                                  const std::string& version, const std::string& responseName, int64_t timeout,
                                  bool trafficLog)
{
    return busSend(name, MVJSONHelpers::toString(document), version, responseName, timeout, std::string(),
                   trafficLog);
}

ZrBusCommand::BusSubscribtion* ZrBusCommand::findSubscription(const std::string& identity)
{
    auto it = std::find_if(busSubscribtions.begin(), busSubscribtions.end(),
                           [&](const BusSubscribtion& record) { return record.identity == identity; });
    return it == busSubscribtions.end() ? nullptr : &*it;
}

void ZrBusCommand::busSubscribe(const std::string& name, const std::string& routingFilters,
                                const std::string& version, const std::string& microservice)
{
    const std::string identity = subscriptionIdentity(name, routingFilters, version, microservice);
    if (BusSubscribtion* record = findSubscription(identity)) {
        if (record->subscription && !record->subscription->isActive()) {
            record->wanted = true;
            record->subscription->resubscribe();
        } else {
            record->wanted = true;
        }
        return;
    }
    command::IBusCommandService* const bus = service();
    if (!bus)
        return;
    command::BusSubscriptionRequest request{name, microservice, version, routingFilters};
    auto subscription = bus->subscribe(request, command::IBusCommandService::DefaultChannel());
    busSubscribtions.push_back({identity, std::move(subscription), true});
}

void ZrBusCommand::busSubscribe(const std::string& name, std::initializer_list<JSON::MVJSONParam> parameters,
                                const std::string& version, const std::string& microservice)
{
    busSubscribe(name, parametersText(parameters), version, microservice);
}

void ZrBusCommand::busUnsubscribe(const std::string& name, const std::string& routingFilters,
                                  const std::string& version, const std::string& microservice)
{
    BusSubscribtion* record = findSubscription(subscriptionIdentity(name, routingFilters, version, microservice));
    if (!record)
        return;
    // Dropped by its owner: a resubscribe after a reconnect must not bring it back, active
    // or not.
    record->wanted = false;
    if (record->subscription && record->subscription->isActive())
        record->subscription->unsubscribe();
}

void ZrBusCommand::busUnsubscribe(const std::string& name, std::initializer_list<JSON::MVJSONParam> parameters,
                                  const std::string& version, const std::string& microservice)
{
    busUnsubscribe(name, parametersText(parameters), version, microservice);
}

void ZrBusCommand::busResubscribe()
{
    if (!service())
        return;
    // An active subscription is left alone: unsubscribing and subscribing it again would lose
    // the pushes sent in between.
    for (auto& record : busSubscribtions)
        if (record.wanted && record.subscription && !record.subscription->isActive())
            record.subscription->resubscribe();
}

size_t ZrBusCommand::pendingCount() const
{
    const std::lock_guard guard(m_pending->lock);
    return m_pending->responses.size();
}

} // namespace F2
