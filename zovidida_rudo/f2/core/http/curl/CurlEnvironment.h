#pragma once

#include <functional>
#include <string>

namespace F2::core::http {
class IRequestManager;
}

namespace F2::core::http::curl {

// What the HTTP layer reads of the application around it: the configured proxy, the
// fallback-endpoint rewriting, the automation switch for the traffic recorder, the main
// host and the process's request manager. The application sets these at start; each has
// a neutral default so the layer also runs on its own (tests, tools).
//
// Threads: setters are meant for start-up; getters may run on any thread.
namespace environment {

void setProxy(const std::string& proxy);
std::string proxy();

// Rewrites a URL text to the currently chosen fallback endpoints; unset keeps it.
void setURLResolver(std::function<std::string(const std::string&)> resolver);
std::string resolveURL(const std::string& url);

// Whether exchanges feed the traffic recorder.
void setTrafficSnifferEnabled(bool enabled);
bool trafficSnifferEnabled();

// The main host as scheme with its colon ("https:") and host name.
void setMainHost(const std::string& protocol, const std::string& hostName);
std::string mainHostProtocol();
std::string mainHostName();

// A CA bundle to verify servers against in place of the system's; empty for the system's.
void setCAInfo(const std::string& path);
std::string caInfo();

// Responses whose body exceeds this many bytes fail; 0 means no limit.
void setMaxBodySize(unsigned long long bytes);
unsigned long long maxBodySize();

// A transfer slower than bytesPerSecond for `seconds` in a row ends with a time-out (a
// server that stops sending must not hold a worker for ever); 0 bytes per second turns the
// check off. Default: 1 byte per second over 60 seconds.
void setLowSpeedLimit(long bytesPerSecond, long seconds);
long lowSpeedBytesPerSecond();
long lowSpeedSeconds();

void setRequestManager(IRequestManager* manager);
IRequestManager* requestManager();

} // namespace environment

} // namespace F2::core::http::curl
