#include "f2-platforms/linux/renderer/GLSwapChain.h"

#include <sched.h>

#include <algorithm>
#include <limits>

#include "f2-platforms/renderer/GL/GLContext.h"
#include "f2-platforms/renderer/GL/GLDevices.h"
#include "f2-platforms/renderer/GL/GLFramebuffer.h"
#include "f2/renderer/api/Enums.h"
#include "mv/utils/log/Logger.h"

namespace F2::renderer::sdl {

namespace {

constexpr unsigned GLRenderer = 0x1F01;

bool colorSizes(std::uint32_t format, int& color, int& alpha)
{
    switch (format) {
    case api::TextureFormatRGB8: color = 24; alpha = 0; return true;
    case api::TextureFormatRGBA8: color = 24; alpha = 8; return true;
    case api::TextureFormatRGB565: color = 16; alpha = 0; return true;
    case api::TextureFormatRGBA4: color = 12; alpha = 4; return true;
    case api::TextureFormatRGB5_A1: color = 15; alpha = 1; return true;
    default: return false;
    }
}

bool depthSize(std::uint32_t format, int& size)
{
    switch (format) {
    case api::TextureFormatNone: size = 0; return true;
    case api::TextureFormatDepth16: size = 16; return true;
    case api::TextureFormatDepth24: size = 24; return true;
    case api::TextureFormatDepth32: size = 32; return true;
    case api::TextureFormatDepth24Stencil8: size = 24; return true;
    default: return false;
    }
}

bool stencilSize(std::uint32_t format, int& size)
{
    switch (format) {
    case api::TextureFormatNone: size = 0; return true;
    case api::TextureFormatStencil1: size = 1; return true;
    case api::TextureFormatStencil4: size = 4; return true;
    case api::TextureFormatStencil8: size = 8; return true;
    case api::TextureFormatDepth24Stencil8: size = 8; return true;
    default: return false;
    }
}

} // namespace

GLSwapChain::GLSwapChain(std::unique_ptr<IGLWindowContext> context, osx::FrameClock* clock)
    : m_context(std::move(context)), m_clock(clock ? *clock : m_steadyClock)
{
}

GLSwapChain::~GLSwapChain()
{
    stop();
    m_displayLink.reset();
    std::lock_guard<std::recursive_mutex> lock(m_contextLock);
    {
        // An orderly end, not a lost context: the device deletes its GL objects while the
        // context is still current, and the context goes after it.
        ScopedContext current(*this);
        m_framebuffer.reset();
        m_device.reset();
    }
    if (m_context)
        m_context->destroy();
}

api::IDevice* GLSwapChain::getDevice() const
{
    return m_device.get();
}

api::IFramebuffer* GLSwapChain::getFramebuffer() const
{
    return m_framebuffer.get();
}

int GLSwapChain::getSwapInterval() const
{
    return m_pacing.load() ? 0 : m_swapInterval;
}

bool GLSwapChain::setSwapInterval(int interval)
{
    if (m_swapInterval <= 0 || interval <= 0)
        return false;
    m_swapInterval = interval;
    return true;
}

void GLSwapChain::setVSyncDelayFunction(std::function<std::chrono::microseconds()> function)
{
    std::lock_guard<std::mutex> lock(m_pacingMutex);
    m_pacing.store(static_cast<bool>(function));
    m_vsyncDelay = std::move(function);
}

void GLSwapChain::releaseContext()
{
    if (m_displayLink)
        m_displayLink->stop();
    if (m_context && m_context->exists()) {
        // The device forgets its GL objects while their context is still current.
        if (m_device) {
            ScopedContext current(*this);
            m_device->processDeviceLost();
        }
        m_context->destroy();
    }
}

bool GLSwapChain::requestSwapChainParameters(const api::SwapChainRequestDescription& request)
{
    std::lock_guard<std::recursive_mutex> lock(m_contextLock);
    releaseContext();

    int color = 0, alpha = 0, depth = 0, stencil = 0;
    if (!colorSizes(request.colorFormat, color, alpha)) {
        GetLogger()->error("Invalid color buffer format");
        return false;
    }
    if (!depthSize(request.depthFormat, depth) || !stencilSize(request.stencilFormat, stencil)) {
        GetLogger()->error("Invalid depth buffer format");
        return false;
    }
    m_colorFormat = request.colorFormat;
    m_depthFormat = request.depthFormat;
    m_stencilFormat = request.stencilFormat;
    m_swapInterval = request.swapInterval;
    m_buffersCount = request.bufferCount <= 2 ? 2 : 3;

    const bool made = attempt(request, true, color, alpha, depth, stencil) ||
                      attempt(request, false, color, alpha, depth, stencil);
    // Whoever draws next makes the context current under the lock.
    if (made && m_currentDepth == 0)
        m_context->releaseCurrent();
    else if (made && m_currentDepth > 0)
        m_isCurrent = true;
    return made;
}

bool GLSwapChain::contextAttributes(const api::SwapChainRequestDescription& request, bool core,
                                    GLContextAttributes& attributes)
{
    int color = 0, alpha = 0, depth = 0, stencil = 0;
    if (!colorSizes(request.colorFormat, color, alpha) || !depthSize(request.depthFormat, depth) ||
        !stencilSize(request.stencilFormat, stencil))
        return false;
    attributes.coreProfile = core;
    attributes.colorSize = color;
    attributes.alphaSize = alpha;
    attributes.depthSize = depth;
    attributes.stencilSize = stencil;
    attributes.buffers = request.bufferCount <= 2 ? 2 : 3;
    attributes.sampleBuffers = request.sampleCount >= 2 ? 1 : 0;
    attributes.samples = static_cast<int>(request.sampleCount);
    return true;
}

bool GLSwapChain::attempt(const api::SwapChainRequestDescription& request, bool core, int colorSize, int alphaSize,
                          int depthSize, int stencilSize)
{
    GLContextAttributes attributes;
    attributes.coreProfile = core;
    attributes.colorSize = colorSize;
    attributes.alphaSize = alphaSize;
    attributes.depthSize = depthSize;
    attributes.stencilSize = stencilSize;
    attributes.buffers = static_cast<int>(m_buffersCount);
    attributes.sampleBuffers = request.sampleCount >= 2 ? 1 : 0;
    attributes.samples = static_cast<int>(request.sampleCount);
    if (!m_context || !m_context->create(attributes))
        return false;
    if (!m_context->makeCurrent()) {
        m_context->destroy();
        return false;
    }
    const GL::API api = core ? GL::APIOpenGL3 : GL::APIOpenGL2;
    if (m_device) {
        // A request after a GPU restart keeps the device and its objects.
        if (!m_context->loadFunctions(api, &m_device->reloadableFunctions())) {
            m_context->destroy();
            return false;
        }
        m_device->processDeviceRestored();
        return true;
    }
    GL::GLFunctions functions;
    if (!m_context->loadFunctions(api, &functions)) {
        m_context->destroy();
        return false;
    }
    const auto* renderer = functions.glGetString ? functions.glGetString(GLRenderer) : nullptr;
    m_hardwareIdentifier = renderer ? reinterpret_cast<const char*>(renderer) : "";
    if (core)
        m_device = std::make_unique<GL::OpenGL3Device>(std::move(functions));
    else
        m_device = std::make_unique<GL::OpenGL2Device>(std::move(functions));
    m_framebuffer = std::make_unique<GL::GLFramebuffer>(m_device.get());
    m_framebuffer->updateDefaultFramebufferGeometry(m_width, m_height);
    m_backingIdentifier = core ? "OpenGL 3.0" : "OpenGL 2.1";
    const double refresh = m_context->refreshRate();
    m_displayLink = std::make_unique<osx::DisplayLink>(m_clock, refresh > 0 ? refresh : 60.0);
    m_displayLink->setOutputCallback([this] { tick(); });
    return true;
}

GLSwapChain::ScopedContext::ScopedContext(GLSwapChain& swapChain) : m_swapChain(swapChain)
{
    m_swapChain.m_contextLock.lock();
    if (m_swapChain.m_currentDepth++ == 0)
        m_swapChain.m_isCurrent = m_swapChain.m_context && m_swapChain.m_context->exists() &&
                                  m_swapChain.m_context->makeCurrent();
}

GLSwapChain::ScopedContext::~ScopedContext()
{
    if (--m_swapChain.m_currentDepth == 0 && m_swapChain.m_isCurrent) {
        m_swapChain.m_context->releaseCurrent();
        m_swapChain.m_isCurrent = false;
    }
    m_swapChain.m_contextLock.unlock();
}

bool GLSwapChain::ScopedContext::isCurrent() const
{
    return m_swapChain.m_isCurrent;
}

bool GLSwapChain::present(api::PresentFlags)
{
    if (!m_context || !m_context->exists())
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_contextLock);
    if (m_capture)
        captureBackBuffer();
    m_context->swapBuffers();
    return true;
}

void GLSwapChain::captureBackBuffer()
{
    constexpr unsigned GLRGB = 0x1907;
    constexpr unsigned GLUnsignedByte = 0x1401;
    constexpr unsigned GLPackAlignment = 0x0D05;
    if (!m_device || !m_device->gl().glReadPixels || m_width == 0 || m_height == 0)
        return;
    const auto& gl = m_device->gl();
    const std::size_t row = std::size_t{m_width} * 3;
    std::vector<unsigned char> bottomUp(row * m_height);
    if (gl.glPixelStorei)
        gl.glPixelStorei(GLPackAlignment, 1);
    gl.glReadPixels(0, 0, static_cast<int>(m_width), static_cast<int>(m_height), GLRGB, GLUnsignedByte,
                    bottomUp.data());
    m_captured.resize(bottomUp.size());
    for (unsigned y = 0; y < m_height; ++y)
        std::copy_n(bottomUp.data() + row * (m_height - 1 - y), row, m_captured.data() + row * y);
    m_capturedWidth = m_width;
    m_capturedHeight = m_height;
}

std::vector<unsigned char> GLSwapChain::lastPresentedFrame(unsigned& width, unsigned& height)
{
    std::lock_guard<std::recursive_mutex> lock(m_contextLock);
    width = m_capturedWidth;
    height = m_capturedHeight;
    return m_captured;
}

void GLSwapChain::setInitialSize(unsigned width, unsigned height)
{
    std::lock_guard<std::recursive_mutex> lock(m_contextLock);
    m_width = width;
    m_height = height;
    if (m_framebuffer)
        m_framebuffer->updateDefaultFramebufferGeometry(width, height);
}

void GLSwapChain::updateViewport(unsigned width, unsigned height, bool flag)
{
    std::lock_guard<std::recursive_mutex> lock(m_contextLock);
    m_width = width;
    m_height = height;
    m_viewportFlag = flag;
    if (m_framebuffer)
        m_framebuffer->updateDefaultFramebufferGeometry(width, height);
    if (!m_context || !m_context->exists() || !m_device)
        return;
    ScopedContext current(*this);
    if (!current.isCurrent())
        return;
    if (auto* gl = m_device->getImmediateContext()) {
        gl->bindDrawFramebuffer(m_framebuffer.get());
        gl->setViewport({0, 0, width, height});
        gl->setScissorsRect({0, 0, width, height});
        gl->clearRenderTargets(Color(255, 255, 255, 255), 1.0f, 0, true, false);
    }
    m_context->swapBuffers();
}

void GLSwapChain::setFrameCallback(void (*callback)(void*), void* user)
{
    m_callback = callback;
    m_user = user;
}

bool GLSwapChain::tick()
{
    const auto now = m_clock.now();
    if (!m_pacing.load() && m_swapInterval >= 2 &&
        now - m_lastTick <= std::chrono::nanoseconds(std::int64_t{m_swapInterval} * 9'000'000))
        return false;
    m_lastTick = now;
    std::chrono::microseconds delay{0};
    {
        ScopedContext current(*this);
        if (m_callback)
            m_callback(m_user);
    }
    if (m_pacing.load()) {
        std::lock_guard<std::mutex> lock(m_pacingMutex);
        if (m_vsyncDelay)
            delay = m_vsyncDelay();
    }
    // The delay is slept after the context lock is released, so the window's thread is never
    // held up by a sleeping frame thread.
    {
        const auto nanos = api::pacingSleep(delay);
        if (nanos.count() > 0)
            m_clock.sleepFor(nanos);
    }
    return true;
}

void GLSwapChain::start()
{
    m_lastTick = m_clock.now();
    if (m_swapInterval > 0) {
        if (m_displayLink)
            m_displayLink->start();
        return;
    }
    if (m_running.exchange(true))
        return;
    m_spinThread = std::thread([this] {
        while (m_running.load()) {
            tick();
            sched_yield();
        }
    });
}

void GLSwapChain::stop()
{
    if (m_swapInterval > 0) {
        if (m_displayLink)
            m_displayLink->stop();
        return;
    }
    m_running.exchange(false);
    if (m_spinThread.joinable())
        m_spinThread.join();
}

} // namespace F2::renderer::sdl
