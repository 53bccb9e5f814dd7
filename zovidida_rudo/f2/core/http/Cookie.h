#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "f2/core/http/URL.h"

namespace F2::core::http {

// One HTTP cookie with the attributes the client honours. Its identifier is the triple
// (name, domain, path).
class Cookie {
public:
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;
    static constexpr TimePoint NeverExpires{std::chrono::microseconds(std::numeric_limits<int64_t>::max())};

    enum SameSitePolicy : int32_t { SameSiteNone = 0, SameSiteLax = 1, SameSiteStrict = 2 };

    // The value is kept as given (not decoded).
    Cookie(std::string name, std::string value);

    // A "Set-Cookie" header value received for url; nothing when the header is malformed or
    // names a domain the URL's host may not set cookies for.
    static std::optional<Cookie> Parse(const URL& url, const std::string& header);

    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    // Stores the URL-decoded text.
    void setValue(const std::string& text);
    const std::string& getValue() const { return m_value; }
    // The value exactly as the server sent it (or as the application gave it): what goes
    // back in a Cookie header.
    const std::string& getWireValue() const { return m_wireValue; }
    // A leading "." also covers sub-domains; otherwise the cookie is host-only.
    void setDomain(const std::string& domain) { m_domain = domain; }
    const std::string& getDomain() const { return m_domain; }
    // Empty becomes "/"; one trailing "/" is dropped from longer paths.
    void setPath(const std::string& path);
    std::string getPath() const { return m_path.empty() ? std::string("/") : m_path; }
    void setExpirationTime(TimePoint expiry) { m_expirationTime = expiry; }
    TimePoint getExpirationTime() const { return m_expirationTime; }
    // Records an expiry once found; a cookie never becomes unexpired again.
    bool hasExpired();
    void setHTTPSOnly(bool httpsOnly) { m_httpsOnly = httpsOnly; }
    bool isHTTPSOnly() const { return m_httpsOnly; }
    // SameSiteStrict also makes the cookie HTTPS only.
    void setSameSite(SameSitePolicy policy);
    SameSitePolicy getSameSite() const { return m_sameSite; }

    // True when the name or the value is empty.
    bool isEmpty() const { return m_name.empty() || m_value.empty(); }
    // Fills an empty domain (host-only) and an empty path from the URL.
    void normalize(const URL& url);
    bool hasSameIdentifier(const Cookie& other) const;
    // Same identifier, value and expiration time.
    bool operator==(const Cookie& other) const;
    bool operator!=(const Cookie& other) const { return !(*this == other); }

    // Whether the cookie goes out with a request to url.
    bool matchesURL(const URL& url);

private:
    std::string m_name;
    std::string m_value;
    std::string m_wireValue;
    std::string m_domain;
    std::string m_path;
    TimePoint m_expirationTime = NeverExpires;
    SameSitePolicy m_sameSite = SameSiteNone;
    bool m_expired = false;
    bool m_httpsOnly = false;
};

} // namespace F2::core::http
