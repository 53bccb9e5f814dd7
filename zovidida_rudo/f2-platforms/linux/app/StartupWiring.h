#pragma once

#include <memory>
#include <string>

namespace F2::renderer::api {
class ISwapChain;
}
namespace F2::core::http {
class CookieJar;
class HTTPCache;
class IRequestManager;
} // namespace F2::core::http

namespace F2::shell {

// The language the texts start in: the system's ("de-AT" gives "de"). It becomes the
// translation store's locale, which message formatting follows.
void applyStartupLanguage(const std::string& systemLocale);

// Media players pace the frames through the swap chain's vsync-delay slot: while a player has
// a pacing function installed the swap chain sleeps what it returns after each frame. A null
// swap chain disconnects (before the swap chain goes).
void connectFramePacing(renderer::api::ISwapChain* swapChain);

// JSON binding reads time points from date texts with the ISO 8601 reader.
void installDateTextReader();

// The client's networking: one request manager over the process's cookie jar and HTTP disk
// cache, which media streams use; the resized-image cache asks that disk cache whether a
// downloaded root is still current; WebSockets send the jar's cookies. Installed for the
// object's life; the shell makes it at start-up and drops it at shutdown.
class NetworkServices {
public:
    // Null jar or cache: the process-wide ones.
    explicit NetworkServices(core::http::CookieJar* jar = nullptr, core::http::HTTPCache* cache = nullptr);
    ~NetworkServices();
    NetworkServices(const NetworkServices&) = delete;
    NetworkServices& operator=(const NetworkServices&) = delete;

    core::http::IRequestManager& requestManager() const { return *m_manager; }

    // The Cookie header value ("a=1; b=2") the jar holds for an address.
    static std::string cookieHeader(core::http::CookieJar& jar, const std::string& url);

private:
    std::unique_ptr<core::http::IRequestManager> m_manager;
};

} // namespace F2::shell
