#pragma once

#include <string>

#include "model/ZrOptionType.h"
#include "services/analytics/ZrAnalyticEvent.h"

namespace F2 {

// An analytics record of the desktop client, with the helpers its views use.
class DesktopAnalyticEvent : public ZrAnalyticEvent {
public:
    using ZrAnalyticEvent::ZrAnalyticEvent;

    // The selected balance's type; "0" while there is no balances service.
    DesktopAnalyticEvent& appendBalanceType();
    DesktopAnalyticEvent& appendInstrumentType(ZrOptionType type);
    DesktopAnalyticEvent& appendInstrumentType(int type) { return appendInstrumentType(static_cast<ZrOptionType>(type)); }
    DesktopAnalyticEvent& appendAssetId(int assetId);
    // Nothing until asset categories exist.
    DesktopAnalyticEvent& appendActiveCategory(const std::string&) { return *this; }
    DesktopAnalyticEvent& appendActiveCategoryByActive(int) { return *this; }
    DesktopAnalyticEvent& appendTimestamp();
    void setCustomClientTime(std::int64_t milliseconds) { setClientTime(milliseconds); }

    // Queues a copy: EventAnalyticsFlush when flush, else EventNetworkAnalytic when network,
    // else EventAnalytics. Nothing without a platform core bus.
    void send(bool flush, bool network) const;
    void sendDesktopEvent() const { send(false, false); }
};

} // namespace F2
