#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/logger.h>

#include "mv/utils/log/MemorySink.h"
#include "mv/utils/log/SpinLock.h"

namespace F2 {

// The one logger of every program: console, the last 32 lines in memory, and, once
// SetLogFilePath has run, a rotating file.
class SPDLoggerWrapper {
public:
    SPDLoggerWrapper();

    // Builds a new logger over the current sinks. Earlier loggers are retired, not freed,
    // so a pointer another thread fetched a moment ago stays valid.
    void createLogger();
    void addFileLogger(const std::string& path);
    std::string getLastMessages();

    spdlog::logger* current() const { return m_current.load(std::memory_order_acquire); }
    void setLevel(spdlog::level::level_enum newLevel);
    spdlog::level::level_enum getLevel() const { return level.load(); }

    std::vector<spdlog::sink_ptr> sinks;
    std::shared_ptr<MemorySink<SpinLock>> memorySink;
    std::atomic<spdlog::level::level_enum> level{spdlog::level::err};

private:
    std::mutex m_setupMutex;
    std::vector<std::shared_ptr<spdlog::logger>> m_loggers; // the newest is m_current
    std::atomic<spdlog::logger*> m_current{nullptr};
};

SPDLoggerWrapper* GetWrapper();
spdlog::logger* GetLogger();
void SetLogName(const std::string& name);
std::string GetLogName();
void SetLogLevel(spdlog::level::level_enum level);
std::string GetLastLoggedMessages();

// The rotating log file (implemented with the file helpers in mv/utils).
void SetLogFilePath(const std::string& path);
std::string GetLogFilePath();

// Flushes the logger at process exit.
struct LogFlush {
    ~LogFlush();
};

} // namespace F2
