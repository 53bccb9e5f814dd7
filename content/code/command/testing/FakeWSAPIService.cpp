#include "command/testing/FakeWSAPIService.h"

namespace F2::testing {

void FakeBusResponse::addRequestFinishedHandler(std::function<void()> handler)
{
    std::unique_lock guard(m_lock);
    if (m_finished) {
        guard.unlock();
        handler();
        return;
    }
    m_handlers.push_back(std::move(handler));
}

void FakeBusResponse::finish()
{
    std::vector<std::function<void()>> handlers;
    {
        const std::lock_guard guard(m_lock);
        if (m_finished)
            return;
        m_finished = true;
        handlers.swap(m_handlers);
    }
    for (auto& handler : handlers)
        handler();
}

std::shared_ptr<command::IBusCommandResponse> FakeWSAPIService::sendCommand(const command::BusCommandRequest& request,
                                                                            const std::string& channel,
                                                                            bool trafficLog)
{
    auto response = std::make_shared<FakeBusResponse>(request, failSends || request.responseName.empty());
    sent.push_back({request, channel, trafficLog, response});
    return response;
}

std::shared_ptr<command::IBusSubscription> FakeWSAPIService::subscribe(const command::BusSubscriptionRequest& request,
                                                                       const std::string& channel)
{
    auto subscription = std::make_shared<FakeBusSubscription>();
    subscriptions.push_back({request, channel, subscription});
    return subscription;
}

} // namespace F2::testing
