#include "services/wsapi/testing/FakeWSAPIService.h"

namespace F2::services::testing {

void FakeWSAPIResponse::addRequestFinishedHandler(FinishedHandler handler)
{
    std::unique_lock lock(m_mutex);
    if (m_result) {
        auto result = *m_result;
        lock.unlock();
        handler(result);
        return;
    }
    m_handlers.push_back(std::move(handler));
}

void FakeWSAPIResponse::finish(const wsapi::Message& message)
{
    std::vector<FinishedHandler> handlers;
    {
        std::lock_guard lock(m_mutex);
        if (m_result)
            return;
        m_result = message;
        handlers.swap(m_handlers);
    }
    for (auto& handler : handlers)
        handler(message);
}

bool FakeWSAPIResponse::isFinished() const
{
    std::lock_guard lock(m_mutex);
    return m_result.has_value();
}

std::size_t FakeWSAPIResponse::handlerCount() const
{
    std::lock_guard lock(m_mutex);
    return m_handlers.size();
}

FakeWSAPIService::FakeWSAPIService()
{
    m_channels[DefaultChannel()] = true;
}

FakeWSAPIService::~FakeWSAPIService()
{
    joinThreads();
}

const std::vector<ServiceContract>& FakeWSAPIService::getContracts() const
{
    static const std::vector<ServiceContract> contracts{ServiceContract::GetContract<IWSAPIService>()};
    return contracts;
}

void* FakeWSAPIService::getContractPointer(const ServiceContract& contract)
{
    if (contract == ServiceContract::GetContract<IWSAPIService>())
        return static_cast<IWSAPIService*>(this);
    return nullptr;
}

std::shared_ptr<IWSAPIResponse> FakeWSAPIService::sendCommand(const std::string& channel, wsapi::CommandRequest&& request,
                                                              bool logRequest)
{
    const std::string name = request.getName();
    const std::string envelope = request.getJSONMessage(0);
    const std::string requestId = request.getRequestID();
    auto response = std::make_shared<FakeWSAPIResponse>(std::move(request));
    Answer answer;
    {
        std::lock_guard lock(m_mutex);
        m_sent.push_back({channel, envelope, name, logRequest, response});
        if (auto found = m_script.find(name); found != m_script.end())
            answer = found->second;
    }
    wsapi::Message message = answer.internalError
                                 ? wsapi::Message::Error(name, *answer.internalError)
                                 : wsapi::Message(name, answer.status, answer.body, requestId);
    if (answer.when == When::Immediately)
        response->finish(message);
    else if (answer.when == When::OwnThread)
        finishLater(response, std::move(message));
    return response;
}

void FakeWSAPIService::finishLater(std::shared_ptr<FakeWSAPIResponse> response, wsapi::Message message)
{
    std::lock_guard lock(m_mutex);
    m_threads.emplace_back([response = std::move(response), message = std::move(message)] { response->finish(message); });
}

std::shared_ptr<IWSAPISubscription> FakeWSAPIService::subscribe(const std::string&, wsapi::SubscriptionRequest request)
{
    auto subscription = std::make_shared<FakeWSAPISubscription>(std::move(request));
    std::lock_guard lock(m_mutex);
    m_subscriptions.push_back(subscription);
    return subscription;
}

IWSAPIService::EventSignal* FakeWSAPIService::getEventReceivedSignal(const std::string& channel,
                                                                     const std::string& eventName)
{
    std::lock_guard lock(m_mutex);
    if (m_channels.find(channel) == m_channels.end())
        return nullptr;
    auto& slot = m_signals[channel + "\n" + eventName];
    if (!slot)
        slot = std::make_unique<EventSignal>();
    return slot.get();
}

bool FakeWSAPIService::isConnected(const std::string& channel) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_channels.find(channel);
    return found != m_channels.end() && found->second;
}

void FakeWSAPIService::script(const std::string& commandName, Answer answer)
{
    std::lock_guard lock(m_mutex);
    m_script[commandName] = std::move(answer);
}

void FakeWSAPIService::setChannel(const std::string& channel, bool exists, bool connected)
{
    std::lock_guard lock(m_mutex);
    if (exists)
        m_channels[channel] = connected;
    else
        m_channels.erase(channel);
}

void FakeWSAPIService::pushEvent(const wsapi::Message& message, bool ownThread)
{
    EventSignal* target = getEventReceivedSignal(DefaultChannel(), message.getName());
    if (!target)
        return;
    if (!ownThread) {
        target->invoke(message);
        return;
    }
    std::lock_guard lock(m_mutex);
    m_threads.emplace_back([target, message] { target->invoke(message); });
}

void FakeWSAPIService::joinThreads()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        threads.swap(m_threads);
    }
    for (auto& thread : threads)
        thread.join();
}

std::vector<FakeWSAPIService::Sent> FakeWSAPIService::sent() const
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

std::vector<std::shared_ptr<FakeWSAPISubscription>> FakeWSAPIService::subscriptions() const
{
    std::lock_guard lock(m_mutex);
    return m_subscriptions;
}

} // namespace F2::services::testing
