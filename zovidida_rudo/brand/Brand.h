#pragma once

#include <cstdint>
#include <set>
#include <string>

// Constants that tie this build to its brand and to the update system. The client, the
// update service and the update task link the same module, so all three agree on every
// name and path here. The update-protocol words, the service socket, the file filter and
// the client parameter names live beside the update client (f2/core/UpdateSystem.h).
namespace F2 {

// Platform identifiers the servers expect.
namespace PlatformId {
std::int32_t Unknown();
std::int32_t Osx();
std::int32_t Windows();
std::int32_t Web();
std::int32_t Linux();
std::int32_t WebMobile();
std::int32_t PWAAndroid();
std::int32_t PWAIos();
} // namespace PlatformId

// The build's lower-case brand word.
extern const char* const BrandName;
// The brand's identifier on the servers.
constexpr int BrandId = 44;

// Case-insensitive ordering for the process sets (file names on a case-insensitive disk).
struct less_case_insensivity {
    bool operator()(const std::string& left, const std::string& right) const;
};

using CaseInsensitiveSet = std::set<std::string, less_case_insensivity>;

// Server endpoints and update-system names. The endpoint values are defaults only: the
// start-up configuration may replace them.
namespace ServerInfo {
extern const std::string hostName;
extern const std::string protocol;
extern const std::string urlSocket;
extern const std::string protocolSocket;
extern const std::string portSocket;
extern const std::string statsUrl;
extern const std::string currentApi;
extern const std::string oldUpdateServiceName;
extern const std::string oldUpdateServiceId;
extern const std::string oldUpdateServicePlistName;
extern const std::string updateServiceName;
extern const std::string updateServiceId;
extern const std::string updateServicePlistName;
extern const std::string updateTaskId;
extern const std::string updateTaskPlistName;
// "{}" takes the product name.
extern const std::string updateServiceDescription;
extern const std::string updateTaskDescription;
extern const std::string lockFileName;
extern const std::string noDaemonModeKey;
extern bool debugLog;
extern bool develPanel;
extern std::uint64_t versionToUpdate;
} // namespace ServerInfo

namespace UpdateSystem {
// Folders the update system shares, under the user's cache folder; each ends with "/".
std::string cacheDirectory();
std::string temporaryDirectoryPath();
std::string backupDirectory();
std::string updateDirectory();
std::string getExecutablePath();
// The executable's folder, with its trailing slash.
std::string getBundlePath();
std::string getClientExeFileName();
// True when the path's file name is one of the update services (any letter case).
bool isService(const std::string& path);
CaseInsensitiveSet getAuxiliaryProcesses();
// True when the whole bundle-relative path is an auxiliary process (any letter case).
bool isAuxiliaryProcess(const std::string& path);
// The product version of the bundle at path with '.' replaced by '_'; empty without one.
std::string getFileVersion(const std::string& path);
// The trading host, under "int." when the given host is an integration host.
std::string getFallbackDomain(const std::string& host);
} // namespace UpdateSystem

} // namespace F2
