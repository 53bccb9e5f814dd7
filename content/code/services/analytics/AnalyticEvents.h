#pragma once

#include "f2/core/messaging/MVMessage.h"
#include "services/analytics/AmplitudeEvent.h"
#include "services/analytics/ZrAnalyticEvent.h"

#include <memory>

namespace F2 {

class MVMessageQueueImpl;

// The bus analytics records are sent on: the one installed here (tests), else the platform
// core's; null when there is neither.
MVMessageQueueImpl* analyticsBus();
void setAnalyticsBus(std::shared_ptr<MVMessageQueueImpl> queue);

// Analytics records on the bus; the analytics service appends them and posts in batches.
F2_DECLARE_EVENT(EventAnalytics, ZrAnalyticEvent);
// Appended, then everything pending is posted at once.
F2_DECLARE_EVENT(EventAnalyticsFlush, ZrAnalyticEvent);
F2_DECLARE_EVENT(EventNetworkAnalytic, ZrAnalyticEvent);
// At most one pending record of its name.
F2_DECLARE_EVENT(EventAnalyticsUnique, ZrAnalyticEvent);
// Executed at once (the closing record of the application).
F2_DECLARE_COMMAND(CommandAnalytics, ZrAnalyticEvent);
F2_DECLARE_EVENT(EventAmplitudeAnalytics, AmplitudeEvent);
F2_DECLARE_COMMAND(CommandAmplitudeAnalyticsFlush, AmplitudeEvent);
// Before sign-out: product analytics still pending go out.
F2_DECLARE_COMMAND(CommandBeforeLogout);

} // namespace F2
