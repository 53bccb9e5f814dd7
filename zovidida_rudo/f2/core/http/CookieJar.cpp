#include "f2/core/http/CookieJar.h"

#include <algorithm>
#include <cctype>

namespace F2::core::http {

namespace {

// The domain a cookie counts against: its domain without the leading dot, in lower case.
std::string domainKey(const Cookie& cookie)
{
    std::string key = cookie.getDomain();
    if (!key.empty() && key.front() == '.')
        key.erase(0, 1);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

} // namespace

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
    // Storage order is age order: the first cookie of the domain is its oldest.
    const std::string key = domainKey(cookie);
    const auto sameDomain = [&key](const Cookie& c) { return domainKey(c) == key; };
    if (static_cast<size_t>(std::count_if(m_cookies.begin(), m_cookies.end(), sameDomain)) >= kMaxCookiesPerDomain)
        m_cookies.erase(std::find_if(m_cookies.begin(), m_cookies.end(), sameDomain));
    if (m_cookies.size() >= kMaxCookies)
        m_cookies.erase(m_cookies.begin());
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
