#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include "mv/utils/log/Logger.h"

namespace F2::testing {

// Records what reaches the process logger while it lives (every level, message text only),
// then puts the logger's sinks and level back as they were.
class LogCapture {
public:
    struct Line {
        spdlog::level::level_enum level;
        std::string text;
    };

    LogCapture() : m_sink(std::make_shared<Sink>()), m_level(GetLogger()->level())
    {
        GetLogger()->sinks().push_back(m_sink);
        GetLogger()->set_level(spdlog::level::trace);
    }
    ~LogCapture()
    {
        auto& sinks = GetLogger()->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), m_sink), sinks.end());
        GetLogger()->set_level(m_level);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> entries() const { return m_sink->snapshot(); }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> texts;
        for (auto& line : entries())
            texts.push_back(line.text);
        return texts;
    }
    // Lines equal to `text` at `level`.
    int count(const std::string& text, spdlog::level::level_enum level) const
    {
        const auto all = entries();
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const Line& line) {
            return line.text == text && line.level == level;
        }));
    }
    bool contains(const std::string& part) const
    {
        const auto all = entries();
        return std::any_of(all.begin(), all.end(),
                           [&](const Line& line) { return line.text.find(part) != std::string::npos; });
    }
    void clear() { m_sink->clear(); }

private:
    class Sink : public spdlog::sinks::base_sink<std::mutex> {
    public:
        std::vector<Line> snapshot()
        {
            std::lock_guard<std::mutex> lock(this->mutex_);
            return m_lines;
        }
        void clear()
        {
            std::lock_guard<std::mutex> lock(this->mutex_);
            m_lines.clear();
        }

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override
        {
            m_lines.push_back({msg.level, std::string(msg.payload.data(), msg.payload.size())});
        }
        void flush_() override {}

    private:
        std::vector<Line> m_lines;
    };

    std::shared_ptr<Sink> m_sink;
    spdlog::level::level_enum m_level;
};

} // namespace F2::testing
