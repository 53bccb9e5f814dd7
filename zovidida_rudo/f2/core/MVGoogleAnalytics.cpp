#include "f2/core/MVGoogleAnalytics.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "mv/utils/MVLocalization.h"
#include "mv/utils/MVStringUtils.h"

namespace F2 {

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

std::string urandomBytes(int count)
{
    std::string bytes;
    if (count <= 0)
        return bytes;
    std::FILE* source = std::fopen("/dev/urandom", "rb");
    if (!source)
        return bytes;
    bytes.resize(static_cast<std::size_t>(count));
    if (std::fread(bytes.data(), 1, bytes.size(), source) != bytes.size())
        bytes.clear();
    std::fclose(source);
    return bytes;
}

} // namespace

MVGoogleAnalytics::MVGoogleAnalytics()
{
    m_platform.randomKey = urandomBytes;
}

MVGoogleAnalytics& MVGoogleAnalytics::instance()
{
    static MVGoogleAnalytics analytics;
    return analytics;
}

void MVGoogleAnalytics::setPlatform(Platform platform)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_platform = std::move(platform);
}

void MVGoogleAnalytics::setSender(Sender sender)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_sender = std::move(sender);
}

void MVGoogleAnalytics::setCollectionEndpoint(const std::string& endpoint)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_collectionEndpoint = endpoint;
}

void MVGoogleAnalytics::setUserAgent(const std::string& userAgent)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_userAgent = userAgent;
}

void MVGoogleAnalytics::setDefaultEventCategory(const std::string& category)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_defaultEventCategory = category;
}

void MVGoogleAnalytics::init(const std::string& appName, const std::string& trackingId, const std::string& clientId,
                             const std::string& userId)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_trackingId = trackingId;
    if (!clientId.empty())
        m_clientId = clientId;
    if (!userId.empty())
        m_userId = userId;
    if (std::string language = MVLocalization::currentLanguage(); !language.empty())
        m_userLanguage = std::move(language);
    unsigned pixelWidth = 0, pixelHeight = 0, width = 0, height = 0;
    if (m_platform.screen && m_platform.screen(pixelWidth, pixelHeight, width, height)) {
        m_screenResolution = std::to_string(pixelWidth) + "x" + std::to_string(pixelHeight);
        m_viewportSize = std::to_string(width) + "x" + std::to_string(height);
    }
    m_applicationName = appName;
    const std::string appId = m_platform.applicationId ? m_platform.applicationId() : std::string();
    const std::string appVersion = m_platform.applicationVersion ? m_platform.applicationVersion() : std::string();
    if (!appId.empty())
        m_applicationId = appId;
    if (!appVersion.empty())
        m_applicationVersion = appVersion;
}

void MVGoogleAnalytics::setApplicationInfo(const std::string& appId, const std::string& appVersion)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!appId.empty())
        m_applicationId = appId;
    if (!appVersion.empty())
        m_applicationVersion = appVersion;
}

std::string MVGoogleAnalytics::randomHexDigits(int count)
{
    std::function<std::string(int)> randomKey;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        randomKey = m_platform.randomKey;
    }
    const std::string bytes = randomKey ? randomKey(count) : std::string();
    std::string digits(static_cast<std::size_t>(count), '0');
    for (int i = 0; i < count; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const unsigned nibble = index < bytes.size() ? static_cast<unsigned char>(bytes[index]) & 0x0Fu
                                                     : static_cast<unsigned>(std::rand() % 16);
        digits[index] = kHexDigits[nibble];
    }
    return digits;
}

std::string MVGoogleAnalytics::generateRandomUUID()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    std::string uuid = randomHexDigits(36);
    for (const std::size_t dash : {8u, 13u, 18u, 23u})
        uuid[dash] = '-';
    return uuid;
}

std::string MVGoogleAnalytics::generateRandomUserID()
{
    return randomHexDigits(23);
}

std::string MVGoogleAnalytics::getCommonParams() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return commonParamsLocked();
}

std::string MVGoogleAnalytics::commonParamsLocked() const
{
    std::string params = "v=" + m_protocolVersion + "&tid=" + m_trackingId + "&z=" + std::to_string(std::rand() % 10000000) +
                         "&cid=" + m_clientId + "&uid=" + m_userId;
    if (!m_userAgent.empty())
        params += "&ua=" + MVStringUtils::urlEncode(m_userAgent);
    params += "&sr=" + m_screenResolution + "&vp=" + m_viewportSize + "&ul=" + m_userLanguage +
              "&an=" + MVStringUtils::urlEncode(m_applicationName) + "&aid=" + MVStringUtils::urlEncode(m_applicationId) +
              "&av=" + MVStringUtils::urlEncode(m_applicationVersion) + "&ds=app";
    return params;
}

void MVGoogleAnalytics::reportView(const std::string& screenName)
{
    std::string hit;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_trackingId.empty() || screenName.empty())
            return;
        hit = "&t=screenview&cd=" + MVStringUtils::urlEncode(screenName) + "&" + commonParamsLocked();
    }
    send(hit);
}

void MVGoogleAnalytics::reportEvent(const std::string& category, const std::string& action, const std::string& label,
                                    int value)
{
    std::string hit;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_trackingId.empty())
            return;
        const std::string& eventCategory = category.empty() ? m_defaultEventCategory : category;
        hit = "t=event&ec=" + MVStringUtils::urlEncode(eventCategory) + "&ea=" + MVStringUtils::urlEncode(action) +
              "&el=" + MVStringUtils::urlEncode(label) + "&ev=" + std::to_string(value) + "&" + commonParamsLocked();
    }
    send(hit);
}

void MVGoogleAnalytics::reportSocial(const std::string& action, const std::string& network, const std::string& target)
{
    std::string hit;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_trackingId.empty())
            return;
        hit = commonParamsLocked() + "&t=social&sa=" + MVStringUtils::urlEncode(action) +
              "&sn=" + MVStringUtils::urlEncode(network) + "&st=" + MVStringUtils::urlEncode(target);
    }
    send(hit);
}

void MVGoogleAnalytics::send(const std::string& hit)
{
    Sender sender;
    std::string endpoint;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        sender = m_sender;
        endpoint = m_collectionEndpoint;
    }
    // Called outside the lock: a sender may report back into this object.
    if (sender)
        sender(endpoint, hit);
}

std::string MVGoogleAnalytics::clientId() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_clientId;
}

std::string MVGoogleAnalytics::userId() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_userId;
}

std::string MVGoogleAnalytics::collectionEndpoint() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_collectionEndpoint;
}

} // namespace F2
