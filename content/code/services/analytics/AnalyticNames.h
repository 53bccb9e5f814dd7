#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "model/ZrOptionType.h"

namespace F2::Analytic {

namespace Monitoring {
inline constexpr char MONITORING_INIT_APP[] = "init-app";
inline constexpr char MONITORING_PERFORMANCE[] = "performance";
inline constexpr char MONITORING_CONNECTION_LOST[] = "ws-connection-lost";
} // namespace Monitoring

namespace Tooltip {
// A tooltip shown for less is not reported.
inline constexpr std::chrono::milliseconds MIN_DURATION{200};
inline constexpr char CHART_ASKBID[] = "question-mark_askbid";
inline constexpr char ASSET_SELECTOR_SPREAD[] = "question-mark_asset-selector-spread";
} // namespace Tooltip

// A tooltip shown for duration over an instrument; nothing below Tooltip::MIN_DURATION.
void sendTooltipEvent(const std::string& name, std::chrono::milliseconds duration, ZrOptionType type, int assetId);

namespace Network {
void setLaunchTime(std::int64_t milliseconds);
std::int64_t getLaunchTime();
// The event "checkpoint" with "name" and "stamp", its duration the time since launch.
void sendCheckpointAnalytic(const std::string& name);
} // namespace Network

} // namespace F2::Analytic
