#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "f2/core/http/Cookie.h"
#include "f2/core/http/URL.h"

namespace F2::core::http {

// The process's in-memory cookie store, shared by every HTTP exchange and the WebSocket
// handshake (one instance through VSingletonHolder<CookieJar>). Every operation is atomic;
// nothing is written to disk.
class CookieJar {
public:
    virtual ~CookieJar() = default;

    // Copies of the cookies to send to url, in storage order.
    std::vector<Cookie> cookiesForURL(const URL& url);

    // At most this many cookies per domain and in all; a new cookie beyond either evicts
    // the oldest stored one of its domain (or of the jar).
    static constexpr size_t kMaxCookiesPerDomain = 50;
    static constexpr size_t kMaxCookies = 3000;

    // Updates a stored cookie of the same identifier, else appends the cookie; refuses one
    // with an empty name, value or domain.
    bool setCookie(const Cookie& cookie);
    bool setCookie(const std::optional<Cookie>& cookie);
    // Replaces the stored cookie of the same identifier in place; an expired cookie removes it.
    bool updateCookie(const Cookie& cookie);
    bool updateCookie(const std::optional<Cookie>& cookie);
    // Removes the first stored cookie equal to it (identifier, value and expiry).
    bool deleteCookie(const Cookie& cookie);
    bool deleteCookie(const std::optional<Cookie>& cookie);
    // Same identifier and value, whatever the expiry.
    bool hasCookie(const Cookie& cookie);
    bool hasCookie(const std::optional<Cookie>& cookie);

private:
    std::recursive_mutex m_mutex;
    std::vector<Cookie> m_cookies;
};

} // namespace F2::core::http
