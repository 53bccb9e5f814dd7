#include "f2/core/http/CookieJar.h"

#include <algorithm>

namespace F2::core::http {

std::vector<Cookie> CookieJar::cookiesForURL(const URL& url)
{
    std::lock_guard lock(m_mutex);
    std::vector<Cookie> result;
    for (Cookie& cookie : m_cookies) {
        if (cookie.matchesURL(url))
            result.push_back(cookie);
    }
    return result;
}

bool CookieJar::setCookie(const Cookie& cookie)
{
    std::lock_guard lock(m_mutex);
    if (updateCookie(cookie))
        return true;
    if (cookie.isEmpty() || cookie.getDomain().empty())
        return false;
    m_cookies.push_back(cookie);
    return true;
}

bool CookieJar::updateCookie(const Cookie& cookie)
{
    std::lock_guard lock(m_mutex);
    auto stored = std::find_if(m_cookies.begin(), m_cookies.end(),
                               [&cookie](const Cookie& c) { return c.hasSameIdentifier(cookie); });
    if (stored == m_cookies.end())
        return false;
    Cookie incoming = cookie;
    if (incoming.hasExpired())
        return deleteCookie(*stored);
    *stored = incoming;
    return true;
}

bool CookieJar::deleteCookie(const Cookie& cookie)
{
    std::lock_guard lock(m_mutex);
    // Copy first: the argument may be the stored cookie itself.
    const Cookie target = cookie;
    auto stored = std::find(m_cookies.begin(), m_cookies.end(), target);
    if (stored == m_cookies.end())
        return false;
    m_cookies.erase(stored);
    return true;
}

bool CookieJar::hasCookie(const Cookie& cookie)
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_cookies.begin(), m_cookies.end(), [&cookie](const Cookie& c) {
        return c.hasSameIdentifier(cookie) && c.getValue() == cookie.getValue();
    });
}

bool CookieJar::setCookie(const std::optional<Cookie>& cookie)
{
    return cookie && setCookie(*cookie);
}

bool CookieJar::updateCookie(const std::optional<Cookie>& cookie)
{
    return cookie && updateCookie(*cookie);
}

bool CookieJar::deleteCookie(const std::optional<Cookie>& cookie)
{
    return cookie && deleteCookie(*cookie);
}

bool CookieJar::hasCookie(const std::optional<Cookie>& cookie)
{
    return cookie && hasCookie(*cookie);
}

} // namespace F2::core::http
