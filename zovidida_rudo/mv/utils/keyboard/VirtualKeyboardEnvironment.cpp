#include "mv/utils/keyboard/VirtualKeyboardEnvironment.h"

#include <utility>

namespace F2 {

namespace {

std::shared_ptr<IVirtualKeyboardEnvironment>& installed()
{
    static std::shared_ptr<IVirtualKeyboardEnvironment> environment;
    return environment;
}

} // namespace

std::shared_ptr<IVirtualKeyboardEnvironment> GetVirtualKeyboardEnvironment()
{
    return installed();
}

void SetVirtualKeyboardEnvironment(std::shared_ptr<IVirtualKeyboardEnvironment> environment)
{
    installed() = std::move(environment);
}

} // namespace F2
