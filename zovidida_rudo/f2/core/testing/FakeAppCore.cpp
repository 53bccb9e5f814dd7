#include "f2/core/testing/FakeAppCore.h"

namespace F2::testing {

FakeAppCore::~FakeAppCore()
{
    // The swap chain and its device are members of this class: give back what the core made
    // with them while they still exist.
    releaseSwapChainObjects();
}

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

renderer::api::ISwapChain* FakeAppCore::createSwapchain(const renderer::api::SwapChainRequestDescription& request)
{
    if (!canCreateSwapChain)
        return nullptr;
    m_swapChain = std::make_unique<FakeSwapChain>(m_trace, request);
    return m_swapChain.get();
}

std::unique_ptr<IVirtualKeyboard> FakeAppCore::createVirtualKeyboard()
{
    auto keyboard = std::make_unique<FakeVirtualKeyboard>();
    lastKeyboard = keyboard.get();
    ++keyboardsCreated;
    return keyboard;
}

void FakeAppCore::sleepFrameThread(std::chrono::nanoseconds duration)
{
    sleeps.push_back(duration);
}

} // namespace F2::testing
