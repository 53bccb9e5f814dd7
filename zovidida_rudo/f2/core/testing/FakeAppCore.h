#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "f2/core/AppCoreCommon.h"

namespace F2::testing {

// A platform core that records restart requests instead of restarting.
class FakeAppCore : public AppCoreCommon {
public:
    void restartApplication(const std::string& arguments) const override;

    int restartCount() const { return m_restarts.load(); }
    std::vector<std::string> restartArguments() const;

private:
    mutable std::atomic<int> m_restarts{0};
    mutable std::mutex m_mutex;
    mutable std::vector<std::string> m_arguments;
};

} // namespace F2::testing
