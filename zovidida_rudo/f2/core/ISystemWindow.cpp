#include "f2/core/ISystemWindow.h"

#include <mutex>
#include <utility>

namespace F2::renderer::api {

namespace {

std::mutex& supportMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<bool()>& supportCheck()
{
    static std::function<bool()> check;
    return check;
}

} // namespace

bool ISystemWindow::isSupported()
{
    std::function<bool()> check;
    {
        std::lock_guard<std::mutex> lock(supportMutex());
        check = supportCheck();
    }
    return check && check();
}

void ISystemWindow::setSupportCheck(std::function<bool()> check)
{
    std::lock_guard<std::mutex> lock(supportMutex());
    supportCheck() = std::move(check);
}

} // namespace F2::renderer::api
