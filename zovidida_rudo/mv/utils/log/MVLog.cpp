#include "mv/utils/log/MVLog.h"

#include "mv/utils/log/Logger.h"

namespace F2 {

MVLog::~MVLog()
{
    const auto level = severity == MVLogSeverity::Error ? spdlog::level::err : spdlog::level::trace;
    GetLogger()->log(level, "{}", text());
}

MVLog& MVLog::operator<<(const std::vector<uint64_t>& values)
{
    for (auto v : values)
        fmt::format_to(std::back_inserter(buffer), "{} ", v);
    return *this;
}

MVLog& MVLog::operator<<(MVLogSeverity value)
{
    severity = value;
    return *this;
}

void MVLog::startProfile()
{
    profileStart = std::chrono::steady_clock::now();
}

void MVLog::profile(std::string_view name)
{
    const auto now = std::chrono::steady_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::nanoseconds>(now - profileStart).count() / 1000000;
    fmt::format_to(std::back_inserter(buffer), "{} [ {} ms ]", name, ms);
    profileStart = now;
}

} // namespace F2
