#include "f2/core/http/Cookie.h"

#include <algorithm>
#include <cctype>

#include <libpsl.h>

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

// Names under which anyone may register (com, co.uk, github.io): no cookie may cover them.
// The list comes from the system's public-suffix file (the newer of it and the reader's own
// copy); without any list a name with no inner dot is taken as one.
bool isPublicSuffix(const std::string& domain)
{
    static const psl_ctx_t* const list = [] {
        const psl_ctx_t* ctx = psl_latest(nullptr);
        return ctx ? ctx : psl_builtin();
    }();
    std::string lower = domain;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!list)
        return lower.find('.') == std::string::npos;
    return psl_is_public_suffix(list, lower.c_str()) != 0;
}

// The directory of a request path: what a cookie without a Path attribute is scoped to.
std::string defaultPath(const std::string& requestPath)
{
    if (requestPath.empty() || requestPath.front() != '/')
        return "/";
    const size_t slash = requestPath.rfind('/');
    return slash == 0 ? std::string("/") : requestPath.substr(0, slash);
}

// The cookie-date form servers really send: tokens in any order, two-digit years, any
// delimiters ("Wed, 18-Apr-07 22:50:12 GMT", "Sunday, 06-Nov-94 08:49:37 GMT").
std::optional<Cookie::TimePoint> parseCookieDate(const std::string& text)
{
    auto isDelimiter = [](unsigned char c) {
        return c == 0x09 || (c >= 0x20 && c <= 0x2f) || (c >= 0x3b && c <= 0x40) || (c >= 0x5b && c <= 0x60)
            || (c >= 0x7b && c <= 0x7e);
    };
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    // 1 to max digits at the start of the token, then anything but a digit.
    auto leadingNumber = [](const std::string& token, size_t minDigits, size_t maxDigits, long& value) {
        size_t n = 0;
        while (n < token.size() && std::isdigit(static_cast<unsigned char>(token[n])))
            ++n;
        if (n < minDigits || n > maxDigits)
            return false;
        value = std::stol(token.substr(0, n));
        return true;
    };
    bool haveTime = false, haveDay = false, haveMonth = false, haveYear = false;
    long hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isDelimiter(static_cast<unsigned char>(text[i])))
            ++i;
        size_t end = i;
        while (end < text.size() && !isDelimiter(static_cast<unsigned char>(text[end])))
            ++end;
        if (end == i)
            break;
        const std::string token = text.substr(i, end - i);
        i = end;
        if (!haveTime) {
            int fields[3];
            int count = 0;
            size_t at = 0;
            bool ok = true;
            while (count < 3 && ok) {
                size_t n = 0;
                while (at + n < token.size() && n < 3 && std::isdigit(static_cast<unsigned char>(token[at + n])))
                    ++n;
                ok = n >= 1 && n <= 2;
                if (!ok)
                    break;
                fields[count++] = std::stoi(token.substr(at, n));
                at += n;
                if (count < 3) {
                    ok = at < token.size() && token[at] == ':';
                    ++at;
                }
            }
            if (ok && count == 3 && (at == token.size() || !std::isdigit(static_cast<unsigned char>(token[at])))) {
                haveTime = true;
                hour = fields[0];
                minute = fields[1];
                second = fields[2];
                continue;
            }
        }
        long number = 0;
        if (!haveDay && leadingNumber(token, 1, 2, number)) {
            haveDay = true;
            day = number;
            continue;
        }
        if (!haveMonth && token.size() >= 3) {
            std::string prefix = token.substr(0, 3);
            std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            const auto found = std::find_if(std::begin(kMonths), std::end(kMonths),
                                            [&prefix](const char* m) { return prefix == m; });
            if (found != std::end(kMonths)) {
                haveMonth = true;
                month = (found - std::begin(kMonths)) + 1;
                continue;
            }
        }
        // Five or more digits are a year past 9999: refused below like any unreadable date.
        if (!haveYear && leadingNumber(token, 2, 9, number)) {
            haveYear = true;
            year = number;
            continue;
        }
    }
    if (!haveTime || !haveDay || !haveMonth || !haveYear)
        return std::nullopt;
    if (year >= 70 && year <= 99)
        year += 1900;
    else if (year >= 0 && year <= 69)
        year += 2000;
    if (year < 1601 || year > 9999 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // Days from the civil date (proleptic Gregorian).
    const long y = year - (month <= 2);
    const long era = y / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long days = static_cast<long long>(era) * 146097 + doe - 719468;
    const long long seconds = days * 86400 + hour * 3600 + minute * 60 + second;
    return Cookie::TimePoint{std::chrono::microseconds(seconds * 1'000'000)};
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

Cookie::Cookie(std::string name, std::string value)
    : m_name(std::move(name)), m_value(std::move(value)), m_wireValue(m_value)
{
}

void Cookie::setValue(const std::string& text)
{
    m_value = MVStringUtils::urlDecode(text);
    m_wireValue = text;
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
        setPath(defaultPath(url.getPath()));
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
            const bool suffix = isAddressLiteral(host) || isPublicSuffix(d);
            if (!hostMatches || (suffix && host != d)) {
                F2::GetLogger()->debug("Invalid domain attribute: {}", header);
                return std::nullopt;
            }
            // An address or a bare name may only name itself: the cookie stays host-only.
            cookie.setDomain(suffix ? host : dotted);
        } else if (equalsNoCase(name, "path")) {
            // A path that does not start with "/" leaves the default (the request's directory).
            if (!value.empty() && value.front() == '/')
                cookie.setPath(value);
            else
                cookie.m_path.clear();
        } else if (equalsNoCase(name, "max-age")) {
            cookie.setExpirationTime(addSeconds(nowMicros(), MVStringUtils::toLongLong(value)));
        } else if (equalsNoCase(name, "expires")) {
            if (cookie.getExpirationTime() == NeverExpires)
                cookie.setExpirationTime(parseCookieDate(value).value_or(NeverExpires));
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
        const bool mayCoverOthers = !bare.empty() && !isPublicSuffix(bare) && !isAddressLiteral(host);
        if (host != bare && !(mayCoverOthers && endsWith(host, m_domain)))
            return false;
    } else if (host != m_domain) {
        return false;
    }

    // Path-match: the same path, or a path below it (/api covers /api/x, not /apix).
    const std::string cookiePath = getPath();
    const std::string urlPath = url.getPath().empty() ? std::string("/") : url.getPath();
    if (urlPath.compare(0, cookiePath.size(), cookiePath) != 0)
        return false;
    return urlPath.size() == cookiePath.size() || cookiePath.back() == '/' || urlPath[cookiePath.size()] == '/';
}

} // namespace F2::core::http
