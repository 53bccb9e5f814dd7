#include "brand/Brand.h"

#include <strings.h>

#include <algorithm>

#include "mv/io/FileVersionInfo.h"
#include "mv/io/Path.h"

namespace F2 {

std::int32_t PlatformId::Unknown() { return 0; }
std::int32_t PlatformId::Osx() { return 351; }
std::int32_t PlatformId::Windows() { return 353; }
std::int32_t PlatformId::Web() { return 352; }
std::int32_t PlatformId::Linux() { return 0; }
std::int32_t PlatformId::WebMobile() { return 355; }
std::int32_t PlatformId::PWAAndroid() { return 352; }
std::int32_t PlatformId::PWAIos() { return 352; }

const char* const BrandName = "kestrel";

bool less_case_insensivity::operator()(const std::string& left, const std::string& right) const
{
    return ::strcasecmp(left.c_str(), right.c_str()) < 0;
}

// The trading and statistics hosts are placeholders of the reserved ".example" domain; a
// release build sets the real ones through the start-up configuration.
const std::string ServerInfo::hostName = "trade.kestrel.example";
const std::string ServerInfo::protocol = "https:";
const std::string ServerInfo::urlSocket = "trade.kestrel.example";
const std::string ServerInfo::protocolSocket = "wss";
const std::string ServerInfo::portSocket = "443";
const std::string ServerInfo::statsUrl = "https://stats.kestrel.example/";
const std::string ServerInfo::currentApi = "/api/v1/";
const std::string ServerInfo::oldUpdateServiceName = "a";
const std::string ServerInfo::oldUpdateServiceId = "com.kestrel.noop";
const std::string ServerInfo::oldUpdateServicePlistName = "com.kestrel.noop.plist";
const std::string ServerInfo::updateServiceName = "KestrelUpdateService";
const std::string ServerInfo::updateServiceId = "com.kestrel.updateservice";
const std::string ServerInfo::updateServicePlistName = "com.kestrel.updateservice.plist";
const std::string ServerInfo::updateTaskId = "com.kestrel.updatetask";
const std::string ServerInfo::updateTaskPlistName = "com.kestrel.updatetask.plist";
const std::string ServerInfo::updateServiceDescription =
    "A service that keeps your {} platform up to date. If this service is disabled or stopped, your client will "
    "not stay up to date, and some features may not work.";
const std::string ServerInfo::updateTaskDescription =
    "A task that keeps your {} platform up to date. If this task is disabled or stopped, your client will not "
    "stay up to date, and some features may not work.";
const std::string ServerInfo::lockFileName = "update";
const std::string ServerInfo::noDaemonModeKey = "--nodaemon";
bool ServerInfo::debugLog = false;
bool ServerInfo::develPanel = false;
std::uint64_t ServerInfo::versionToUpdate = 0;

namespace {

const CaseInsensitiveSet& services()
{
    static const CaseInsensitiveSet set = {"KestrelUpdateService"};
    return set;
}

const CaseInsensitiveSet& auxiliaryProcesses()
{
    static const CaseInsensitiveSet set = {"Contents/Library/LoginItems/Kestrel.app/Contents/MacOS/kestreltray"};
    return set;
}

std::string sharedFolder(const char* name)
{
    return io::Path::makePath(io::Path::makePath(io::osxCacheDirectory(), "Kestrel"), name) + "/";
}

} // namespace

std::string UpdateSystem::cacheDirectory() { return sharedFolder("cache"); }
std::string UpdateSystem::temporaryDirectoryPath() { return sharedFolder("temp"); }
std::string UpdateSystem::backupDirectory() { return sharedFolder("backup"); }
std::string UpdateSystem::updateDirectory() { return sharedFolder("updates"); }

std::string UpdateSystem::getExecutablePath()
{
    return io::Path::executablePath();
}

std::string UpdateSystem::getBundlePath()
{
    return io::Path::parentPath(getExecutablePath());
}

std::string UpdateSystem::getClientExeFileName()
{
    return "Kestrel";
}

bool UpdateSystem::isService(const std::string& path)
{
    return services().count(io::Path::fileName(path)) != 0;
}

CaseInsensitiveSet UpdateSystem::getAuxiliaryProcesses()
{
    return auxiliaryProcesses();
}

bool UpdateSystem::isAuxiliaryProcess(const std::string& path)
{
    return auxiliaryProcesses().count(path) != 0;
}

std::string UpdateSystem::getFileVersion(const std::string& path)
{
    std::string version = io::FileVersionInfo(path).productVersion();
    std::replace(version.begin(), version.end(), '.', '_');
    return version;
}

std::string UpdateSystem::getFallbackDomain(const std::string& host)
{
    return host.rfind("int.", 0) == 0 ? "int." + ServerInfo::hostName : ServerInfo::hostName;
}

} // namespace F2
