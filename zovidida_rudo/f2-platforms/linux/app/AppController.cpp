#include "f2-platforms/linux/app/AppController.h"

#include <SDL.h>
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include <rapidjson/document.h>
#include <rapidjson/pointer.h>

#include "f2-platforms/linux/AppCoreLinux.h"
#include "f2-platforms/linux/MessagePort.h"
#include "f2-platforms/linux/renderer/GLSwapChain.h"
#include "f2-platforms/linux/renderer/GLWindowContext.h"
#include "f2-platforms/renderer/GL/BaseGLDevice.h"
#include "f2-platforms/linux/app/LoadingResources.h"
#include "f2-platforms/linux/app/MinimalApplication.h"
#include "f2-platforms/linux/app/StartupWiring.h"
#include "f2-platforms/linux/services/DialogHost.h"
#include "f2-platforms/linux/services/LinuxServices.h"
#ifdef KESTREL_AUTOMATION
#include "automation/Automator.h"
#include "automation/TrustedCaFile.h"
#endif
#include "utils/updater/UpdateManager.h"
#include "f2/core/MVRenderer.h"
#include "f2/core/MVScreen.h"
#include "f2/core/element/UIElement.h"
#include "mv/io/Directory.h"
#include "mv/io/File.h"
#include "mv/utils/Timer.h"
#include "mv/utils/log/Logger.h"
#include "services/root/MessageQueueService.h"

namespace F2::shell {

namespace {

// Set by SIGINT and SIGTERM; the event loop sees it within one wait and ends the client through
// its normal exit.
volatile std::sig_atomic_t g_stopRequested = 0;

extern "C" void requestStop(int)
{
    g_stopRequested = 1;
}

void installStopSignals()
{
    struct sigaction action {};
    action.sa_handler = &requestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

const char kAppName[] = "Kestrel";
const char kAppVersion[] = "3440.4.0774.dezovoz";

long switchValue(const MVConfiguration& params, const char* key, const char* variable)
{
    std::string text;
    params.get(key, text);
    if (text.empty()) {
        if (const char* value = std::getenv(variable))
            text = value;
    }
    return text.empty() ? 0 : std::strtol(text.c_str(), nullptr, 10);
}

// Writes RGB pixels (top row first) as a binary PPM.
bool writePPM(const std::vector<unsigned char>& pixels, unsigned width, unsigned height, const std::string& path)
{
    if (width == 0 || height == 0 || pixels.size() != std::size_t{width} * height * 3)
        return false;
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    return static_cast<bool>(out);
}

// Main-thread only: written at start-up and when the core exits.
std::shared_ptr<UpdateManager> g_updater;

// The "user_id" of the saved configuration; 0 when there is none.
long long savedUserId(const std::string& text)
{
    if (text.empty())
        return 0;
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject())
        return 0;
    const rapidjson::Value* field = rapidjson::Pointer("/user_id").Get(document);
    return field && field->IsInt64() ? field->GetInt64() : 0;
}

} // namespace

AppController::AppController() = default;

AppController::~AppController()
{
    shutdown();
}

int AppController::run(int argc, char** argv)
{
    // One client per data folder: a second start brings the running one forward and ends.
    const std::string dataFolder = AppCoreLinux::defaultDataPath();
    InstanceClaim claim = ClaimDataFolder(dataFolder);
    if (claim.otherRunning) {
        ActivateRunningClient();
        return 0;
    }
    m_instanceLock = std::move(claim.lock);
    // Saves killed midway left their temporaries; no save of ours runs yet.
    io::File::removeSaveTemporaries(dataFolder);

    // The client handles the stop signals itself rather than through SDL's quit event, so a
    // signal that arrives before the event loop runs is not lost.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    installStopSignals();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "Can't start the window system: %s\n", SDL_GetError());
        return 1;
    }
    m_core = std::make_unique<AppCoreLinux>();
    // Elements queued by deleteLater are freed at the start of the next frame.
    m_core->addFrameStartHandler(std::make_unique<F2::ElementsDeleter>());
    m_mainWorkEvent = SDL_RegisterEvents(1);
    m_core->setMainThread(std::this_thread::get_id(), [this](std::function<void()> work) {
        postToMainThread(std::move(work));
    });
    initParams(argc, argv);
    if (!initApp())
        return 1;
    if (!launch()) {
        shutdown();
        return 1;
    }
    eventLoop();
    shutdown();
    return 0;
}

void AppController::initParams(int argc, char** argv)
{
    MVConfiguration& params = m_params;
    params.setFromCommandLine(argc, argv, "");
    params.get("rect", m_rectFromCommandLine);
#ifdef KESTREL_AUTOMATION
    automation::readHostSettings(params);
    automation::applyCaFileSetting(params);
#else
    std::string caFile;
    params.get("ca-file", caFile);
    if (!caFile.empty())
        GetLogger()->warn("\"ca-file\" is honoured only in test builds; ignored");
#endif
    m_quitAfterFrames = switchValue(params, "quit-after-frames", "KESTREL_QUIT_AFTER_FRAMES");
    params.get("screenshot", m_screenshotPath);
    m_drawEveryFrame = params.hasValue("draw-every-frame");
    if (m_screenshotPath.empty()) {
        if (const char* value = std::getenv("KESTREL_SCREENSHOT"))
            m_screenshotPath = value;
    }
}

std::vector<ScreenFrame> AppController::screens() const
{
    std::vector<ScreenFrame> result;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0)
            result.push_back({double(bounds.x), double(bounds.y), double(bounds.w), double(bounds.h)});
    }
    return result;
}

bool AppController::initApp()
{
    const std::string dataPath = m_core->getAppDataPath();
    io::Directory::createDirectories(dataPath);
    SetLogFilePath(dataPath + "log.txt");
    GetLogger()->info(">>>>> Starting F2 (Linux) >>>>>>");
    GetLogger()->info("App path: {}", m_core->getAppPath());
    GetLogger()->info("App data path: {}", dataPath);
    m_core->initResources();
    applyStartupLanguage(m_core->getSystemLocale());
    installDateTextReader();
    m_network = std::make_unique<NetworkServices>();
    installLinuxServices();

    m_cfg.loadFromLocalFile(Param::WINDOW_CONFIG_FILE);
    const auto screenList = screens();
    const StartupWindow placement = ComputeStartupWindow(m_cfg, m_rectFromCommandLine, screenList);
    m_setFullScreen = placement.fullScreen;
    if (placement.configRefused)
        StoreStartupWindow(m_cfg, placement);
    const auto [left, top] = WindowSystemOrigin(placement, screenList);

    std::string title = kAppName;
    if (io::File::isExists(m_core->getAppPath() + "version"))
        title += std::string(" v. ") + kAppVersion;
    // The window's visual is chosen when it is made: it gets the sizes the swap chain will ask for.
    renderer::sdl::GLContextAttributes attributes;
    if (renderer::sdl::GLSwapChain::contextAttributes(m_core->swapChainRequest(), true, attributes))
        renderer::sdl::SDLGLWindowContext::applyAttributes(attributes);
    m_window = SDL_CreateWindow(title.c_str(), left, top, placement.width, placement.height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_window && attributes.alphaSize > 0) {
        // A display without visuals that carry alpha still gets a window.
        attributes.alphaSize = 0;
        renderer::sdl::SDLGLWindowContext::applyAttributes(attributes);
        m_window = SDL_CreateWindow(title.c_str(), left, top, placement.width, placement.height,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    }
    if (!m_window) {
        GetLogger()->error("Failed to allocate the window. {}", SDL_GetError());
        return false;
    }
    m_core->setMainWindow(m_window);
    SDL_SetWindowMinimumSize(m_window, 720, 512);
    m_view = std::make_unique<AppView>(m_window);
    const float scale = m_view->screenScale();
    GetLogger()->info("Screen scale: {}", scale);
    GetScreen().setPixelFactor(1.0f / scale);
    return true;
}

bool AppController::launch()
{
    SDL_Window* window = m_window;
    m_core->setSwapChainFactory([this, window](const renderer::api::SwapChainRequestDescription& request) {
        auto swapChain = std::make_unique<renderer::sdl::GLSwapChain>(
            std::make_unique<renderer::sdl::SDLGLWindowContext>(window));
        if (!swapChain->requestSwapChainParameters(request))
            return static_cast<renderer::api::ISwapChain*>(nullptr);
        m_swapChain = std::move(swapChain);
        // The core makes the loading screen's objects right after this returns: they need the
        // archive's shaders and images, and the context current.
        if (auto* device = m_swapChain->getGLDevice(); device && m_core->getResourceLoader()) {
            InstallDeviceResources(*device, *m_core->getResourceLoader());
            m_textures = std::make_unique<ArchiveTextures>(*m_core->getResourceLoader(), *device);
            GetRenderer().setTextureManager(m_textures.get());
            m_fonts = std::make_unique<renderer::fonts::FontManager>(device);
            GetRenderer().setFontManager(m_fonts.get());
        }
        m_startupContext = std::make_unique<renderer::sdl::GLSwapChain::ScopedContext>(*m_swapChain);
        return static_cast<renderer::api::ISwapChain*>(m_swapChain.get());
    });
    // SDL_PushEvent is safe from any thread and never waits, so the frame thread may close.
    m_core->setCloseHandler([] {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });

    const bool made = m_core->getSwapChain() != nullptr;
    m_startupContext.reset();
    if (!made || !m_swapChain) {
        GetLogger()->error("No OpenGL context for the main window");
        return false;
    }
    m_userId = savedUserId(m_core->loadTextFromDisk("cfg.dat"));
    GetLogger()->info("GPU: {} ({})", m_swapChain->getRenderingHarwareIdentifier(),
                       m_swapChain->getBackingRendererIdentifier());

    m_swapChain->setCapturePresentedFrames(!m_screenshotPath.empty());
    connectFramePacing(m_swapChain.get());
    // Deleting the manager only stops it: work it handed to other threads checks its anchor.
    g_updater = std::shared_ptr<UpdateManager>(new UpdateManager, [](UpdateManager* manager) {
        manager->stop();
        delete manager;
    });
    m_exitConnection = m_core->exitSignal.connect([] {
        if (g_updater) {
            g_updater->stop();
            g_updater.reset();
        }
    });
    IApplication::setFactory(&MinimalApplication::Create);
    AppCoreCommon::setQueueServiceStarter(&services::startMessageQueueService);
    {
        renderer::sdl::GLSwapChain::ScopedContext current(*m_swapChain);
        m_lastPixelWidth = static_cast<int>(m_view->getPixelWidth());
        m_lastPixelHeight = static_cast<int>(m_view->getPixelHeight());
        m_swapChain->setInitialSize(unsigned(m_lastPixelWidth), unsigned(m_lastPixelHeight));
        m_core->createApp(false);
#ifdef KESTREL_AUTOMATION
        automation::loadAutotestLibrary(*m_core, m_params);
#endif
        m_core->initViewPort(m_lastPixelWidth, m_lastPixelHeight, true);
        // The benchmark of the idle client compares with drawing and presenting every frame.
        m_core->renderLoadingScreen(!m_drawEveryFrame);
        m_core->runApp();
    }
    startUpdateManager();
    GetLogger()->info("Running app...");
    m_swapChain->setFrameCallback(&AppController::frameCallback, this);
    m_swapChain->start();
    if (m_setFullScreen)
        SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    openMessagePort();
    return true;
}

void AppController::openMessagePort()
{
    // Push notifications from the tray notifier arrive here; their handling belongs to the
    // model layer, which is not part of this program yet, so they are only logged.
    m_messagePort = MessagePort::open(MessagePort::ClientPortName, [this](std::int32_t id, const std::string& data) {
        GetLogger()->info("Message port: message {} ({} bytes)", id, data.size());
#ifdef KESTREL_AUTOMATION
        // What an automated test reads back: the message and whether it arrived on the frame thread.
        const auto* core = APPCORE;
        automation::Automator::instance().onPortMessage(id, data.size(),
                                                        core && core->mainThread() == std::this_thread::get_id());
#endif
        // A second client started on this data folder: this one comes forward instead.
        if (id == ActivateMessageId && data == ActivateMessage) {
            GetLogger()->info("A second client started on this data folder; this one comes forward");
            postToMainThread([this] {
                if (!m_window)
                    return;
                SDL_ShowWindow(m_window);
                SDL_RestoreWindow(m_window);
                SDL_RaiseWindow(m_window);
            });
        }
    });
    if (!m_messagePort)
        GetLogger()->error("Can't open the message port '{}'", MessagePort::ClientPortName);
}

void AppController::postToMainThread(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> lock(m_mainWorkMutex);
        m_mainWork.push_back(std::move(work));
    }
    if (m_mainWorkEvent == static_cast<std::uint32_t>(-1))
        return;
    SDL_Event wake{};
    wake.type = m_mainWorkEvent;
    SDL_PushEvent(&wake);
}

void AppController::runMainThreadWork()
{
    std::deque<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(m_mainWorkMutex);
        work.swap(m_mainWork);
    }
    for (auto& item : work)
        item();
}

void AppController::startUpdateManager()
{
    if (!g_updater)
        return;
    g_updater->setUserId(m_userId);
    g_updater->start();
}

void AppController::frameCallback(void* user)
{
    // Blocking dialogs must know which thread they would stall.
    static std::once_flag frameThreadKnown;
    std::call_once(frameThreadKnown, [] { DialogHost::setFrameThread(std::this_thread::get_id()); });
    if (auto* core = APPCORE)
        core->renderFrame();
    static_cast<AppController*>(user)->afterFrame();
}

void AppController::afterFrame()
{
    const long frames = ++m_frames;
    if (m_quitAfterFrames <= 0 || frames != m_quitAfterFrames)
        return;
    if (!m_screenshotPath.empty() && m_swapChain) {
        unsigned width = 0, height = 0;
        const auto pixels = m_swapChain->lastPresentedFrame(width, height);
        if (!writePPM(pixels, width, height, m_screenshotPath))
            GetLogger()->error("Can't write the screenshot '{}'", m_screenshotPath);
    }
    m_core->closeApp();
}

void AppController::eventLoop()
{
    while (!m_quit) {
        if (g_stopRequested) {
            GetLogger()->info("Stop signal received");
            break;
        }
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, 100))
            continue;
        if (event.type == m_mainWorkEvent) {
            runMainThreadWork();
            continue;
        }
        // Nothing reaches the views while a native dialog is up; afterwards no key counts as
        // still held.
        const bool modal = DialogHost::isModalDialogUp();
        if (!PassesModalGate(event.type, modal)) {
            m_heldBack = true;
            continue;
        }
        if (m_heldBack && !modal) {
            m_heldBack = false;
            m_core->getHandlers().resetKeys();
            m_keyboard.resetFlags();
        }
        switch (event.type) {
        case SDL_QUIT:
            m_quit = true;
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(&event);
            break;
        case SDL_KEYDOWN:
            m_keyboard.keyDown(event.key.keysym.scancode, event.key.keysym.mod, event.key.repeat != 0);
            break;
        case SDL_KEYUP:
            m_keyboard.keyUp(event.key.keysym.scancode, event.key.keysym.mod);
            break;
        case SDL_TEXTINPUT:
            m_keyboard.text(event.text.text);
            break;
        default:
            m_view->handleMouseEvent(event, *m_core);
            break;
        }
    }
}

void AppController::handleWindowEvent(const void* raw)
{
    const auto& event = *static_cast<const SDL_Event*>(raw);
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        windowResized();
        break;
    case SDL_WINDOWEVENT_MOVED:
        if (!m_isInFullscreenMode)
            updateWindowConfig();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        m_core->updateFocused(true);
        m_core->getHandlers().resetKeys();
        m_keyboard.resetFlags();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        m_core->updateFocused(false);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        m_core->setHiddenState(true);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        m_core->setHiddenState(false);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        m_quit = true;
        break;
    default:
        break;
    }
}

void AppController::windowResized()
{
    if (!m_swapChain)
        return;
    const int width = static_cast<int>(m_view->getPixelWidth());
    const int height = static_cast<int>(m_view->getPixelHeight());
    if (width == m_lastPixelWidth && height == m_lastPixelHeight)
        return;
    m_lastPixelWidth = width;
    m_lastPixelHeight = height;
    const bool fullScreen = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (fullScreen != m_isInFullscreenMode) {
        m_isInFullscreenMode = fullScreen;
        m_core->updateFullscreen(fullScreen);
        m_cfg.set(Param::WINDOW_FULLSCREEN, fullScreen);
    }
    if (!m_isInFullscreenMode)
        updateWindowConfig();
    m_swapChain->updateViewport(unsigned(width), unsigned(height), false);
    const float scale = m_view->screenScale();
    connection_manager::connect(m_core->frameStartConnections, m_core->frameStartSignal, [scale, width, height] {
        GetScreen().setPixelFactor(1.0f / scale);
        GetScreen().setPendingSize(unsigned(width), unsigned(height));
    });
}

void AppController::updateWindowConfig()
{
    if (!m_window)
        return;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    SDL_GetWindowSize(m_window, &width, &height);
    const auto screenList = screens();
    int index = SDL_GetWindowDisplayIndex(m_window);
    if (index < 0 || std::size_t(index) >= screenList.size())
        index = 0;
    const ScreenFrame screen = screenList.empty() ? ScreenFrame{} : screenList[std::size_t(index)];
    // Stored upwards from the bottom edge, as the configuration file has it.
    const double bottom = screen.y + screen.height - (y + height);
    UpdateWindowConfig(m_cfg, x, screen.y + bottom, width, height, index, screenList);
}

void AppController::saveWindowConfig()
{
    ComposeWindowConfig(m_cfg);
    m_cfg.saveToLocalFile(Param::WINDOW_CONFIG_FILE);
}

void AppController::shutdown()
{
    if (!m_core)
        return;
    if (m_window)
        saveWindowConfig();
    GetLogger()->info("Application will terminate");
    if (m_swapChain)
        m_core->exitApp();
    m_exitConnection.disconnect();
    m_messagePort.reset();
    g_updater.reset();
    connectFramePacing(nullptr);
    if (m_swapChain) {
        // The frame thread ends first; then what the core made with the device is given back
        // while the device and its context still exist.
        m_swapChain->stop();
        renderer::sdl::GLSwapChain::ScopedContext current(*m_swapChain);
        m_core->releaseSwapChainObjects();
        GetRenderer().setTextureManager(nullptr);
        m_textures.reset();
        // Fonts give their atlases back while the device still exists.
        GetRenderer().setFontManager(nullptr);
        m_fonts.reset();
        MVFont::textures.clear();
    }
    m_network.reset();
    // The core does not own the application object; nothing runs frames any more.
    std::unique_ptr<IApplication> application(m_core->getApplication());
    m_core->setApplication(nullptr);
    application.reset();
    // Work handed to the frame thread that never ran (nothing runs frames any more).
    Timer::discardPending();
    m_core.reset();
    m_swapChain.reset();
    m_view.reset();
    if (m_window) {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    SDL_Quit();
    GetLogger()->info("Exit");
}

void AppController::keyDown(int code)
{
    m_core->getHandlers().handleKeyDown(code);
}

void AppController::keyUp(int code)
{
    m_core->getHandlers().handleKeyUp(code);
}

void AppController::character(int code)
{
    m_core->getHandlers().handleChar(code);
}

void AppController::terminate()
{
    m_quit = true;
}

void AppController::hide()
{
    SDL_MinimizeWindow(m_window);
}

} // namespace F2::shell

std::shared_ptr<UpdateManager> getUpdateManager()
{
    return F2::shell::g_updater;
}
