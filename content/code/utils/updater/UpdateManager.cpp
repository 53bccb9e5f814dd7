#include "utils/updater/UpdateManager.h"

#include <algorithm>

#include "controllers/configuration/ZrAppConfig.h"
#include "f2/core/UpdateSystem.h"
#include "mv/utils/log/Logger.h"
#include "utils/updater/UpdateNotifier.h"

using namespace std::chrono_literals;

UpdateManager::UpdateManager() : m_anchor(std::make_shared<Anchor>())
{
    m_anchor->manager = this;
    // The proxy settings may change on any thread; the new "hello" goes out from the frame
    // thread, where the notifier lives.
    m_connections.connect(ZrAppConfig::proxyServerSettingChanged, [anchor = m_anchor] {
        F2::Timer::singleShot(0ms, [anchor] {
            std::lock_guard<std::recursive_mutex> lock(anchor->mutex);
            if (anchor->manager)
                anchor->manager->sendParameters();
        });
    });
    m_timer.setCallback([this] { start(); });
    m_timer.setInterval(ReconnectInterval);
    m_timer.setRepeat(true);
    m_timer.setRaiseMode(F2::Timer::StartFrame);
    m_timer.start();
}

UpdateManager::~UpdateManager()
{
    stop();
    m_connections.reset();
    std::lock_guard<std::recursive_mutex> lock(m_anchor->mutex);
    m_anchor->manager = nullptr;
}

bool UpdateManager::start()
{
    const bool running = isRunning();
    F2::GetLogger()->info("Update service is running: {}", running);
    if (running)
        return false;
    const bool connected = reconnect();
    F2::GetLogger()->info("Try to connect to update service: {}", connected);
    return connected;
}

bool UpdateManager::reconnect()
{
    setState(Idle);
    const auto path = F2::UpdateSystem::socketPath();
    m_notifier = std::make_unique<UpdateNotifier>(this);
    const bool connected = m_notifier->connectToServer(path);
    F2::GetLogger()->info("First attempt to connect: {}", connected);
    noteAttempt(connected);
    if (connected)
        return true;
    m_notifier = std::make_unique<UpdateNotifier>(this);
    const bool started = m_notifier->runUpdaterTask();
    F2::GetLogger()->info("Update task is started {}", started);
    return false;
}

void UpdateManager::noteAttempt(bool connected)
{
    m_failedAttempts = connected ? 0 : std::min(m_failedAttempts + 1, 16);
    auto interval = ReconnectInterval;
    for (int i = 0; i < m_failedAttempts && interval < MaxReconnectInterval; ++i)
        interval *= 2;
    interval = std::min(interval, MaxReconnectInterval);
    if (interval == m_timer.getInterval())
        return;
    m_timer.setInterval(interval);
    // A stopped timer stays stopped: after stop() no periodic retries follow.
    if (m_timer.isStarted())
        m_timer.restart();
}

void UpdateManager::stop()
{
    m_timer.stop();
    if (m_notifier)
        m_notifier->disconnect();
}

bool UpdateManager::isRunning() const
{
    return m_notifier && m_notifier->isConnected();
}

void UpdateManager::setState(State state)
{
    m_state.store(state);
    stateChanged.invoke();
}

void UpdateManager::postState(State state)
{
    F2::Timer::singleShot(0ms, [anchor = m_anchor, state] {
        std::lock_guard<std::recursive_mutex> lock(anchor->mutex);
        if (anchor->manager)
            anchor->manager->setState(state);
    });
}

void UpdateManager::sendParameters() const
{
    if (m_notifier)
        m_notifier->ping();
}

void UpdateManager::sendProxySettings() const
{
    if (m_notifier)
        m_notifier->sendParameter(F2::ClientInfo::ProxyServerParameter, ZrAppConfig::getProxyServerSettings());
}

void UpdateManager::sendUserId() const
{
    if (m_notifier)
        m_notifier->sendParameter(F2::ClientInfo::UserIdParameter, std::to_string(getUserId()));
}
