#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "f2/core/AppCoreCommon.h"
#include "f2/core/ResourceLoader.h"
#include "f2/renderer/fonts/FontPlatform.h"
#include "mv/data/MVDataSource.h"
#include "mv/io/ByteArray.h"

namespace F2 {

class AppHostLinux;
class LinuxFontsProvider;
class MVFileStore;

// The Linux platform core: per-user folders from the XDG base directories, files of the
// data folder, the resource archive with debug overrides, random bytes, dynamic libraries,
// and the translation store's platform seam. The window, swap chain and input live in the
// shell above it.
//
// Threads: file, resource and library operations run on the calling thread; the archive and
// the paths are fixed at construction, so they need no lock.
class AppCoreLinux : public AppCoreCommon, public IResourceArchive {
public:
    struct Options {
        // Empty means the standard place: $XDG_DATA_HOME/Kestrel/, $XDG_CACHE_HOME/Kestrel/
        // and the bundle's Contents/Resources/res.vdat (the built-in archive).
        std::string dataPath;
        std::string tempPath;
        std::string archivePath;
        // Starts a new copy of the client; the default spawns the running executable.
        std::function<bool(const std::string& arguments)> relaunch;
        // The program that opens links: given the link as its one argument. A bare name is
        // looked up in PATH.
        std::string linkOpener = "xdg-open";
    };

    class DynamicLibrary {
    public:
        DynamicLibrary(std::string name, void* handle) : m_name(std::move(name)), m_handle(handle) {}
        ~DynamicLibrary();
        DynamicLibrary(const DynamicLibrary&) = delete;
        DynamicLibrary& operator=(const DynamicLibrary&) = delete;

        const char* getName() const { return m_name.c_str(); }
        // Stores the symbol's address where out points; false (and a log line) when missing.
        bool link(const char* symbol, void* out) const;
        bool unload();

    private:
        std::string m_name;
        void* m_handle;
    };

    AppCoreLinux();
    explicit AppCoreLinux(Options options);
    ~AppCoreLinux() override;

    // The standard folders, each ending with "/".
    static std::string defaultDataPath();
    static std::string defaultTempPath();

    const std::string& getAppPath() const { return m_appPath; }
    const std::string& getAppDataPath() const { return m_dataPath; }
    const std::string& getAppTempPath(bool = false) const { return m_tempPath; }
    std::string getExecutableName() const;
    std::string getSystemLocale() const;
    bool isAnotherCopyRunning() const { return false; }
    std::string generateRandomKey(int count) const;

    // Resources.
    bool checkResource(const std::string& name) const override;
    std::string getResourceMD5(const std::string& name) const;
    std::shared_ptr<MVDataSource> getResourceStream(const std::string& name) const override;
    void setDebugResourcesLocations(std::vector<std::string> locations);
    ResourceLoader* getResourceLoader() const { return m_resourceLoader.get(); }

    // Files of the application data folder. Names are single file names: a name that
    // would leave the folder is refused.
    std::shared_ptr<MVDataSource> getFileStream(const std::string& name) const;
    io::ByteArray loadFromDisk(const std::string& name) const;
    std::string loadTextFromDisk(const std::string& name) const;
    bool saveToDisk(const std::string& name, const void* data, std::size_t size) const;
    bool saveTextToDisk(const std::string& name, const std::string& text) const;

    // The fallback fonts of a weight family: the system fonts of the family for the default
    // and the Korean and Chinese locales, the archive's script fonts and the emoji font.
    // Entries already present stay.
    void getFallbackFonts(FallbackFontFamily family, FallbackFonts& fonts);
    void getFallbackFonts(const LinuxFontsProvider& provider, FallbackFontFamily family, FallbackFonts& fonts);

    // Libraries stay loaded for the core's life, so the pointer handed out stays valid.
    DynamicLibrary* loadDynamicLibrary(const std::string& path);

    void restartApplication(const std::string& arguments) const override;

    // Opens the link with the desktop's handler for its scheme. Only http, https, mailto and
    // the client's own scheme are opened; anything else is refused with a log line, since the
    // handler would happily run a file: or a custom-scheme program.
    void openLink(const std::string& url) const;
    // Sees every link openLink is given, before it opens; returning true keeps it from
    // opening (the automation hook does so while it guides the client).
    void setLinkObserver(std::function<bool(const std::string& url)> observer);
    // The link trimmed of white space at both ends when its scheme is allowed; empty otherwise.
    static std::string allowedLink(const std::string& url);
    // Starts `opener url` without a shell; a waiter thread reaps the child. The child's id, or
    // -1 when it could not be started.
    static pid_t startOpener(const std::string& opener, const std::string& url);

    // The shell's part: the main window, its swap chain and its state flags.
    using SwapChainFactory =
        std::function<renderer::api::ISwapChain*(const renderer::api::SwapChainRequestDescription&)>;
    // The factory's swap chain stays owned by the shell, which destroys it after this core.
    void setSwapChainFactory(SwapChainFactory factory) { m_swapChainFactory = std::move(factory); }
    renderer::api::ISwapChain* createSwapchain(const renderer::api::SwapChainRequestDescription& request) override;
    bool initResources() override { return true; }
    // Asks the shell to end the process; it must not wait for the frame thread.
    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }
    void closeApp() const override;
    void setMainWindow(void* window) { m_mainWindow.store(window); }
    void* getMainWindow() const { return m_mainWindow.load(); }
    void updateFullscreen(bool on);
    bool isFullscreen() const { return m_fullscreen.load(); }
    void updateFocused(bool focused) { m_focused.store(focused); }
    bool isFocused() const { return m_focused.load(); }
    void checkNotificationCounter() {}

    // The shell's main thread, the only one that may call SDL video functions, and the queue
    // that runs work there. Without them the clipboard is empty and cursors stay as they are.
    using MainThreadDispatcher = std::function<void(std::function<void()>)>;
    void setMainThread(std::thread::id mainThread, MainThreadDispatcher dispatcher);
    // Called on the main thread directly; from any other thread the text is fetched there,
    // waiting a bounded time so a busy main thread cannot stall the frame for long.
    std::string getClipboardText() const;
    // Returns at once; the main thread sets the text.
    void setClipboardText(const std::string& text) const;
    // Shows the shape last asked for with setCursor; called at the end of every frame.
    void applyCursor() override;
    bool isCursorLocked() const { return m_cursorLocked.load(); }
    // The SDL system cursor (an SDL_SystemCursor value) for a cursor type; -1 when unknown.
    static int systemCursorFor(std::uint32_t cursorType);

private:
    class FontPlatform;

    std::string dataFilePath(const std::string& name) const;
    void installFontPlatform();
    void removeFontPlatform();

    std::string m_appPath;
    std::string m_dataPath;
    std::string m_tempPath;
    std::function<bool(const std::string&)> m_relaunch;
    std::string m_linkOpener;
    mutable std::mutex m_linkMutex;
    std::function<bool(const std::string&)> m_linkObserver;
    std::vector<std::string> m_debugLocations;
    std::unique_ptr<MVFileStore> m_archive;
    std::unique_ptr<ResourceLoader> m_resourceLoader;
    std::shared_ptr<AppHostLinux> m_host;
    std::unique_ptr<IFontPlatform> m_fontPlatform;
    SwapChainFactory m_swapChainFactory;
    std::function<void()> m_closeHandler;
    std::atomic<void*> m_mainWindow{nullptr};
    std::atomic<bool> m_fullscreen{false};
    std::atomic<bool> m_focused{true};
    mutable std::mutex m_mainThreadMutex;
    std::thread::id m_mainThread;
    std::shared_ptr<const MainThreadDispatcher> m_mainDispatcher;
    std::uint32_t m_appliedCursor = 0;
    std::atomic<bool> m_cursorLocked{false};
    std::mutex m_librariesMutex;
    std::vector<std::unique_ptr<DynamicLibrary>> m_libraries;
};

} // namespace F2
