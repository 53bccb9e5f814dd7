#include "services/analytics/DesktopAnalyticEvent.h"

#include "f2/core/AppCoreCommon.h"
#include "f2/core/messaging/MVMessageQueueImpl.h"
#include "services/analytics/AnalyticEvents.h"

#include <mutex>

namespace F2 {

namespace {
std::mutex g_busLock;
std::shared_ptr<MVMessageQueueImpl> g_bus;
} // namespace

MVMessageQueueImpl* analyticsBus()
{
    {
        std::lock_guard guard(g_busLock);
        if (g_bus)
            return g_bus.get();
    }
    AppCoreCommon* core = AppCoreCommon::instance();
    return core ? core->getMessageQueue() : nullptr;
}

void setAnalyticsBus(std::shared_ptr<MVMessageQueueImpl> queue)
{
    std::lock_guard guard(g_busLock);
    g_bus = std::move(queue);
}

DesktopAnalyticEvent& DesktopAnalyticEvent::appendBalanceType()
{
    append("balance_type", 0);
    return *this;
}

DesktopAnalyticEvent& DesktopAnalyticEvent::appendInstrumentType(ZrOptionType type)
{
    append("instrument_type", optionTypeToString(type));
    return *this;
}

DesktopAnalyticEvent& DesktopAnalyticEvent::appendAssetId(int assetId)
{
    append("asset_id", assetId);
    return appendBalanceType();
}

DesktopAnalyticEvent& DesktopAnalyticEvent::appendTimestamp()
{
    append("timestamp", nowMsInt());
    return *this;
}

void DesktopAnalyticEvent::send(bool flush, bool network) const
{
    MVMessageQueueImpl* queue = analyticsBus();
    if (!queue)
        return;
    const ZrAnalyticEvent& record = *this;
    if (flush)
        queue->send<EventAnalyticsFlush>(record);
    else if (network)
        queue->send<EventNetworkAnalytic>(record);
    else
        queue->send<EventAnalytics>(record);
}

} // namespace F2
