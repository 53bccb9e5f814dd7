#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "f2-platforms/linux/app/AppView.h"
#include "f2-platforms/linux/renderer/GLSwapChain.h"
#include "f2-platforms/linux/app/KeyTable.h"
#include "f2-platforms/linux/app/SingleInstance.h"
#include "f2-platforms/linux/app/WindowGeometry.h"
#include "f2/core/Signal.h"
#include "f2/renderer/fonts/FontManager.h"
#include "mv/utils/MVConfiguration.h"

struct SDL_Window;
class UpdateManager;

// The one update manager; empty before start-up has created it and after the core has exited.
std::shared_ptr<UpdateManager> getUpdateManager();

namespace F2 {
class AppCoreLinux;
class MessagePort;

} // namespace F2

namespace F2::shell {

// The client's start-up, window events and shutdown. Runs on the process main thread, which
// owns the window and its event loop; frames run on the swap chain's frame thread.
class ArchiveTextures;
class NetworkServices;

class AppController final : public IKeySink {
public:
    AppController();
    ~AppController() override;
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // Starts the client and runs its event loop; the process exit code.
    int run(int argc, char** argv);

    // IKeySink
    void keyDown(int code) override;
    void keyUp(int code) override;
    void character(int code) override;
    void terminate() override;
    void hide() override;

private:
    // The process main thread plays the UI thread: work other threads hand to it waits here
    // and is run by the event loop, woken by an SDL user event.
    void postToMainThread(std::function<void()> work);
    void runMainThreadWork();
    void openMessagePort();

    bool launch();
    void initParams(int argc, char** argv);
    bool initApp();
    void eventLoop();
    void handleWindowEvent(const void* event);
    void windowResized();
    void updateWindowConfig();
    void saveWindowConfig();
    void shutdown();
    std::vector<ScreenFrame> screens() const;
    static void frameCallback(void* user);
    void afterFrame();
    void startUpdateManager();

    std::unique_ptr<AppCoreLinux> m_core;
    std::unique_ptr<renderer::sdl::GLSwapChain> m_swapChain;
    // The context stays current on the main thread while the core sets up its first objects.
    std::unique_ptr<renderer::sdl::GLSwapChain::ScopedContext> m_startupContext;
    std::unique_ptr<ArchiveTextures> m_textures;
    std::unique_ptr<renderer::fonts::FontManager> m_fonts;
    std::unique_ptr<NetworkServices> m_network;
    SDL_Window* m_window = nullptr;
    std::unique_ptr<AppView> m_view;
    KeyboardIntake m_keyboard{*this};
    MVConfiguration m_cfg;
    MVConfiguration m_params;
    connection m_exitConnection;
    std::string m_rectFromCommandLine;
    bool m_isInFullscreenMode = false;
    bool m_setFullScreen = false;
    int m_lastPixelWidth = 0;
    int m_lastPixelHeight = 0;
    bool m_quit = false;
    // Input was held back while a modal dialog was up.
    bool m_heldBack = false;
    std::uint32_t m_mainWorkEvent = 0;
    std::mutex m_mainWorkMutex;
    std::deque<std::function<void()>> m_mainWork;
    std::unique_ptr<MessagePort> m_messagePort;
    // This client's hold on its data folder, for as long as it runs.
    std::unique_ptr<InstanceLock> m_instanceLock;
    long long m_userId = 0;

    // Test switches: quit after so many frames, and where to write the window's pixels then.
    long m_quitAfterFrames = 0;
    std::string m_screenshotPath;
    bool m_drawEveryFrame = false;
    std::atomic<long> m_frames{0};
};

} // namespace F2::shell
