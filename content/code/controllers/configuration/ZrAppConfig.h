#pragma once

#include <map>
#include <mutex>
#include <string>

#include "f2/core/Signal.h"

// The process-wide configuration: the values the update link needs. The texts are set at
// start-up, before the update manager starts; the proxy settings may change at any time.
class ZrAppConfig {
public:
    static inline std::string updatesUrl;
    static inline std::string gatewayApiHostHame;
    static inline std::string analyticsHostName;
    // A version to update to; empty unless set.
    static inline std::string versionToUpdate;

    // A copy, so a reader on another thread never sees a text being replaced.
    static std::string getProxyServerSettings()
    {
        std::lock_guard<std::mutex> lock(proxyMutex);
        return proxyServerSettings;
    }

    // Stores the text and raises proxyServerSettingChanged on the calling thread.
    static void setProxyServerSettings(const std::string& settings)
    {
        {
            std::lock_guard<std::mutex> lock(proxyMutex);
            proxyServerSettings = settings;
        }
        proxyServerSettingChanged.invoke();
    }

    static inline F2::signal<void()> proxyServerSettingChanged;

    // Named service endpoints, such as "[resources_endpoint]"; empty when not configured.
    static std::string getEndpoint(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(endpointsMutex);
        const auto it = endpoints.find(name);
        return it != endpoints.end() ? it->second : std::string();
    }
    static void setEndpoint(const std::string& name, const std::string& value)
    {
        std::lock_guard<std::mutex> lock(endpointsMutex);
        endpoints[name] = value;
    }

private:
    static inline std::mutex proxyMutex;
    static inline std::string proxyServerSettings;
    static inline std::mutex endpointsMutex;
    static inline std::map<std::string, std::string> endpoints;
};
