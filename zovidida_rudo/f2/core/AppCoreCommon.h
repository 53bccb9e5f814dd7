#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "f2/core/FrameInterfaces.h"
#include "f2/core/IApplication.h"
#include "f2/renderer/api/CommandBuffers.h"
#include "f2/renderer/api/SwapChain.h"
#include "f2/core/MVCallbackQueue.h"
#include "f2/core/Signal.h"
#include "f2/core/UIInput.h"
#include "mv/utils/MVGeometry.h"
#include "services/registry/ServiceManager.h"

namespace F2::renderer::api {
class ICommandBuffer;
class ICommandBufferBuilder;
class IDevice;
class IDeviceQueue;
} // namespace F2::renderer::api

namespace F2 {

class LoadingScreen;
class LocalStorage;
class MVMessageQueueImpl;
class MVRenderer;
class MVTypesettedString;

// Process-wide switches the core reads; the program copies them from its configuration.
struct CoreConfig {
    // A swap interval forced by configuration; below 0 the frame-rate setting decides.
    static inline int vsyncRate = -1;
    static inline bool showFPS = false;
    static inline bool develPanel = false;
};

// The platform core: the one object through which the application reaches its platform, and
// the owner of the per-frame loop. One exists per process; it registers itself as APPCORE
// while it lives.
//
// Threads: renderFrame runs on the frame thread (the swap chain's clock) under frameLock;
// exitApp takes the same lock, and when called from inside a frame it is carried out right
// after that frame. The lifecycle calls run on the platform's main thread. The one-shot sets
// may be connected to from any thread; their callbacks run on the frame thread.
class AppCoreCommon {
public:
    enum CursorType : std::uint32_t { CursorArrow = 0, CursorHand, CursorIBeam, CursorResize, CursorCount };
    enum VirtualKeyboardStickSide : std::uint32_t {
        StickSideAuto = 0,
        StickSideLeft = 1,
        StickSideRight = 2,
        StickSideNone = 3,
    };
    // Nanoseconds of a monotonic clock.
    using SteadyClock = std::int64_t (*)();

    // Turns the platform's mouse and keyboard events into input records, and pointer records
    // into touches of the on-screen keyboard and the current view.
    class InputHandlers {
    public:
        enum MouseButton : std::uint32_t { Primary = 0, Secondary = 1, Third = 2 };

        // Platform thread.
        void handleMouseMove(vec2_t<float> position);
        void handleMouseButtonDown(vec2_t<float> position, MouseButton button);
        void handleMouseButtonUp(vec2_t<float> position, MouseButton button);
        void handleMouseWheel(vec2_t<float> position, float delta);
        void handleKeyDown(int platformCode);
        void handleKeyUp(int platformCode);
        void handleChar(int code);
        void resetKeys();

        // Frame thread.
        void handleTouchAction(vec2_t<float> position, UI_TOUCH_ACTION action, unsigned long pointer);
        void setMousePressState(std::size_t index, bool pressed);
        bool isMousePressedState(std::size_t index) const;
        bool isMousePressedStatePrevious(std::size_t index) const;
        void clearPreviousPressStates();
        // Whether a pointer action reached the UI in the current frame.
        bool pointerHandled = false;

    private:
        friend class AppCoreCommon;
        explicit InputHandlers(AppCoreCommon& core) : m_core(core) {}
        static std::uint32_t buttonKey(MouseButton button);
        void enqueuePointer(vec2_t<float> position);

        AppCoreCommon& m_core;
        bool m_pressed[3] = {false, false, false};
        bool m_previous[3] = {false, false, false};
    };

    AppCoreCommon();
    virtual ~AppCoreCommon();
    AppCoreCommon(const AppCoreCommon&) = delete;
    AppCoreCommon& operator=(const AppCoreCommon&) = delete;

    // The registered core; null before one exists and after it is destroyed.
    static AppCoreCommon* instance();

    // Platform slots.
    virtual renderer::api::ISwapChain* createSwapchain(const renderer::api::SwapChainRequestDescription& request);
    virtual bool initResources() { return false; }
    virtual std::uint32_t fetchAddNextEventId();
    virtual std::uint32_t fetchNextEventId();
    virtual void resetNextEventId();
    virtual void closeApp() const {}
    virtual void checkHiddenState() {}
    virtual void applyCursor() {}
    // Restarts the client, passing the argument text.
    virtual void restartApplication(const std::string& arguments) const = 0;
    // Whether a secondary window is on screen (a hidden main window then still draws).
    virtual bool hasVisibleSecondaryWindow() const { return false; }
    // The framework's on-screen keyboard element; null when the platform has none.
    virtual std::unique_ptr<IVirtualKeyboard> createVirtualKeyboard() { return nullptr; }
    virtual void setSoftwareKeyboardVisibility(bool visible) { setVirtualKeyboardVisiblity(visible); }
    // Draws the secondary windows; not part of renderFrame.
    virtual void renderWindows() {}

    // Starts the message-queue service in the registry and returns its queue; the program
    // installs it, since that service lives above the core. Without one the core makes its
    // own "incoming" queue.
    using QueueServiceStarter = std::shared_ptr<MVMessageQueueImpl> (*)(services::ServiceManager&);
    static void setQueueServiceStarter(QueueServiceStarter starter);

    // Lifecycle.
    bool createApp(bool skipBlackFrame);
    void initViewPort(int pixelWidth, int pixelHeight, bool present);
    void renderLoadingScreen(bool loading);
    bool isLoading() const { return m_loading.load(std::memory_order_acquire); }
    void runApp();
    void stopApp();
    void exitApp();
    void renderFrame();

    // Accessors.
    IApplication* getApplication() const;
    // For programs and tests that build the application object themselves.
    void setApplication(IApplication* application);
    MVMessageQueueImpl* getMessageQueue() const { return m_messageQueue.get(); }
    std::shared_ptr<MVMessageQueueImpl> getMessageQueueShared() const { return m_messageQueue; }
    // The service registry: made with the core, destroyed after everything else it owns.
    services::ServiceManager* getServiceManager() const { return m_serviceManager.get(); }
    UIInput* getUIInput() { return &m_input; }
    InputHandlers& getHandlers() { return m_handlers; }
    std::chrono::nanoseconds getFrameDelta() const { return m_frameDelta; }
    std::int64_t getAppStartTime() const { return m_appStartTime; }
    // Milliseconds since the core started (or since setClock) on the steady or injected clock.
    std::int64_t now_ms();
    bool isFirstStart() const { return m_firstStart; }
    void setFirstStart(bool first) { m_firstStart = first; }
    bool isStopped() const { return m_stopped; }
    std::thread::id mainThread() const { return m_mainThread.load(); }

    renderer::api::ISwapChain* getSwapChain();
    renderer::api::IDevice* getDevice();
    // What the core asks of its swap chain under the current settings (the platform may need it
    // before the window exists).
    renderer::api::SwapChainRequestDescription swapChainRequest() const;
    // Gives back everything the core made with the swap chain's device (the loading screen, the
    // frame's command-buffer builder, built buffers not yet submitted) and forgets the swap
    // chain. Whoever destroys the swap chain calls it first, with the device still usable: a
    // platform core that owns its swap chain does so in its own destructor, since the device is
    // gone by the time this class's destructor runs. A later getSwapChain makes a new one.
    void releaseSwapChainObjects();
    renderer::api::IDeviceQueue* getRenderQueue() const { return m_renderQueue; }

    void setCursor(CursorType cursor) { m_cursor = cursor; }
    CursorType getCursor() const { return m_cursor; }
    void setHiddenState(bool hidden) { m_mainWindowHidden.store(hidden); }
    bool isHidden() const;

    // Injects the frame loop's clock (tests); null restores the steady clock.
    void setClock(SteadyClock clock);

    // Settings of the swap chain and the frame counter.
    bool isLimitFPS() const;
    void setLimitFPS(bool on);
    bool isMultisampling() const;
    void setMultisampling(bool on);
    void disableMultisampling() { m_multisamplingDisabled = true; }
    bool isMultisamplingDisabled() const { return m_multisamplingDisabled; }
    bool isUIAnimations() const { return true; }
    void setUIAnimations(bool) {}
    void setFPSCounterVisible(bool visible);
    bool isFPSCounterVisible() const { return m_fpsVisible; }
    const MVTypesettedString* getFPSText() const { return m_fpsText.get(); }

    // The local key/value store; the platform core installs it. Without one the settings
    // keep their defaults.
    void setLocalStorage(std::unique_ptr<LocalStorage> storage);
    LocalStorage* getLocalStorage() const { return m_localStorage.get(); }

    // The automation hook's per-frame entry: runs early in every frame, before the background
    // worker, whether or not the loading screen is up. Null removes it.
    using AutomationFrameHook = void (*)();
    void setAutomationFrameHook(AutomationFrameHook hook) { m_automationHook.store(hook); }

    // Frame hooks.
    void addBeforeDrawHandler(MVCallbackQueue::DeferredCallback callback);
    void addFrameStartHandler(std::unique_ptr<FrameCallback> handler);

    // The end of a frame, after presenting: runs the frame-end one-shot set, then the
    // frame's third timer pass.
    void runFrameEnd();

    // Runs a one-shot set once: the connections made so far are taken out under the set's
    // lock, the signal is invoked, and those connections are then dropped, so each callback
    // runs exactly once. A callback that connects again lands in the next run.
    static void runOneShotSet(signal<void()>& oneShotSignal, connection_manager& connections);

    // On-screen keyboard.
    void* showVirtualKeyboard(bool show, const std::string& text, int, int, bool, int inputType);
    void setVirtualKeyboardVisiblity(bool visible);
    void setVirtualKeyboardStickSide(VirtualKeyboardStickSide side) { m_stickSide = side; }
    void setVirtualKeyboardVisibilityRectPending(const rect_t<float>& rect);
    bool isVirtualKeyboardVisible() const;
    bool isVirtualKeyboardAnimationActive() const;
    bool isVirtualKeyboardNumeric() const;
    IVirtualKeyboard* getVirtualKeyboard() const { return m_keyboard.get(); }
    float getPlatformOffsetX() const { return 0.0f; }
    float getPlatformOffsetY() const;
    bool isCursorPointsAtVirtualKeyboard(float x, float y) const;
    // The side the keyboard's pad sticks to for a request, focus field and screen width.
    static IVirtualKeyboard::StickSide chooseStickSide(VirtualKeyboardStickSide request, float fieldLeft,
                                                       float fieldRight, float padWidth, float screenWidth);

    // One-shot frame signals: connect with connection_manager::connect(connections, signal, fn).
    signal<void()> frameStartSignal;
    signal<void()> afterInputSignal;
    signal<void()> frameEndSignal;
    connection_manager frameStartConnections;
    connection_manager afterInputConnections;
    connection_manager frameEndConnections;
    signal<void()> exitSignal;
    signal<void(float, float)> viewportChanged;
    signal<void(bool)> fullscreenChanged;

    std::mutex frameLock;

protected:
    // Pauses the frame thread between skipped ticks of a hidden window.
    virtual void sleepFrameThread(std::chrono::nanoseconds duration);

private:
    std::int64_t steadyNow() const;
    bool shouldSkipFrame();
    void initSwapChain();
    void submitNextPending();
    void drawFrame(IViewManager* viewManager);
    void updateFrameCounter();
    void handleViewportChange(IViewManager* viewManager);
    void exitLocked();

    // First member, so it is destroyed last.
    std::unique_ptr<services::ServiceManager> m_serviceManager = std::make_unique<services::ServiceManager>();
    std::atomic<IApplication*> m_application{nullptr};
    std::atomic<AutomationFrameHook> m_automationHook{nullptr};
    std::atomic<std::thread::id> m_mainThread{};
    // The thread inside renderFrame, so an exit asked from within a frame is deferred.
    std::atomic<std::thread::id> m_frameThread{};
    std::atomic<bool> m_exitPending{false};
    std::atomic<bool> m_loading{false};
    std::atomic<bool> m_mainWindowHidden{false};
    std::atomic<std::uint32_t> m_nextEventId{0};
    bool m_stopped = false;
    bool m_firstStart = true;
    CursorType m_cursor = CursorArrow;
    SteadyClock m_clock = nullptr;

    UIInput m_input;
    InputHandlers m_handlers{*this};
    MVCallbackQueue m_deferred;
    std::vector<std::unique_ptr<FrameCallback>> m_frameStartHandlers;
    std::shared_ptr<MVMessageQueueImpl> m_messageQueue;
    std::unique_ptr<LocalStorage> m_localStorage;

    MVRenderer* m_renderer = nullptr;
    renderer::api::ISwapChain* m_swapChain = nullptr;
    renderer::api::IDevice* m_device = nullptr;
    renderer::api::IDeviceQueue* m_renderQueue = nullptr;
    std::vector<renderer::api::ICommandBuffer*> m_pendingCommandBuffers;
    std::size_t m_pendingIndex = 0;
    std::unique_ptr<LoadingScreen> m_loadingScreen;
    // The renderer's builder, when the core made it with the device.
    renderer::api::ICommandBufferBuilder* m_ownBuilder = nullptr;

    bool m_multisamplingDisabled = false;
    bool m_fpsVisible = false;
    std::unique_ptr<MVTypesettedString> m_fpsText;
    std::uint32_t m_framesThisSecond = 0;
    std::int64_t m_lastSecond = 0;
    std::int64_t m_lastFrameTime = 0;
    std::chrono::nanoseconds m_frameDelta{0};
    std::int64_t m_appStartTime = 0;
    std::int64_t m_steadyStartNs = 0;

    std::unique_ptr<IVirtualKeyboard> m_keyboard;
    std::mutex m_focusMutex;
    rect_t<float> m_focusRectPending;
    rect_t<float> m_focusRect;
    VirtualKeyboardStickSide m_stickSide = StickSideAuto;
};

} // namespace F2

// The process's platform core (F2::AppCoreCommon*), null when there is none.
#define APPCORE (::F2::AppCoreCommon::instance())
