#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "model/ZrOptionType.h"
#include "services/analytics/AnalyticNameTables.h"

namespace F2::Analytic {

// A tooltip shown for duration over an instrument; nothing below Tooltip::MIN_DURATION.
void sendTooltipEvent(const std::string& name, std::chrono::milliseconds duration, ZrOptionType type, int assetId);

namespace Network {
void setLaunchTime(std::int64_t milliseconds);
std::int64_t getLaunchTime();
// The event "checkpoint" with "name" and "stamp", its duration the time since launch.
void sendCheckpointAnalytic(const std::string& name);
} // namespace Network

} // namespace F2::Analytic
