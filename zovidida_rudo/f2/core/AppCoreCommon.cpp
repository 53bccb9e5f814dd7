#include "f2/core/AppCoreCommon.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "f2/core/LoadingScreen.h"
#include "f2/core/LocalStorage.h"
#include "f2/core/MVRenderer.h"
#include "f2/core/MVScreen.h"
#include "f2/core/MVTypesettedString.h"
#include "f2/core/messaging/MVMessageQueueImpl.h"
#include "f2/renderer/api/CommandBuffers.h"
#include "f2/renderer/api/IDevice.h"
#include "f2/renderer/api/Resources.h"
#include "mv/utils/Timer.h"
#include "mv/utils/unicode/UString.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

namespace api = renderer::api;

namespace {

std::atomic<AppCoreCommon*> g_core{nullptr};
std::atomic<IApplication::Factory> g_applicationFactory{nullptr};
std::atomic<AppCoreCommon::QueueServiceStarter> g_queueServiceStarter{nullptr};

const char* const AppName = "Kestrel";
const char* const BuildVersion = "3440.4.0774.dezovoz";
constexpr std::int64_t HiddenFrameIntervalNs = 999'999'999;
constexpr auto HiddenSleep = std::chrono::milliseconds(10);

std::int64_t steadyClockNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

IApplication* IApplication::createInstance()
{
    auto factory = g_applicationFactory.load();
    return factory ? factory() : nullptr;
}

void IApplication::setFactory(Factory factory)
{
    g_applicationFactory.store(factory);
}

void AppCoreCommon::setQueueServiceStarter(QueueServiceStarter starter)
{
    g_queueServiceStarter.store(starter);
}

AppCoreCommon::AppCoreCommon()
{
    m_mainThread.store(std::this_thread::get_id());
    SetLogName(AppName);
    m_lastFrameTime = steadyNow();
    m_steadyStartNs = m_lastFrameTime;
    m_appStartTime =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Registration is one atomic exchange, so two cores made on two threads cannot both win.
    AppCoreCommon* expected = nullptr;
    if (!g_core.compare_exchange_strong(expected, this))
        GetLogger()->error("A platform core already exists; the new one is not registered");
}

AppCoreCommon::~AppCoreCommon()
{
    AppCoreCommon* expected = this;
    g_core.compare_exchange_strong(expected, nullptr);
    m_fpsText.reset();
    frameStartConnections.reset();
    afterInputConnections.reset();
    frameEndConnections.reset();
    m_messageQueue.reset();
    // A no-op when the platform core has already given the device's objects back.
    releaseSwapChainObjects();
    m_frameStartHandlers.clear();
    m_keyboard.reset();
    m_localStorage.reset();
}

AppCoreCommon* AppCoreCommon::instance()
{
    return g_core.load(std::memory_order_acquire);
}

api::ISwapChain* AppCoreCommon::createSwapchain(const api::SwapChainRequestDescription&)
{
    return nullptr;
}

std::uint32_t AppCoreCommon::fetchAddNextEventId()
{
    return m_nextEventId.fetch_add(1);
}

std::uint32_t AppCoreCommon::fetchNextEventId()
{
    return m_nextEventId.load();
}

void AppCoreCommon::resetNextEventId()
{
    m_nextEventId.store(0);
}

IApplication* AppCoreCommon::getApplication() const
{
    return m_application.load(std::memory_order_acquire);
}

void AppCoreCommon::setApplication(IApplication* application)
{
    m_application.store(application, std::memory_order_release);
}

void AppCoreCommon::setLocalStorage(std::unique_ptr<LocalStorage> storage)
{
    m_localStorage = std::move(storage);
}

std::int64_t AppCoreCommon::steadyNow() const
{
    return m_clock ? m_clock() : steadyClockNs();
}

void AppCoreCommon::setClock(SteadyClock clock)
{
    m_clock = clock;
    m_lastFrameTime = steadyNow();
    // now_ms counts from the new clock's present reading.
    m_steadyStartNs = m_lastFrameTime;
}

std::int64_t AppCoreCommon::now_ms()
{
    // The steady (or injected) clock: a step of the wall clock must not freeze or skip
    // animations and transitions timed by this.
    return (steadyNow() - m_steadyStartNs) / 1'000'000;
}

bool AppCoreCommon::isHidden() const
{
    return m_mainWindowHidden.load() && !hasVisibleSecondaryWindow();
}

void AppCoreCommon::sleepFrameThread(std::chrono::nanoseconds duration)
{
    std::this_thread::sleep_for(duration);
}

// ---- lifecycle ----

bool AppCoreCommon::createApp(bool skipBlackFrame)
{
    if (getApplication())
        return true;
    GetLogger()->trace("App version: {}", BuildVersion);
    m_renderer = &GetRenderer();

    if (!skipBlackFrame) {
        auto* device = getDevice();
        if (device && m_renderQueue) {
            if (auto* builder = device->createCommandBufferBuilder()) {
                const auto* framebuffer = m_swapChain->getFramebuffer(m_swapChain->getBufferIndex());
                builder->startNewBuffer(false);
                builder->bindFramebuffer(framebuffer);
                builder->setViewport(framebuffer);
                builder->clearColorBuffer(Color(0, 0, 0, 255));
                if (auto* buffer = builder->buildBuffer(true))
                    m_renderQueue->submit({buffer});
                m_renderQueue->present(m_swapChain);
                device->destroyCommandBufferBuilder(builder);
            }
        }
    }

    // The bus the frame loop drains: the message-queue service's queue takes the place of the
    // core's own, started before the application object exists.
    if (auto starter = g_queueServiceStarter.load()) {
        if (auto queue = starter(*m_serviceManager))
            m_messageQueue = std::move(queue);
        else
            GetLogger()->error("The message queue service was not started");
    }
    if (!m_messageQueue)
        m_messageQueue = std::make_shared<MVMessageQueueImpl>("incoming");

    IApplication* application = IApplication::createInstance();
    if (!application) {
        GetLogger()->error("Can't create application");
        return false;
    }
    setApplication(application);
    application->init();
    return true;
}

void AppCoreCommon::renderLoadingScreen(bool loading)
{
    m_loading.store(loading, std::memory_order_release);
}

void AppCoreCommon::runApp()
{
    GetLogger()->trace("runApp");
    m_mainThread.store(std::this_thread::get_id());
    if (auto* application = getApplication())
        application->run();
}

void AppCoreCommon::stopApp()
{
    GetLogger()->trace("stopApp");
    if (auto* application = getApplication())
        application->stop();
}

void AppCoreCommon::exitApp()
{
    // Asked from inside a frame on the frame thread: the frame holds frameLock, so the exit
    // is carried out as soon as that frame has released it.
    if (m_frameThread.load() == std::this_thread::get_id()) {
        m_exitPending.store(true);
        return;
    }
    std::lock_guard<std::mutex> lock(frameLock);
    exitLocked();
}

void AppCoreCommon::exitLocked()
{
    GetLogger()->trace("exitApp");
    exitSignal.invoke();
    auto* application = getApplication();
    if (m_stopped || !application)
        return;
    application->exit();
    m_stopped = true;
    if (m_localStorage)
        m_localStorage->sync();
    closeApp();
}

// ---- swap chain, viewport, settings ----

api::ISwapChain* AppCoreCommon::getSwapChain()
{
    if (!m_swapChain)
        initSwapChain();
    return m_swapChain;
}

api::IDevice* AppCoreCommon::getDevice()
{
    if (!m_swapChain)
        initSwapChain();
    return m_device;
}

api::SwapChainRequestDescription AppCoreCommon::swapChainRequest() const
{
    api::SwapChainRequestDescription request;
    request.bufferCount = 2;
    if (CoreConfig::vsyncRate >= 0)
        request.swapInterval = CoreConfig::vsyncRate;
    else
        request.swapInterval = isLimitFPS() ? 2 : 1;
    request.colorFormat = api::TextureFormatRGBA8;
    request.sampleCount = isMultisampling() ? 4 : 1;
    return request;
}

void AppCoreCommon::initSwapChain()
{
    if (m_swapChain)
        return;
    m_swapChain = createSwapchain(swapChainRequest());
    if (!m_swapChain)
        return;
    m_device = m_swapChain->getDevice();
    if (!m_device) {
        GetLogger()->error("m_device is null!");
        return;
    }
    m_renderQueue = m_device->createRenderQueue();
    if (!m_renderQueue)
        GetLogger()->error("m_renderQueue is null!");
    m_pendingCommandBuffers.assign(1, nullptr);
    m_pendingIndex = m_pendingCommandBuffers.size() - 1;
    m_loadingScreen = std::make_unique<LoadingScreen>(m_device);
    m_loadingScreen->resizeBuffers(m_swapChain->getBuffersCount());

    // Without a renderer of its own the frame records with a builder of the device.
    auto& renderer = GetRenderer();
    if (!renderer.getCommandBufferBuilder()) {
        m_ownBuilder = m_device->createCommandBufferBuilder();
        renderer.setCommandBufferBuilder(m_ownBuilder);
    }
}

void AppCoreCommon::releaseSwapChainObjects()
{
    m_loadingScreen.reset();
    // Built buffers belong to the device's pool; they go with it.
    m_pendingCommandBuffers.clear();
    m_pendingIndex = 0;
    if (m_ownBuilder) {
        auto& renderer = GetRenderer();
        if (renderer.getCommandBufferBuilder() == m_ownBuilder)
            renderer.setCommandBufferBuilder(nullptr);
        if (m_device)
            m_device->destroyCommandBufferBuilder(m_ownBuilder);
        m_ownBuilder = nullptr;
    }
    m_renderQueue = nullptr;
    m_device = nullptr;
    m_swapChain = nullptr;
}

void AppCoreCommon::submitNextPending()
{
    const std::size_t count = m_pendingCommandBuffers.size();
    for (std::size_t step = 1; step <= count; ++step) {
        const std::size_t slot = (m_pendingIndex + step) % count;
        if (auto* buffer = m_pendingCommandBuffers[slot]) {
            if (m_renderQueue)
                m_renderQueue->submit({buffer});
            m_pendingCommandBuffers[slot] = nullptr;
            m_pendingIndex = slot;
            return;
        }
    }
}

void AppCoreCommon::initViewPort(int pixelWidth, int pixelHeight, bool present)
{
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return;
    auto& screen = GetScreen();
    const auto width = static_cast<unsigned>(pixelWidth);
    const auto height = static_cast<unsigned>(pixelHeight);
    if (screen.getPixelWidth() == width && screen.getPixelHeight() == height)
        return;
    screen.initScreen(width, height, MVScreen::Rotation0, true);
    auto& renderer = GetRenderer();
    renderer.setCamera(screen.getWidth(), screen.getHeight(), true);
    if (auto* buffer = renderer.screenSizeBuffer) {
        if (void* memory = buffer->mapMemory(0, 16, api::BufferMapWriteDiscard)) {
            const float size[2] = {screen.getWidth(), screen.getHeight()};
            std::memcpy(memory, size, sizeof(size));
            buffer->unmapMemory(memory);
        }
    }

    getSwapChain();
    const bool busy = std::any_of(m_pendingCommandBuffers.begin(), m_pendingCommandBuffers.end(),
                                  [](const auto* buffer) { return buffer != nullptr; });
    if (m_loadingScreen && m_swapChain) {
        for (std::size_t i = 0; i < m_pendingCommandBuffers.size(); ++i) {
            m_loadingScreen->updateForSize(getApplication(), width, height, static_cast<unsigned>(i),
                                           m_swapChain->getFramebuffer(static_cast<unsigned long>(i)));
            if (!busy)
                m_pendingCommandBuffers[i] = m_loadingScreen->commandBuffer(i);
        }
    }
    if (present && !busy && m_swapChain) {
        submitNextPending();
        m_swapChain->present(0);
    }
    if (m_fpsVisible && m_fpsText)
        m_fpsText->setPosition({10, static_cast<std::int32_t>(screen.getHeight()) - 70});
    if (!m_fpsText && CoreConfig::showFPS)
        setFPSCounterVisible(true);
}

bool AppCoreCommon::isLimitFPS() const
{
    return !m_localStorage || m_localStorage->get("LimitFPS", "on") == "on";
}

void AppCoreCommon::setLimitFPS(bool on)
{
    if (m_localStorage)
        m_localStorage->set("LimitFPS", on ? "on" : "off");
    if (m_swapChain)
        m_swapChain->setSwapInterval(on ? 2 : 1);
}

bool AppCoreCommon::isMultisampling() const
{
    if (m_multisamplingDisabled || !m_localStorage)
        return false;
    return m_localStorage->get("Multisampling", "") == "on";
}

void AppCoreCommon::setMultisampling(bool on)
{
    if (m_localStorage)
        m_localStorage->set("Multisampling", on ? "on" : "off");
}

void AppCoreCommon::setFPSCounterVisible(bool visible)
{
    if (visible && !m_fpsText) {
        m_fpsText = std::make_unique<MVTypesettedString>();
        m_fpsText->setFontScale(-30.0f);
        m_fpsText->setAreaSize({300, 30});
        m_fpsText->setPosition({10, static_cast<std::int32_t>(GetScreen().getHeight()) - 70});
    } else if (!visible && m_fpsText) {
        m_fpsText.reset();
    }
    m_fpsVisible = visible;
}

// ---- frame hooks ----

void AppCoreCommon::addBeforeDrawHandler(MVCallbackQueue::DeferredCallback callback)
{
    m_deferred.add(std::move(callback));
}

void AppCoreCommon::addFrameStartHandler(std::unique_ptr<FrameCallback> handler)
{
    if (handler)
        m_frameStartHandlers.push_back(std::move(handler));
}

void AppCoreCommon::runFrameEnd()
{
    runOneShotSet(frameEndSignal, frameEndConnections);
    Timer::processTimers(Timer::EndFrame);
}

void AppCoreCommon::runOneShotSet(signal<void()>& oneShotSignal, connection_manager& connections)
{
    connection_manager taken;
    connections.swap(taken);
    oneShotSignal.invoke();
    // taken goes out of scope here and drops the connections that just ran.
}

// ---- the frame ----

bool AppCoreCommon::shouldSkipFrame()
{
    checkHiddenState();
    if (isHidden() && steadyNow() - m_lastFrameTime <= HiddenFrameIntervalNs) {
        sleepFrameThread(HiddenSleep);
        return true;
    }
    return false;
}

void AppCoreCommon::renderFrame()
{
    {
        std::unique_lock<std::mutex> lock(frameLock);
        if (m_stopped)
            return;
        auto* application = getApplication();
        IViewManager* viewManager = application ? application->getViewManager() : nullptr;
        if (!viewManager || viewManager->isFrameBlocked() || shouldSkipFrame())
            return;

        m_frameThread.store(std::this_thread::get_id());
        m_mainThread.store(std::this_thread::get_id());
        m_handlers.pointerHandled = false;
        if (auto hook = m_automationHook.load())
            hook();
        application->backgroundWorker();
        if (m_localStorage)
            m_localStorage->sync();
        runOneShotSet(frameStartSignal, frameStartConnections);
        Timer::processTimers(Timer::StartFrame);
        const bool loading = isLoading();
        if (!loading) {
            for (auto& handler : m_frameStartHandlers)
                (*handler)();
        }

        const std::int64_t now = steadyNow();
        m_frameDelta = std::chrono::nanoseconds(now - m_lastFrameTime);
        m_lastFrameTime = now;

        if (!loading)
            handleViewportChange(viewManager);
        if (m_keyboard)
            m_keyboard->pushEvents();
        if (!loading)
            m_deferred.process(m_frameDelta);
        m_input.process(0);
        runOneShotSet(afterInputSignal, afterInputConnections);
        Timer::processTimers(Timer::BeforeDraw);
        if (!loading)
            drawFrame(viewManager);
        if (m_messageQueue)
            m_messageQueue->execute();
        if (!loading) {
            if (m_renderQueue && m_swapChain)
                m_renderQueue->present(m_swapChain);
            m_handlers.clearPreviousPressStates();
        }
        runFrameEnd();
        applyCursor();
        m_frameThread.store(std::thread::id());
    }
    if (m_exitPending.exchange(false))
        exitApp();
}

void AppCoreCommon::handleViewportChange(IViewManager* viewManager)
{
    unsigned width = 0;
    unsigned height = 0;
    if (!GetScreen().takePendingSize(width, height))
        return;
    initViewPort(static_cast<int>(width), static_cast<int>(height), false);
    viewManager->updateAllLayouts();
    if (m_keyboard)
        m_keyboard->invalidateLayout();
    auto& screen = GetScreen();
    GetRenderer().setCamera(screen.getWidth(), screen.getHeight(), true);
    viewManager->updateAllLayouts();
    viewportChanged.invoke(screen.getWidth(), screen.getHeight());
}

void AppCoreCommon::drawFrame(IViewManager* viewManager)
{
    // Reused every frame so drawing allocates no container in the steady state.
    static std::vector<IView*> viewsToRender;

    auto& renderer = GetRenderer();
    auto* builder = renderer.getCommandBufferBuilder();
    auto* canvas = renderer.getCanvas();
    auto* frameCanvas = renderer.getFrameCanvas();
    if (!builder || !m_swapChain)
        return;
    const auto* framebuffer = m_swapChain->getFramebuffer(m_swapChain->getBufferIndex());
    builder->startNewBuffer(false);
    builder->bindConstantBuffer(0, renderer.screenSizeBuffer);
    builder->bindConstantBuffer(1, renderer.indicesBuffer);
    builder->bindFramebuffer(framebuffer);
    builder->setViewport(framebuffer);
    builder->clearColorBuffer(Color(0, 0, 0, 255));
    if (frameCanvas)
        frameCanvas->clear();

    if (m_keyboard) {
        {
            std::lock_guard<std::mutex> lock(m_focusMutex);
            m_focusRect = m_focusRectPending;
        }
        m_keyboard->updateLayoutIfNeeded();
        const float offset = getPlatformOffsetY();
        m_keyboard->setFullscreenWidthBackground(offset != 0.0f);
        m_keyboard->updateKeyboard();
        m_keyboard->setStickSide(chooseStickSide(m_stickSide, m_focusRect.left, m_focusRect.right,
                                                 m_keyboard->getPadWidth(), GetScreen().getWidth()));
        if (frameCanvas) {
            frameCanvas->pushTransformation();
            frameCanvas->translate(0.0f, getPlatformOffsetY());
        }
    }

    if (auto* current = viewManager->currentView()) {
        for (IView* view = current; view && view->showsBeneath();) {
            view = view->viewBeneath();
            if (view)
                viewsToRender.push_back(view);
        }
        while (!viewsToRender.empty()) {
            IView* view = viewsToRender.back();
            viewsToRender.pop_back();
            view->update();
            view->render(canvas);
        }
        current->update();
        viewManager->processDelayedHandlers();
        current->render(canvas);
    }

    if (m_keyboard) {
        if (frameCanvas)
            frameCanvas->popTransformation();
        m_keyboard->render(canvas);
    }
    if (auto* application = getApplication())
        application->drawOverlays(builder);
    updateFrameCounter();
    if (m_fpsVisible && m_fpsText && canvas)
        canvas->drawText(m_fpsText.get());
    const unsigned batches = frameCanvas ? frameCanvas->flush(builder, framebuffer) : 0;
    if (m_fpsVisible && m_fpsText)
        m_fpsText->setText(UString(std::to_string(renderer.framesPerSecond) + " D:" + std::to_string(batches)));

    if (m_pendingCommandBuffers.empty())
        m_pendingCommandBuffers.assign(1, nullptr);
    m_pendingCommandBuffers[m_pendingIndex] = builder->buildBuffer(true);
    submitNextPending();
}

void AppCoreCommon::updateFrameCounter()
{
    auto& renderer = GetRenderer();
    ++m_framesThisSecond;
    const std::int64_t second = static_cast<std::int64_t>(std::time(nullptr));
    if (second == m_lastSecond)
        return;
    renderer.framesPerSecond = m_framesThisSecond;
    renderer.lowRateSeconds = m_framesThisSecond > renderer.lowRateThreshold ? 0 : renderer.lowRateSeconds + 1;
    if (isHidden())
        renderer.lowRateSeconds = 0;
    m_framesThisSecond = 0;
    ++renderer.secondsCounted;
    m_lastSecond = second;
}

// ---- on-screen keyboard ----

void* AppCoreCommon::showVirtualKeyboard(bool show, const std::string&, int, int, bool, int inputType)
{
    if (show) {
        if (!m_keyboard)
            m_keyboard = createVirtualKeyboard();
        if (!m_keyboard)
            return nullptr;
        m_keyboard->setType(inputType);
        m_keyboard->show();
    } else if (m_keyboard) {
        m_keyboard->hide();
    }
    return m_keyboard ? m_keyboard->getPlatformIme() : nullptr;
}

void AppCoreCommon::setVirtualKeyboardVisiblity(bool visible)
{
    if (visible) {
        if (!m_keyboard)
            m_keyboard = createVirtualKeyboard();
        if (m_keyboard)
            m_keyboard->show();
    } else if (m_keyboard) {
        m_keyboard->hide();
    }
}

void AppCoreCommon::setVirtualKeyboardVisibilityRectPending(const rect_t<float>& rect)
{
    std::lock_guard<std::mutex> lock(m_focusMutex);
    m_focusRectPending = rect;
}

bool AppCoreCommon::isVirtualKeyboardVisible() const
{
    return m_keyboard && m_keyboard->isKeyboardVisible();
}

bool AppCoreCommon::isVirtualKeyboardAnimationActive() const
{
    return m_keyboard && m_keyboard->isAnimation();
}

bool AppCoreCommon::isVirtualKeyboardNumeric() const
{
    return m_keyboard && m_keyboard->getPadType() == 1;
}

float AppCoreCommon::getPlatformOffsetY() const
{
    if (!m_keyboard || m_keyboard->isKeyboardSticky() || !m_keyboard->isVisible())
        return 0.0f;
    const float covered = m_focusRect.bottom - (GetScreen().getHeight() - m_keyboard->getCurrentHeightOnScreen());
    return -std::max(0.0f, covered);
}

bool AppCoreCommon::isCursorPointsAtVirtualKeyboard(float x, float y) const
{
    if (!m_keyboard || (!m_keyboard->isKeyboardVisible() && !m_keyboard->isAnimation()))
        return false;
    const auto rect = m_keyboard->getAbsoluteRect();
    const float shiftedY = y + getPlatformOffsetY();
    return rect.left <= x && x <= rect.right && rect.top <= shiftedY && shiftedY <= rect.bottom;
}

IVirtualKeyboard::StickSide AppCoreCommon::chooseStickSide(VirtualKeyboardStickSide request, float fieldLeft,
                                                           float fieldRight, float padWidth, float screenWidth)
{
    switch (request) {
    case StickSideAuto:
        break;
    case StickSideLeft:
        return IVirtualKeyboard::StickLeft;
    case StickSideRight:
        return IVirtualKeyboard::StickRight;
    default:
        return IVirtualKeyboard::StickNone;
    }
    const bool roomLeft = fieldLeft > padWidth;
    const bool roomRight = screenWidth - padWidth > fieldRight;
    if (roomLeft && roomRight)
        return fieldLeft + fieldRight > screenWidth ? IVirtualKeyboard::StickLeft : IVirtualKeyboard::StickRight;
    if (roomLeft)
        return IVirtualKeyboard::StickLeft;
    if (roomRight)
        return IVirtualKeyboard::StickRight;
    return IVirtualKeyboard::StickNone;
}

} // namespace F2
