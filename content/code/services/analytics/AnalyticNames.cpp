#include "services/analytics/AnalyticNames.h"

#include <atomic>

#include "services/analytics/DesktopAnalyticEvent.h"

namespace F2::Analytic {

namespace {
std::atomic<std::int64_t> g_launchTime{0};
} // namespace

void sendTooltipEvent(const std::string& name, std::chrono::milliseconds duration, ZrOptionType type, int assetId)
{
    if (duration < Tooltip::MIN_DURATION)
        return;
    DesktopAnalyticEvent event(ZrAnalyticEvent::HoverMouse, name);
    event.setDuration(duration);
    event.appendInstrumentType(type).appendAssetId(assetId);
    event.send(false, false);
}

namespace Network {

void setLaunchTime(std::int64_t milliseconds)
{
    g_launchTime.store(milliseconds);
}

std::int64_t getLaunchTime()
{
    return g_launchTime.load();
}

void sendCheckpointAnalytic(const std::string& name)
{
    const std::int64_t now = ZrAnalyticEvent::nowMsInt();
    DesktopAnalyticEvent event(ZrAnalyticEvent::System, "checkpoint");
    event.append("name", name).append("stamp", now);
    const std::int64_t since = now - g_launchTime.load();
    event.setDuration(std::chrono::milliseconds(since > 0 ? since : 0));
    event.send(false, false);
}

} // namespace Network

} // namespace F2::Analytic
