#include "f2-platforms/linux/AppCoreLinux.h"

#include <dlfcn.h>
#include <limits.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "f2-platforms/linux/AppHostLinux.h"
#include "f2-platforms/linux/PlatformInfo.h"
#include "f2/core/LocalStorage.h"
#include "f2/core/MVGoogleAnalytics.h"
#include "mv/data/MVFileStore.h"
#include "mv/data/MVInputFileStream.h"
#include "mv/io/Directory.h"
#include "mv/io/File.h"
#include "mv/io/Path.h"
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
    pid_t child = 0;
    const int error = ::posix_spawn(&child, executable.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        GetLogger()->error("Can't start '{}': {}", executable, std::strerror(error));
        return false;
    }
    return true;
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
      m_relaunch(std::move(options.relaunch))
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

std::string AppCoreLinux::saveRelauncher(const std::string& tool)
{
    const std::string target = io::Path::makePath(io::Path::temporaryPath(), io::File::completeBaseName(tool));
    return io::File::copySync(tool, target) ? target : tool;
}

bool AppCoreLinux::startRelaunchTool(const std::string& tool, const std::string& bundleDirectory, long processId)
{
    if (!io::File::isExists(tool))
        return false;
    const std::string pid = std::to_string(processId);
    std::vector<char*> argv = {const_cast<char*>(tool.c_str()), const_cast<char*>(bundleDirectory.c_str()),
                               const_cast<char*>(pid.c_str()), nullptr};
    pid_t child = 0;
    const int error = ::posix_spawn(&child, tool.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        GetLogger()->error("Can't start '{}': {}", tool, std::strerror(error));
        return false;
    }
    return true;
}

void AppCoreLinux::restart()
{
    const std::string executable = io::Path::executablePath();
    const std::string contents =
        io::Path::parentPathWithoutTrailingSlash(io::Path::parentPathWithoutTrailingSlash(executable));
    const std::string bundle = io::Path::parentPathWithoutTrailingSlash(contents);
    const std::string bundled = io::Path::makePath(contents, "Resources", "relaunch");
    const std::string tool = saveRelauncher(bundled);
    if (!io::File::isExists(tool))
        return;
    // The copy may have lost its execute bit.
    if (tool != bundled)
        ::chmod(tool.c_str(), 0700);
    startRelaunchTool(tool, bundle, static_cast<long>(::getpid()));
}

} // namespace F2
