#pragma once

#include <memory>
#include <string>
#include <vector>

namespace F2::html::testing {

// Records the messages (without time or level) that reach the process logger while it lives.
class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<std::string> lines() const;
    // How many recorded lines contain `text`.
    size_t count(const std::string& text) const;
    void clear();

    struct Sink;

private:
    std::shared_ptr<Sink> m_sink;
};

} // namespace F2::html::testing
