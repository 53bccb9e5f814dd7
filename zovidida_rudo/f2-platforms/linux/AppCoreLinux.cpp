#include "f2-platforms/linux/AppCoreLinux.h"

#include <SDL.h>
#include <dlfcn.h>
#include <limits.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

#include "brand/Brand.h"
#include "f2-platforms/linux/AppHostLinux.h"
#include "f2-platforms/linux/PlatformInfo.h"
#include "f2/core/LocalStorage.h"
#include "f2/core/MVGoogleAnalytics.h"
#include "mv/data/MVFileStore.h"
#include "mv/data/MVInputFileStream.h"
#include "mv/io/Directory.h"
#include "mv/io/File.h"
#include "mv/io/Path.h"
#include "mv/io/Posix.h"
#include "mv/utils/log/Logger.h"

extern char** environ;

namespace F2 {

namespace {

const char kAppName[] = "Kestrel";

// $<variable>/Kestrel/, or ~/<fallback>/Kestrel/ when the variable is unset or relative, as
// the XDG base-directory rules ask.
std::string xdgAppFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    std::string base;
    if (value && value[0] == '/') {
        base = value;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/" + fallback;
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/" + kAppName + "/";
}

std::string withSlash(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// A name inside the data folder: relative, and without ".." so it cannot climb out.
bool isSafeRelativeName(const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const auto end = std::min(name.find('/', start), name.size());
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

bool spawnExecutable(const std::string& executable)
{
    if (executable.empty())
        return false;
    std::vector<char*> argv = {const_cast<char*>(executable.c_str()), nullptr};
    // The new client waits for this one to let go of the data folder instead of handing over
    // to it as a second start would.
    std::string restarted = "KESTREL_RESTARTED=1";
    std::vector<char*> environment;
    for (char** entry = environ; entry && *entry; ++entry)
        environment.push_back(*entry);
    environment.push_back(restarted.data());
    environment.push_back(nullptr);
    pid_t child = 0;
    io::posix::SpawnFileActions actions;
    const int error =
        ::posix_spawn(&child, executable.c_str(), actions.closeTheRest(), nullptr, argv.data(), environment.data());
    if (error != 0) {
        GetLogger()->error("Can't start '{}': {}", executable, std::strerror(error));
        return false;
    }
    return true;
}

// The scheme of a URL (RFC 3986: a letter, then letters, digits, "+", "-" or "."), lower-cased;
// empty when the text does not start with one followed by ':'.
std::string urlScheme(const std::string& url)
{
    std::string scheme;
    for (char c : url) {
        if (c == ':')
            return scheme;
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(other && !scheme.empty()))
            return {};
        scheme += static_cast<char>(letter && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return {};
}

} // namespace

AppCoreLinux::DynamicLibrary::~DynamicLibrary()
{
    unload();
}

bool AppCoreLinux::DynamicLibrary::link(const char* symbol, void* out) const
{
    ::dlerror();
    void* address = m_handle ? ::dlsym(m_handle, symbol) : nullptr;
    if (!address) {
        const char* error = ::dlerror();
        GetLogger()->critical("Fail to load symbol {}", error ? error : symbol);
        return false;
    }
    *static_cast<void**>(out) = address;
    return true;
}

bool AppCoreLinux::DynamicLibrary::unload()
{
    if (m_handle)
        ::dlclose(m_handle);
    m_handle = nullptr;
    return true;
}

AppCoreLinux::AppCoreLinux() : AppCoreLinux(Options{}) {}

AppCoreLinux::AppCoreLinux(Options options)
    : m_dataPath(withSlash(options.dataPath.empty() ? defaultDataPath() : options.dataPath)),
      m_tempPath(withSlash(options.tempPath.empty() ? defaultTempPath() : options.tempPath)),
      m_relaunch(std::move(options.relaunch)), m_linkOpener(std::move(options.linkOpener))
{
    const std::string executable = getExecutableName();
    m_appPath = io::Path::parentPath(executable);
    std::string archivePath = options.archivePath;
    if (archivePath.empty())
        archivePath = io::Path::parentPathWithoutTrailingSlash(io::Path::parentPathWithoutTrailingSlash(executable)) +
                      "/Resources/res.vdat";
    m_archive = std::make_unique<MVFileStore>(archivePath);

    if (!io::Directory::isExists(m_dataPath))
        io::Directory::createDirectories(m_dataPath);
    const std::string storagePath = m_dataPath + "localstorage";
    setFirstStart(!io::File::isExists(storagePath));
    setLocalStorage(LocalStorage::CreateLocalStorage(storagePath));

    m_resourceLoader = std::make_unique<ResourceLoader>(this);
    SetResourceLoader(m_resourceLoader.get());
    if (!io::Directory::isExists(m_tempPath))
        io::Directory::createDirectories(m_tempPath);

    m_host = std::make_shared<AppHostLinux>(this);
    SetAppHost(m_host);
    installFontPlatform();

    MVGoogleAnalytics::Platform platform;
    platform.randomKey = [this](int count) { return generateRandomKey(count); };
    platform.applicationId = PlatformInfo::applicationId;
    platform.applicationVersion = PlatformInfo::applicationVersion;
    MVGoogleAnalytics::instance().setPlatform(std::move(platform));
}

AppCoreLinux::~AppCoreLinux()
{
    // Nothing may reach this core through the process seams once it starts going away.
    MVGoogleAnalytics::Platform none;
    MVGoogleAnalytics::instance().setPlatform(std::move(none));
    removeFontPlatform();
    m_host->detach();
    if (GetAppHost() == m_host)
        SetAppHost(nullptr);
    if (GetResourceLoader() == m_resourceLoader.get())
        SetResourceLoader(nullptr);
    m_resourceLoader.reset();
    m_archive.reset();
    std::lock_guard<std::mutex> guard(m_librariesMutex);
    m_libraries.clear();
}

std::string AppCoreLinux::defaultDataPath()
{
    return xdgAppFolder("XDG_DATA_HOME", ".local/share");
}

std::string AppCoreLinux::defaultTempPath()
{
    return xdgAppFolder("XDG_CACHE_HOME", ".cache");
}

std::string AppCoreLinux::getExecutableName() const
{
    char resolved[PATH_MAX];
    if (!::realpath("/proc/self/exe", resolved))
        return {};
    return resolved;
}

std::string AppCoreLinux::getSystemLocale() const
{
    std::string locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return "en";
    for (char& c : locale)
        c = c == '_' ? '-' : c;
    return locale;
}

std::string AppCoreLinux::generateRandomKey(int count) const
{
    std::string bytes;
    if (count <= 0)
        return bytes;
    bytes.resize(static_cast<std::size_t>(count));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const auto got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            GetLogger()->error("Can't read random bytes: {}", std::strerror(errno));
            return {};
        }
        filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

bool AppCoreLinux::checkResource(const std::string& name) const
{
    return m_archive && m_archive->hasItem(name);
}

std::string AppCoreLinux::getResourceMD5(const std::string& name) const
{
    return m_archive ? m_archive->getItemMD5(name) : std::string();
}

std::shared_ptr<MVDataSource> AppCoreLinux::getResourceStream(const std::string& name) const
{
    for (const auto& location : m_debugLocations) {
        const std::string path = location + "/" + name;
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) {
            GetLogger()->critical("Loading '{}' from debug location '{}'", name, location);
            return std::make_shared<MVInputFileStream>(path, 0, MVInputFileStream::WholeFile);
        }
    }
    return m_archive ? m_archive->getFileStream(name) : nullptr;
}

void AppCoreLinux::setDebugResourcesLocations(std::vector<std::string> locations)
{
    m_debugLocations = std::move(locations);
}

std::string AppCoreLinux::dataFilePath(const std::string& name) const
{
    if (!isSafeRelativeName(name)) {
        GetLogger()->error("Refusing data file name '{}'", name);
        return {};
    }
    return m_dataPath + name;
}

std::shared_ptr<MVDataSource> AppCoreLinux::getFileStream(const std::string& name) const
{
    const std::string path = dataFilePath(name);
    if (path.empty())
        return nullptr;
    return std::make_shared<MVInputFileStream>(path, 0, MVInputFileStream::WholeFile);
}

io::ByteArray AppCoreLinux::loadFromDisk(const std::string& name) const
{
    const std::string path = dataFilePath(name);
    if (path.empty())
        return {};
    if (!io::File::isExists(path)) {
        GetLogger()->info("loadFromDisk: File '{}' not found", name);
        return {};
    }
    return io::File::load(path);
}

std::string AppCoreLinux::loadTextFromDisk(const std::string& name) const
{
    return loadFromDisk(name).toStdString();
}

bool AppCoreLinux::saveToDisk(const std::string& name, const void* data, std::size_t size) const
{
    const std::string path = dataFilePath(name);
    if (path.empty())
        return false;
    return io::File::save(path, static_cast<const char*>(data), static_cast<std::int64_t>(size));
}

bool AppCoreLinux::saveTextToDisk(const std::string& name, const std::string& text) const
{
    return saveToDisk(name, text.data(), text.size());
}

AppCoreLinux::DynamicLibrary* AppCoreLinux::loadDynamicLibrary(const std::string& path)
{
    std::lock_guard<std::mutex> guard(m_librariesMutex);
    for (const auto& library : m_libraries) {
        if (path == library->getName())
            return library.get();
    }
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    m_libraries.push_back(std::make_unique<DynamicLibrary>(path, handle));
    return m_libraries.back().get();
}

void AppCoreLinux::restartApplication(const std::string& arguments) const
{
    const bool started = m_relaunch ? m_relaunch(arguments) : spawnExecutable(getExecutableName());
    if (started)
        const_cast<AppCoreLinux*>(this)->exitApp();
}

renderer::api::ISwapChain* AppCoreLinux::createSwapchain(const renderer::api::SwapChainRequestDescription& request)
{
    if (m_swapChainFactory) {
        if (auto* swapChain = m_swapChainFactory(request))
            return swapChain;
    }
    GetLogger()->error("No swap chain can be made for the main window");
    return nullptr;
}

void AppCoreLinux::closeApp() const
{
    if (m_closeHandler)
        m_closeHandler();
}

void AppCoreLinux::updateFullscreen(bool on)
{
    m_fullscreen.store(on);
    fullscreenChanged.invoke(on);
}

std::string AppCoreLinux::allowedLink(const std::string& url)
{
    const char* space = " \t\r\n\v\f";
    const auto first = url.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    std::string link = url.substr(first, url.find_last_not_of(space) - first + 1);
    // Control characters inside a link have no business there and confuse some handlers.
    for (unsigned char c : link) {
        if (c < 0x20 || c == 0x7f)
            return {};
    }
    const std::string scheme = urlScheme(link);
    if (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == BrandName)
        return link;
    return {};
}

pid_t AppCoreLinux::startOpener(const std::string& opener, const std::string& url)
{
    std::vector<char*> argv = {const_cast<char*>(opener.c_str()), const_cast<char*>(url.c_str()), nullptr};
    pid_t child = 0;
    io::posix::SpawnFileActions actions;
    const int error = ::posix_spawnp(&child, opener.c_str(), actions.closeTheRest(), nullptr, argv.data(), environ);
    if (error != 0) {
        GetLogger()->error("Can't start '{}': {}", opener, std::strerror(error));
        return -1;
    }
    // The opener may outlive the call by a long time (some stay until the browser closes), so
    // it is reaped off the caller's thread.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return child;
}

void AppCoreLinux::setLinkObserver(std::function<bool(const std::string& url)> observer)
{
    std::lock_guard<std::mutex> guard(m_linkMutex);
    m_linkObserver = std::move(observer);
}

void AppCoreLinux::openLink(const std::string& url) const
{
    std::function<bool(const std::string&)> observer;
    {
        std::lock_guard<std::mutex> guard(m_linkMutex);
        observer = m_linkObserver;
    }
    if (observer && observer(url))
        return;
    const std::string link = allowedLink(url);
    if (link.empty()) {
        GetLogger()->error("Refused to open url: {}", url);
        return;
    }
    if (startOpener(m_linkOpener, link) < 0)
        GetLogger()->error("Failed to open url: {}", url);
}

void AppCoreLinux::setMainThread(std::thread::id mainThread, MainThreadDispatcher dispatcher)
{
    std::lock_guard<std::mutex> guard(m_mainThreadMutex);
    m_mainThread = mainThread;
    m_mainDispatcher = dispatcher ? std::make_shared<const MainThreadDispatcher>(std::move(dispatcher)) : nullptr;
}

std::string AppCoreLinux::getClipboardText() const
{
    std::shared_ptr<const MainThreadDispatcher> dispatcher;
    bool onMainThread = false;
    {
        std::lock_guard<std::mutex> guard(m_mainThreadMutex);
        dispatcher = m_mainDispatcher;
        onMainThread = m_mainThread == std::this_thread::get_id();
    }
    auto read = [] {
        std::string text;
        if (SDL_HasClipboardText() == SDL_TRUE) {
            char* value = SDL_GetClipboardText();
            if (value)
                text = value;
            SDL_free(value);
        }
        return text;
    };
    if (onMainThread)
        return read();
    if (!dispatcher)
        return {};
    auto result = std::make_shared<std::promise<std::string>>();
    auto future = result->get_future();
    (*dispatcher)([result, read] { result->set_value(read()); });
    // The main thread may itself be waiting for this frame to end; don't wait for it forever.
    if (future.wait_for(std::chrono::milliseconds(500)) != std::future_status::ready) {
        GetLogger()->error("Clipboard text not read: the main thread is busy");
        return {};
    }
    try {
        return future.get();
    } catch (const std::future_error&) {
        return {}; // the main queue dropped the work while shutting down
    }
}

void AppCoreLinux::setClipboardText(const std::string& text) const
{
    std::shared_ptr<const MainThreadDispatcher> dispatcher;
    {
        std::lock_guard<std::mutex> guard(m_mainThreadMutex);
        dispatcher = m_mainDispatcher;
    }
    if (!dispatcher)
        return;
    (*dispatcher)([text] {
        if (SDL_SetClipboardText(text.c_str()) != 0)
            GetLogger()->error("Can't set the clipboard text: {}", SDL_GetError());
    });
}

int AppCoreLinux::systemCursorFor(std::uint32_t cursorType)
{
    // SDL has one hand: open, closed and pointing hands all show it.
    static const int cursors[] = {SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_HAND,   SDL_SYSTEM_CURSOR_HAND,
                                  SDL_SYSTEM_CURSOR_HAND,      SDL_SYSTEM_CURSOR_SIZEWE, SDL_SYSTEM_CURSOR_SIZENS,
                                  SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_IBEAM,  SDL_SYSTEM_CURSOR_NO};
    return cursorType < std::size(cursors) ? cursors[cursorType] : -1;
}

void AppCoreLinux::applyCursor()
{
    const auto type = static_cast<std::uint32_t>(getCursor());
    if (type == m_appliedCursor)
        return;
    m_appliedCursor = type;
    m_cursorLocked.store(type != 0);
    const int cursor = systemCursorFor(type);
    if (cursor < 0) {
        GetLogger()->error("Unhandled cursor type: {}", type);
        return;
    }
    std::shared_ptr<const MainThreadDispatcher> dispatcher;
    {
        std::lock_guard<std::mutex> guard(m_mainThreadMutex);
        dispatcher = m_mainDispatcher;
    }
    if (!dispatcher)
        return;
    (*dispatcher)([cursor] {
        // Touched on the main thread only. SDL frees every cursor itself when video shuts down.
        static std::array<SDL_Cursor*, SDL_NUM_SYSTEM_CURSORS> cache {};
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
            return;
        auto& made = cache[static_cast<std::size_t>(cursor)];
        if (!made)
            made = SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(cursor));
        if (made)
            SDL_SetCursor(made);
    });
}

} // namespace F2
