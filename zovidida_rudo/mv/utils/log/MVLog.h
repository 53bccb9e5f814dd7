#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

namespace F2 {

enum class MVLogSeverity { Trace = 0, Error = 1 };

// Stream-style line builder: collects pieces and logs them as one line when it goes out of scope.
class MVLog {
public:
    MVLog() = default;
    MVLog(const MVLog&) = delete;
    MVLog& operator=(const MVLog&) = delete;
    ~MVLog();

    template <typename T>
    MVLog& operator<<(const T& value)
    {
        fmt::format_to(std::back_inserter(buffer), "{}", value);
        return *this;
    }

    MVLog& operator<<(const std::vector<uint64_t>& values);
    MVLog& operator<<(MVLogSeverity value);

    void startProfile();
    void profile(std::string_view name);

    std::string_view text() const { return {buffer.data(), buffer.size()}; }

private:
    fmt::basic_memory_buffer<char, 500> buffer;
    MVLogSeverity severity = MVLogSeverity::Trace;
    std::chrono::steady_clock::time_point profileStart{};
};

} // namespace F2
