#include "f2/core/http/curl/CurlEnvironment.h"

#include <atomic>
#include <mutex>

namespace F2::core::http::curl::environment {

namespace {

struct Settings {
    std::mutex mutex;
    std::string proxy;
    std::function<std::string(const std::string&)> resolver;
    std::string protocol = "https:";
    std::string hostName;
    std::string caInfo;
};

Settings& settings()
{
    static auto* instance = new Settings();
    return *instance;
}

std::atomic<bool> g_snifferEnabled{false};
// Far above any answer the client expects, low enough that a hostile server cannot exhaust memory.
std::atomic<unsigned long long> g_maxBodySize{512ull * 1024 * 1024};
std::atomic<long> g_lowSpeedBytes{1};
std::atomic<long> g_lowSpeedSeconds{60};
std::atomic<IRequestManager*> g_requestManager{nullptr};

} // namespace

void setProxy(const std::string& proxy)
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().proxy = proxy;
}

std::string proxy()
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    return settings().proxy;
}

void setURLResolver(std::function<std::string(const std::string&)> resolver)
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().resolver = std::move(resolver);
}

std::string resolveURL(const std::string& url)
{
    std::function<std::string(const std::string&)> resolver;
    {
        std::lock_guard<std::mutex> lock(settings().mutex);
        resolver = settings().resolver;
    }
    return resolver ? resolver(url) : url;
}

void setTrafficSnifferEnabled(bool enabled)
{
    g_snifferEnabled = enabled;
}

bool trafficSnifferEnabled()
{
    return g_snifferEnabled;
}

void setMainHost(const std::string& protocol, const std::string& hostName)
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().protocol = protocol;
    settings().hostName = hostName;
}

std::string mainHostProtocol()
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    return settings().protocol;
}

std::string mainHostName()
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    return settings().hostName;
}

void setCAInfo(const std::string& path)
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    settings().caInfo = path;
}

std::string caInfo()
{
    std::lock_guard<std::mutex> lock(settings().mutex);
    return settings().caInfo;
}

void setMaxBodySize(unsigned long long bytes)
{
    g_maxBodySize = bytes;
}

unsigned long long maxBodySize()
{
    return g_maxBodySize;
}

void setLowSpeedLimit(long bytesPerSecond, long seconds)
{
    g_lowSpeedBytes = bytesPerSecond > 0 ? bytesPerSecond : 0;
    g_lowSpeedSeconds = seconds > 0 ? seconds : 1;
}

long lowSpeedBytesPerSecond()
{
    return g_lowSpeedBytes;
}

long lowSpeedSeconds()
{
    return g_lowSpeedSeconds;
}

void setRequestManager(IRequestManager* manager)
{
    g_requestManager = manager;
}

IRequestManager* requestManager()
{
    return g_requestManager;
}

} // namespace F2::core::http::curl::environment
