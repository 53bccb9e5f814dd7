#include "f2/core/AppCoreCommon.h"

#include "mv/utils/Timer.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {

std::atomic<AppCoreCommon*> g_core{nullptr};

} // namespace

AppCoreCommon::AppCoreCommon()
{
    AppCoreCommon* expected = nullptr;
    if (!g_core.compare_exchange_strong(expected, this))
        GetLogger()->error("A platform core already exists; the new one is not registered");
}

AppCoreCommon::~AppCoreCommon()
{
    AppCoreCommon* expected = this;
    g_core.compare_exchange_strong(expected, nullptr);
}

AppCoreCommon* AppCoreCommon::instance()
{
    return g_core.load(std::memory_order_acquire);
}

IApplication* AppCoreCommon::getApplication() const
{
    return m_application.load(std::memory_order_acquire);
}

void AppCoreCommon::setApplication(IApplication* application)
{
    m_application.store(application, std::memory_order_release);
}

void AppCoreCommon::runFrameEnd()
{
    runOneShotSet(frameEndSignal, frameEndConnections);
    Timer::processTimers(Timer::EndFrame);
}

void AppCoreCommon::runOneShotSet(signal<void()>& oneShotSignal, connection_manager& connections)
{
    connection_manager taken;
    connections.swap(taken);
    oneShotSignal.invoke();
    // taken goes out of scope here and drops the connections that just ran.
}

} // namespace F2
