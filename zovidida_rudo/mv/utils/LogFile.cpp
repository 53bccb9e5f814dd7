#include <fcntl.h>

#include <cstdio>
#include <mutex>
#include <string>

#include <spdlog/sinks/base_sink-inl.h>
#include <spdlog/sinks/rotating_file_sink-inl.h>

#include "mv/io/File.h"
#include "mv/utils/log/Logger.h"
#include "mv/utils/log/SpinLock.h"

namespace F2 {

namespace {

constexpr std::size_t LogFileMaxSize = 1024 * 1024;
constexpr std::size_t LogFileRotations = 4;
constexpr char SessionSeparator[] = "\n\n\nStart new log session...\n";

std::mutex& pathMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

std::string& logFilePath()
{
    static auto* path = new std::string;
    return *path;
}

} // namespace

void SetLogFilePath(const std::string& path)
{
    if (io::File::isExists(path))
        io::File::append(path, SessionSeparator, sizeof(SessionSeparator) - 1);
    {
        std::lock_guard<std::mutex> guard(pathMutex());
        logFilePath() = path;
    }
    GetWrapper()->addFileLogger(path);
}

std::string GetLogFilePath()
{
    std::lock_guard<std::mutex> guard(pathMutex());
    return logFilePath();
}

void SPDLoggerWrapper::addFileLogger(const std::string& path)
{
    std::shared_ptr<spdlog::sinks::rotating_file_sink<SpinLock>> sink;
    // The log file (and each one a rotation opens) is closed in every program this one starts.
    spdlog::file_event_handlers handlers;
    handlers.after_open = [](const spdlog::filename_t&, std::FILE* file) {
        if (file)
            ::fcntl(::fileno(file), F_SETFD, FD_CLOEXEC);
    };
    try {
        sink = std::make_shared<spdlog::sinks::rotating_file_sink<SpinLock>>(path, LogFileMaxSize, LogFileRotations,
                                                                            false, handlers);
    } catch (const spdlog::spdlog_ex& error) {
        GetLogger()->error("{}", error.what());
        return;
    }
    sink->set_level(level.load());
    sinks.push_back(sink);
    try {
        createLogger();
    } catch (const spdlog::spdlog_ex& error) {
        GetLogger()->error("{}", error.what());
    }
}

} // namespace F2
