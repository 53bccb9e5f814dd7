#include "f2/core/http/Cookie.h"

#include <algorithm>
#include <cctype>

#include "mv/utils/DateUtils.h"
#include "mv/utils/MVStringUtils.h"
#include "mv/utils/log/Logger.h"

namespace F2::core::http {

namespace {

bool equalsNoCase(const std::string& a, const char* b)
{
    const std::string_view other(b);
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A literal address never covers other hosts, whatever its dots look like.
bool isAddressLiteral(const std::string& host)
{
    if (host.find(':') != std::string::npos)
        return true;
    return !host.empty()
        && std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// Without a public-suffix list, a name with no inner dot ("com", "localhost") is treated as
// one that no cookie may cover beyond itself.
bool isBareLabel(const std::string& domain)
{
    return domain.find('.') == std::string::npos;
}

bool isSecureScheme(const std::string& scheme)
{
    return scheme == "https" || scheme == "wss";
}

Cookie::TimePoint nowMicros()
{
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

// now + seconds, saturated so that a huge max-age never wraps into the past or the future.
Cookie::TimePoint addSeconds(Cookie::TimePoint now, long long seconds)
{
    constexpr long long kMicros = 1'000'000;
    const long long base = now.time_since_epoch().count();
    const long long room = std::numeric_limits<int64_t>::max() - base;
    if (seconds > 0 && seconds > room / kMicros)
        return Cookie::NeverExpires;
    if (seconds < 0 && seconds < -(base / kMicros))
        return Cookie::TimePoint{};
    return Cookie::TimePoint{std::chrono::microseconds(base + seconds * kMicros)};
}

} // namespace

Cookie::Cookie(std::string name, std::string value) : m_name(std::move(name)), m_value(std::move(value)) {}

void Cookie::setValue(const std::string& text)
{
    m_value = MVStringUtils::urlDecode(text);
}

void Cookie::setPath(const std::string& path)
{
    if (path.empty())
        m_path.assign(1, '/');
    else if (path.size() >= 2 && path.back() == '/')
        m_path.assign(path, 0, path.size() - 1);
    else
        m_path = path;
}

bool Cookie::hasExpired()
{
    if (!m_expired && nowMicros() >= m_expirationTime)
        m_expired = true;
    return m_expired;
}

void Cookie::setSameSite(SameSitePolicy policy)
{
    m_sameSite = policy;
    if (policy == SameSiteStrict)
        m_httpsOnly = true;
}

void Cookie::normalize(const URL& url)
{
    if (m_domain.empty())
        m_domain = url.getHost();
    if (m_path.empty())
        setPath(url.getPath());
}

bool Cookie::hasSameIdentifier(const Cookie& other) const
{
    return m_name == other.m_name && m_domain == other.m_domain && m_path == other.m_path;
}

bool Cookie::operator==(const Cookie& other) const
{
    return hasSameIdentifier(other) && m_value == other.m_value && m_expirationTime == other.m_expirationTime;
}

std::optional<Cookie> Cookie::Parse(const URL& url, const std::string& header)
{
    const std::vector<std::string> segments = MVStringUtils::split(header, ";");
    const size_t equals = segments.front().find('=');
    if (equals == std::string::npos) {
        F2::GetLogger()->error("Invalid cookie: {}", header);
        return std::nullopt;
    }

    Cookie cookie(MVStringUtils::trim(std::string_view(segments.front()).substr(0, equals)), std::string());
    cookie.setValue(MVStringUtils::trim(std::string_view(segments.front()).substr(equals + 1)));

    const std::string host = url.getHost();
    for (size_t i = 1; i < segments.size(); ++i) {
        const std::string& segment = segments[i];
        const size_t eq = segment.find('=');
        if (eq == std::string::npos) {
            if (equalsNoCase(MVStringUtils::trim(segment), "secure")) {
                // A plain-text answer must not plant cookies meant only for encrypted ones.
                if (!isSecureScheme(url.getScheme())) {
                    F2::GetLogger()->debug("Secure cookie over an insecure connection: {}", header);
                    return std::nullopt;
                }
                cookie.setHTTPSOnly(true);
            }
            continue;
        }
        const std::string name = MVStringUtils::trim(std::string_view(segment).substr(0, eq));
        const std::string value = MVStringUtils::trim(std::string_view(segment).substr(eq + 1));
        if (equalsNoCase(name, "domain")) {
            const std::string d = (!value.empty() && value.front() == '.') ? value.substr(1) : value;
            std::string dotted(1, '.');
            dotted += d;
            const bool hostMatches = !d.empty() && (host == d || endsWith(host, dotted));
            if (!hostMatches || ((isAddressLiteral(host) || isBareLabel(d)) && host != d)) {
                F2::GetLogger()->debug("Invalid domain attribute: {}", header);
                return std::nullopt;
            }
            // An address or a bare name may only name itself: the cookie stays host-only.
            cookie.setDomain((isAddressLiteral(host) || isBareLabel(d)) ? host : dotted);
        } else if (equalsNoCase(name, "path")) {
            cookie.setPath(value);
        } else if (equalsNoCase(name, "max-age")) {
            cookie.setExpirationTime(addSeconds(nowMicros(), MVStringUtils::toLongLong(value)));
        } else if (equalsNoCase(name, "expires")) {
            if (cookie.getExpirationTime() == NeverExpires)
                cookie.setExpirationTime(F2::DateUtils::ParseHTTPDate(value));
        }
    }
    cookie.normalize(url);
    return cookie;
}

bool Cookie::matchesURL(const URL& url)
{
    if (hasExpired() || m_domain.empty())
        return false;
    if (m_httpsOnly && !isSecureScheme(url.getScheme()))
        return false;

    const std::string host = url.getHost();
    if (m_domain.front() == '.') {
        const std::string bare = m_domain.substr(1);
        // A domain cookie never covers every host under a bare name or an address.
        const bool mayCoverOthers = !bare.empty() && !isBareLabel(bare) && !isAddressLiteral(host);
        if (host != bare && !(mayCoverOthers && endsWith(host, m_domain)))
            return false;
    } else if (host != m_domain) {
        return false;
    }

    const std::string cookiePath = getPath();
    const std::string urlPath = url.getPath();
    return urlPath.find(cookiePath) != std::string::npos || (urlPath.empty() && cookiePath == "/");
}

} // namespace F2::core::http
