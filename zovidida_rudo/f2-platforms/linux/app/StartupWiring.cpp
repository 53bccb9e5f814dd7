#include "f2-platforms/linux/app/StartupWiring.h"

#include <chrono>

#include "f2/core/http/CookieJar.h"
#include "f2/core/http/HTTPCache.h"
#include "f2/core/http/curl/CurlRequestManager.h"
#include "f2/core/imageresizing/internal/HTTPCacheLookup.h"
#include "f2/core/websocket/WebSocket.h"
#include "f2/json/JsonConversions.h"
#include "f2/media/native/FramePacing.h"
#include "f2/media/streams/HTTPMediaStream.h"
#include "mv/utils/DateUtils.h"
#include "f2/renderer/api/SwapChain.h"
#include "mv/utils/MVLocalization.h"

namespace F2::shell {

void applyStartupLanguage(const std::string& systemLocale)
{
    const std::string language = systemLocale.substr(0, systemLocale.find_first_of("-_"));
    MVLocalization::setCurrentLanguage(language.empty() ? std::string("en") : language);
}

void connectFramePacing(renderer::api::ISwapChain* swapChain)
{
    using media::players::FramePacing;
    if (!swapChain) {
        FramePacing::SetVSyncDelaySlot({});
        return;
    }
    FramePacing::SetVSyncDelaySlot([swapChain](bool installed) {
        if (!installed) {
            swapChain->setVSyncDelayFunction({});
            return;
        }
        // Read through FramePacing every frame, so a player that goes is never called.
        swapChain->setVSyncDelayFunction([] { return std::chrono::microseconds(FramePacing::VSyncDelay()); });
    });
}

namespace {

bool readDateText(const std::string& text, long long& microseconds)
{
    bool ok = false;
    const DateUtils::TimePoint point = DateUtils::ParseJSONDate(text, &ok);
    if (!ok || point == DateUtils::InvalidTimePoint)
        return false;
    microseconds = point.time_since_epoch().count();
    return true;
}

// The resized-image cache's question, answered by the HTTP disk cache.
class DiskCacheLookup final : public ImageResizing::IHTTPCacheLookup {
public:
    explicit DiskCacheLookup(core::http::HTTPCache& cache) : m_cache(cache) {}
    bool hasValidItem(const std::string& url, const std::string& filePath) override
    {
        return m_cache.hasValidItem(url, filePath);
    }

private:
    core::http::HTTPCache& m_cache;
};

} // namespace

void installDateTextReader()
{
    json::SetDateTextReader(&readDateText);
}

NetworkServices::NetworkServices(core::http::CookieJar* jar, core::http::HTTPCache* cache)
    : m_manager(std::make_unique<core::http::curl::CurlRequestManager>(jar, cache))
{
    media::streams::HTTPMediaStream::SetDefaultRequestManager(m_manager.get());
    ImageResizing::SetHTTPCacheLookup(std::make_shared<DiskCacheLookup>(*m_manager->getHTTPCache()));
    core::http::CookieJar* cookies = m_manager->getCookieJar();
    WebSocket::SetDefaultCookieProvider([cookies](const std::string& url) { return cookieHeader(*cookies, url); });
}

NetworkServices::~NetworkServices()
{
    WebSocket::SetDefaultCookieProvider({});
    ImageResizing::SetHTTPCacheLookup(nullptr);
    media::streams::HTTPMediaStream::SetDefaultRequestManager(nullptr);
}

std::string NetworkServices::cookieHeader(core::http::CookieJar& jar, const std::string& url)
{
    std::string text;
    for (const auto& cookie : jar.cookiesForURL(core::http::URL(url))) {
        if (!text.empty())
            text += "; ";
        text += cookie.getName() + "=" + cookie.getValue();
    }
    return text;
}

} // namespace F2::shell
