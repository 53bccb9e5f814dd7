#include "f2/core/testing/FakeAppCore.h"

namespace F2::testing {

void FakeAppCore::restartApplication(const std::string& arguments) const
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_arguments.push_back(arguments);
    }
    ++m_restarts;
}

std::vector<std::string> FakeAppCore::restartArguments() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_arguments;
}

} // namespace F2::testing
