#include "f2/core/html/testing/LogRecorder.h"

#include <algorithm>
#include <mutex>

#include <spdlog/sinks/base_sink.h>

#include "mv/utils/log/Logger.h"

namespace F2::html::testing {

struct LogRecorder::Sink : spdlog::sinks::base_sink<std::mutex> {
    std::vector<std::string> snapshot()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return lines;
    }
    void reset()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        lines.clear();
    }

protected:
    std::vector<std::string> lines;

    void sink_it_(const spdlog::details::log_msg& msg) override { lines.emplace_back(msg.payload.data(), msg.payload.size()); }
    void flush_() override {}
};

LogRecorder::LogRecorder() : m_sink(std::make_shared<Sink>()) { GetLogger()->sinks().push_back(m_sink); }

LogRecorder::~LogRecorder()
{
    auto& sinks = GetLogger()->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), m_sink), sinks.end());
}

std::vector<std::string> LogRecorder::lines() const
{
    return m_sink->snapshot();
}

size_t LogRecorder::count(const std::string& text) const
{
    size_t n = 0;
    for (const auto& line : lines())
        if (line.find(text) != std::string::npos)
            ++n;
    return n;
}

void LogRecorder::clear()
{
    m_sink->reset();
}

} // namespace F2::html::testing
