#include "mv/utils/log/Logger.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ansicolor_sink-inl.h>
#include <spdlog/sinks/base_sink-inl.h>

namespace F2 {

namespace {

struct log_mutex {
    using mutex_t = std::mutex;
    static mutex_t& mutex()
    {
        static mutex_t* pMutex = new mutex_t;
        return *pMutex;
    }
};

std::mutex& titleMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

std::string& logTitle()
{
    static auto* title = new std::string("Trading App");
    return *title;
}

std::atomic<SPDLoggerWrapper*> wrapperInstance{nullptr};

} // namespace

LogFlush logFlush;

SPDLoggerWrapper::SPDLoggerWrapper()
{
    sinks.push_back(std::make_shared<spdlog::sinks::ansicolor_stdout_sink<log_mutex>>(spdlog::color_mode::automatic));
    memorySink = std::make_shared<MemorySink<SpinLock>>();
    memorySink->set_level(spdlog::level::trace);
    sinks.push_back(memorySink);
    createLogger();
    level = spdlog::level::err;
    for (auto& sink : sinks)
        sink->set_level(spdlog::level::err);
    memorySink->set_level(spdlog::level::trace);
}

void SPDLoggerWrapper::createLogger()
{
    std::lock_guard<std::mutex> guard(m_setupMutex);
    auto logger = std::make_shared<spdlog::logger>(GetLogName(), sinks.begin(), sinks.end());
    logger->flush_on(spdlog::level::err);
    logger->set_level(spdlog::level::trace);
    m_loggers.push_back(logger);
    m_current.store(logger.get(), std::memory_order_release);
}

void SPDLoggerWrapper::setLevel(spdlog::level::level_enum newLevel)
{
    if (level.exchange(newLevel) == newLevel)
        return;
    for (auto& sink : sinks)
        sink->set_level(newLevel);
    memorySink->set_level(spdlog::level::trace);
}

std::string SPDLoggerWrapper::getLastMessages()
{
    return memorySink->getLastMessages();
}

SPDLoggerWrapper* GetWrapper()
{
    // Never destroyed: threads may still log while static destructors run.
    static SPDLoggerWrapper* instance = [] {
        auto* w = new SPDLoggerWrapper;
        wrapperInstance.store(w, std::memory_order_release);
        return w;
    }();
    return instance;
}

spdlog::logger* GetLogger()
{
    return GetWrapper()->current();
}

void SetLogName(const std::string& name)
{
    std::lock_guard<std::mutex> guard(titleMutex());
    logTitle() = name;
}

std::string GetLogName()
{
    std::lock_guard<std::mutex> guard(titleMutex());
    return logTitle();
}

void SetLogLevel(spdlog::level::level_enum newLevel)
{
    GetWrapper()->setLevel(newLevel);
}

std::string GetLastLoggedMessages()
{
    return GetWrapper()->getLastMessages();
}

LogFlush::~LogFlush()
{
    if (auto* w = wrapperInstance.load(std::memory_order_acquire))
        w->current()->flush();
}

} // namespace F2
