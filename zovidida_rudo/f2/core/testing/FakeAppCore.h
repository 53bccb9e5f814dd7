#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "f2/core/AppCoreCommon.h"
#include "f2/core/testing/FakeRenderStack.h"

namespace F2::testing {

// A platform core that records restart requests instead of restarting, makes a recording
// swap chain when one is asked for, and counts the frame thread's pauses instead of sleeping.
class FakeAppCore : public AppCoreCommon {
public:
    // With a trace, the swap chain, device and keyboard record into it.
    explicit FakeAppCore(Trace* trace = nullptr) : m_trace(trace) {}
    ~FakeAppCore() override;

    void restartApplication(const std::string& arguments) const override;
    renderer::api::ISwapChain* createSwapchain(const renderer::api::SwapChainRequestDescription& request) override;
    std::unique_ptr<IVirtualKeyboard> createVirtualKeyboard() override;
    bool hasVisibleSecondaryWindow() const override { return secondaryWindowVisible; }

    int restartCount() const { return m_restarts.load(); }
    std::vector<std::string> restartArguments() const;

    FakeSwapChain* swapChain() const { return m_swapChain.get(); }
    // The keyboard the core made last (the core owns it).
    FakeVirtualKeyboard* lastKeyboard = nullptr;
    int keyboardsCreated = 0;
    bool canCreateSwapChain = true;
    bool secondaryWindowVisible = false;
    std::vector<std::chrono::nanoseconds> sleeps;

protected:
    void sleepFrameThread(std::chrono::nanoseconds duration) override;

private:
    Trace* m_trace;
    std::unique_ptr<FakeSwapChain> m_swapChain;
    mutable std::atomic<int> m_restarts{0};
    mutable std::mutex m_mutex;
    mutable std::vector<std::string> m_arguments;
};

} // namespace F2::testing
