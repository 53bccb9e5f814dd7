#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace F2 {

// Composes measurement-protocol (version 1) hits: screen views, events and social
// interactions, each followed by a common block naming the property, client, user, screen
// and application. Hits go to the installed sender; without one (the default) no hit
// leaves the process.
//
// Threads: the main controller drives it; the mutex makes the composed fields safe to set
// and read from other threads as well.
class MVGoogleAnalytics {
public:
    // What the composer needs of the platform; any part may be left empty.
    struct Platform {
        // n random bytes (the platform core's generateRandomKey); empty when none.
        std::function<std::string(int)> randomKey;
        std::function<std::string()> applicationId;
        std::function<std::string()> applicationVersion;
        // Pixel and logical size of the screen; false when unknown.
        std::function<bool(unsigned& pixelWidth, unsigned& pixelHeight, unsigned& width, unsigned& height)> screen;
    };

    // Posts one hit body to the collection endpoint.
    using Sender = std::function<void(const std::string& endpoint, const std::string& hit)>;

    MVGoogleAnalytics();

    // The process-wide instance, created on first use.
    static MVGoogleAnalytics& instance();

    void setPlatform(Platform platform);
    void setSender(Sender sender);
    void setCollectionEndpoint(const std::string& endpoint);
    void setUserAgent(const std::string& userAgent);
    void setDefaultEventCategory(const std::string& category);

    void init(const std::string& appName, const std::string& trackingId, const std::string& clientId,
              const std::string& userId);
    void setApplicationInfo(const std::string& appId, const std::string& appVersion);

    std::string generateRandomUUID();
    std::string generateRandomUserID();

    std::string getCommonParams() const;

    void reportView(const std::string& screenName);
    void reportEvent(const std::string& category, const std::string& action, const std::string& label, int value);
    void reportSocial(const std::string& action, const std::string& network, const std::string& target);

    void send(const std::string& hit);

    std::string clientId() const;
    std::string userId() const;
    std::string collectionEndpoint() const;

private:
    std::string commonParamsLocked() const;
    std::string randomHexDigits(int count);

    mutable std::mutex m_mutex;
    Platform m_platform;
    Sender m_sender;

    std::string m_userAgent;
    std::string m_clientId;
    std::string m_userId;
    std::string m_defaultEventCategory;
    // HTTPS, unlike the plain-HTTP address of the public protocol: hits carry the user id.
    std::string m_collectionEndpoint = "https://stats.kestrel.example/collect";
    std::string m_protocolVersion = "1";
    std::string m_trackingId;
    std::string m_screenResolution = "1x1";
    std::string m_viewportSize = "1x1";
    std::string m_userLanguage = "en";
    std::string m_applicationName = "APP";
    std::string m_applicationId = "com.app.my";
    std::string m_applicationVersion = "1.0";
};

} // namespace F2
