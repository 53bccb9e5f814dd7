#include "f2-platforms/osx/renderer/MetalSwapChain.h"

#include <sched.h>

#include <array>
#include <limits>
#include <utility>

#include "f2-platforms/renderer/METAL/MetalContext.h"
#include "f2-platforms/renderer/METAL/MetalDevice.h"
#include "f2-platforms/renderer/METAL/MetalObjects.h"
#include "mv/utils/log/Logger.h"

namespace F2::renderer::osx {

namespace {

constexpr std::int64_t IntervalStepNs = 9'000'000;

} // namespace

MetalSwapChain::MetalSwapChain(mtl::MetalLayer* layer, FrameClock* clock)
    : m_layer(layer), m_clock(clock ? *clock : m_steadyClock), m_displayLink(m_clock)
{
    const std::shared_ptr<mtl::Device> device = layer ? layer->device() : nullptr;
    if (device)
        m_hardwareIdentifier = device->name();
    m_backingIdentifier = "Metal 1.0";
    static constexpr std::array<std::pair<std::uint32_t, const char*>, 5> Levels{{
        {10000, "Metal 1.1"},
        {10001, "Metal 1.2"},
        {10003, "Metal 1.3"},
        {10004, "Metal 1.4"},
        {10005, "Metal 2.1"},
    }};
    for (const auto& [featureSet, name] : Levels) {
        if (device && device->supportsFeatureSet(featureSet))
            m_backingIdentifier = name;
    }
    m_displayLink.setOutputCallback([this] { frameTick(); });
}

MetalSwapChain::~MetalSwapChain()
{
    m_displayLink.stop();
    delete m_framebuffer;
    if (!m_additional)
        delete m_device;
}

api::IFramebuffer* MetalSwapChain::getFramebuffer() const
{
    return m_framebuffer;
}

void MetalSwapChain::setVSyncDelayFunction(std::function<std::chrono::microseconds()> function)
{
    m_vsyncDelay = std::move(function);
}

bool MetalSwapChain::setSwapInterval(int interval)
{
    if (m_swapInterval <= 0 || interval <= 0)
        return false;
    m_swapInterval = interval;
    return true;
}

int MetalSwapChain::getSwapInterval() const
{
    return m_vsyncDelay ? 0 : m_swapInterval;
}

bool MetalSwapChain::requestSwapChainParameters(const api::SwapChainRequestDescription& request)
{
    if (request.colorFormat != api::TextureFormatRGBA8) {
        F2::GetLogger()->error("Invalid color buffer format");
        return false;
    }
    if (request.depthFormat != api::TextureFormatNone || request.stencilFormat != api::TextureFormatNone) {
        F2::GetLogger()->error("Invalid depth buffer format");
        return false;
    }
    if (!m_device && (!m_layer || !m_layer->device()))
        return false; // no Metal device behind the layer: the caller falls back to OpenGL
    m_swapInterval = request.swapInterval;
    m_sampleCount = request.sampleCount;
    if (m_device) {
        m_device->processDeviceRestored();
    } else {
        m_device = new Metal::MetalDevice(m_layer);
        m_framebuffer = new Metal::MetalFramebuffer(m_device, m_layer);
    }
    m_displayLink.setCurrentDisplay(0);
    return true;
}

bool MetalSwapChain::requestAdditionalSwapChain(const api::ISwapChain* main)
{
    const auto* metalMain = dynamic_cast<const MetalSwapChain*>(main);
    if (!metalMain || !metalMain->m_device)
        return false;
    m_additional = true;
    m_device = metalMain->m_device;
    m_framebuffer = new Metal::MetalFramebuffer(m_device, m_layer);
    return true;
}

api::IDevice* MetalSwapChain::getDevice() const
{
    return m_device;
}

bool MetalSwapChain::present(api::PresentFlags)
{
    if (m_device)
        m_device->getImmediateContext()->presentDrawable();
    return true;
}

void MetalSwapChain::updateDefaultFramebufferGeometry(unsigned width, unsigned height)
{
    m_width = width;
    m_height = height;
    if (m_framebuffer)
        m_framebuffer->updateDefaultFramebufferGeometry(width, height, m_sampleCount);
}

void MetalSwapChain::updateViewport(unsigned width, unsigned height, bool flag)
{
    // The immediate context belongs to the frame thread: wait for a running frame to end.
    std::lock_guard lock(m_frameMutex);
    updateDefaultFramebufferGeometry(width, height);
    m_viewportFlag = flag;
    if (!m_device)
        return;
    Metal::MetalContext* context = m_device->getImmediateContext();
    const F2::rect_t<unsigned> rect{0, 0, width, height};
    context->setViewport(rect);
    context->setScissorsRect(rect);
    context->clearRenderTargets(F2::Color(255, 255, 255, 255), 0.0f, 0, true, false);
}

void MetalSwapChain::setFrameCallback(void (*callback)(void*), void* user)
{
    m_callback = callback;
    m_user = user;
}

void MetalSwapChain::frameTick()
{
    const FrameClock::TimePoint now = m_clock.now();
    if (!m_vsyncDelay) {
        // A secondary window is drawn by the main frame loop, never by its own clock.
        if (m_additional)
            return;
        if (m_swapInterval >= 2 &&
            (now - m_lastTick).count() <= std::chrono::nanoseconds(m_swapInterval * IntervalStepNs).count())
            return;
    }
    m_lastTick = now;
    std::lock_guard lock(m_frameMutex);
    if (m_callback)
        m_callback(m_user);
    if (m_vsyncDelay) {
        const std::chrono::microseconds delay = m_vsyncDelay();
        const auto nanos = api::pacingSleep(delay);
        if (nanos.count() > 0)
            m_clock.sleepFor(nanos);
    }
}

void MetalSwapChain::start()
{
    m_lastTick = m_clock.now();
    if (m_swapInterval > 0) {
        m_displayLink.start();
        return;
    }
    m_running.exchange(true);
    m_spinThread = std::thread([this] {
        while (m_running.load()) {
            frameTick();
            sched_yield();
        }
    });
}

void MetalSwapChain::stop()
{
    if (m_swapInterval > 0) {
        m_displayLink.stop();
        return;
    }
    m_running.exchange(false);
    if (m_spinThread.joinable())
        m_spinThread.join();
}

} // namespace F2::renderer::osx
