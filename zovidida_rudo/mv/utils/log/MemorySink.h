#pragma once

#include <deque>
#include <mutex>
#include <string>

#include <spdlog/sinks/base_sink.h>

namespace F2 {

// Keeps the last 32 formatted lines so support chats can attach them when no log file exists.
template <typename Mutex>
class MemorySink : public spdlog::sinks::base_sink<Mutex> {
public:
    static constexpr size_t MaxLines = 32;

    std::string getLastMessages()
    {
        std::lock_guard<Mutex> guard(this->mutex_);
        std::string text;
        for (const auto& line : lines)
            text += line;
        return text;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        spdlog::memory_buf_t formatted;
        this->formatter_->format(msg, formatted);
        lines.emplace_back(formatted.data(), formatted.size());
        if (lines.size() > MaxLines)
            lines.pop_front();
    }

    void flush_() override {}

private:
    std::deque<std::string> lines;
};

} // namespace F2
