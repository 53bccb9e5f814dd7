#include "f2-platforms/linux/PlatformInfo.h"

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <mbedtls/sha256.h>

#include <fmt/format.h>

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "brand/Brand.h"
#include "mv/io/File.h"
#include "mv/io/Path.h"
#include "mv/io/PropertyList.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

namespace {

const char kFallbackVersion[] = "3440.4.0774.dezovoz";
// Keeps deviceId apart from the hashes other programs derive from the same machine id.
const char kMachineIdSalt[] = "kestrel.device-id.v1:";

std::mutex gSeamMutex;
std::string gFactsRoot;
std::string gBundlePath;

timeval CPU_COUNTER_START{};
std::mutex gCpuMutex;

std::string factPath(const std::string& path)
{
    std::lock_guard<std::mutex> guard(gSeamMutex);
    return gFactsRoot.empty() ? path : gFactsRoot + path;
}

std::string readFact(const std::string& path)
{
    std::ifstream in(factPath(path), std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The value of "key" in a file of "key<separator>value" lines, trimmed and unquoted.
std::string lineValue(const std::string& text, const std::string& key, char separator)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto at = line.find(separator);
        if (at == std::string::npos || trim(line.substr(0, at)) != key)
            continue;
        std::string value = trim(line.substr(at + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

std::map<std::string, std::string> bundleInfo()
{
    std::string bundle;
    {
        std::lock_guard<std::mutex> guard(gSeamMutex);
        bundle = gBundlePath;
    }
    if (bundle.empty())
        bundle = io::Path::bundle();
    const std::string plist = io::Path::makePath(bundle, "Contents/Info.plist");
    if (!io::File::isExists(plist))
        return {};
    return io::readPropertyListStrings(io::File::load(plist).toStdString());
}

} // namespace

int PlatformInfo::osType() { return 2; }
int PlatformInfo::hostOsType() { return 5; }
std::int32_t PlatformInfo::platformId() { return PlatformId::Osx(); }
int PlatformInfo::brandId() { return BrandId; }

std::string PlatformInfo::osVersion(int*)
{
    std::string version = lineValue(readFact("/etc/os-release"), "VERSION_ID", '=');
    if (version.empty()) {
        utsname names{};
        if (::uname(&names) == 0)
            version = names.release;
    }
    return version.empty() ? "OSX_Unknown" : version;
}

std::string PlatformInfo::deviceName()
{
    std::string model = lineValue(readFact("/proc/cpuinfo"), "model name", ':');
    if (model.empty()) {
        utsname names{};
        if (::uname(&names) == 0)
            model = names.machine;
    }
    return "MAC [" + model + "]";
}

std::string PlatformInfo::applicationId()
{
    const auto info = bundleInfo();
    const auto found = info.find("CFBundleIdentifier");
    return found == info.end() ? std::string() : found->second;
}

std::string PlatformInfo::applicationName()
{
    return BrandName;
}

std::string PlatformInfo::applicationVersion()
{
    const auto info = bundleInfo();
    const auto found = info.find("CFBundleShortVersionString");
    return found == info.end() || found->second.empty() ? std::string(kFallbackVersion) : found->second;
}

std::string PlatformInfo::hashMachineId(const std::string& machineId)
{
    const std::string salted = kMachineIdSalt + machineId;
    unsigned char digest[32];
    if (mbedtls_sha256_ret(reinterpret_cast<const unsigned char*>(salted.data()), salted.size(), digest, 0) != 0)
        return {};
    std::string hex;
    hex.reserve(64);
    for (unsigned char byte : digest)
        hex += fmt::format("{:02X}", byte);
    // Shaped like the platform UUID the servers were built for (8-4-4-4-12).
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20, 12);
}

std::string PlatformInfo::deviceId()
{
    const std::string machineId = trim(readFact("/etc/machine-id"));
    return machineId.empty() ? std::string() : hashMachineId(machineId);
}

std::string PlatformInfo::deviceUserAgent()
{
    const std::string brand = BrandName;
    const std::string version = applicationVersion();
    std::string agent = !brand.empty() && !version.empty() ? fmt::format("{}/{}", brand, version) : brand + version;
    return agent + fmt::format(" ({};{};{})", osVersion(), deviceName(), "x86_64");
}

std::string PlatformInfo::deviceManufacturer()
{
    return "Apple";
}

float PlatformInfo::cpuConsumption()
{
    timeval now{};
    ::gettimeofday(&now, nullptr);
    time_t startSeconds = 0;
    {
        std::lock_guard<std::mutex> guard(gCpuMutex);
        if (CPU_COUNTER_START.tv_sec == 0 && CPU_COUNTER_START.tv_usec == 0)
            CPU_COUNTER_START = now;
        startSeconds = CPU_COUNTER_START.tv_sec;
    }
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0)
        return 0.0f;
    const auto elapsed = now.tv_sec - startSeconds;
    if (elapsed <= 0)
        return 0.0f;
    return static_cast<float>(usage.ru_utime.tv_sec * 100) / static_cast<float>(elapsed);
}

std::uint64_t PlatformInfo::memoryConsumption()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    if (!(statm >> size >> resident)) {
        GetLogger()->error("Can't get memory usage info");
        return 0;
    }
    return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

void PlatformInfo::setFactsRoot(const std::string& root)
{
    std::lock_guard<std::mutex> guard(gSeamMutex);
    gFactsRoot = root;
}

void PlatformInfo::setBundlePath(const std::string& bundle)
{
    std::lock_guard<std::mutex> guard(gSeamMutex);
    gBundlePath = bundle;
}

} // namespace F2
