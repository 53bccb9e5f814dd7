#pragma once

#include <cstdint>
#include <string>

#include "f2/core/http/HeaderList.h"
#include "f2/core/http/URL.h"

namespace F2::core::http {

// What to request and how; the method and a plain body travel beside it to the request
// manager.
class Request {
public:
    static constexpr int64_t DefaultConnectionTimeoutMs = 30000;

    Request() = default;
    explicit Request(const URL& url) : m_url(url) {}

    void setURL(const URL& url) { m_url = url; }
    URL getURL() const { return m_url; }

    void setHeader(const std::string& name, const std::string& value) { m_headers.setHeader(name, value); }
    void addHeader(const std::string& name, const std::string& value) { m_headers.addHeader(name, value); }
    std::string getHeader(const std::string& name) const { return m_headers.getHeaderValue(name); }
    bool hasHeader(const std::string& name) const { return m_headers.hasHeader(name); }
    const HeaderList& getHeaders() const { return m_headers; }

    // 0: redirects are not followed.
    void setMaxRedirects(uint32_t count) { m_maxRedirects = count; }
    uint32_t getMaxRedirects() const { return m_maxRedirects; }

    void setConnectionTimeout(int64_t milliseconds) { m_connectionTimeoutMs = milliseconds; }
    int64_t getConnectionTimeout() const { return m_connectionTimeoutMs; }

    void setResponseCompressionAllowed(bool allowed) { m_responseCompressionAllowed = allowed; }
    bool getResponseCompressionAllowed() const { return m_responseCompressionAllowed; }

    // The exchange neither consults nor fills the disk cache.
    void setForceDisableCaching(bool disable) { m_forceDisableCaching = disable; }
    bool getForceDisableCaching() const { return m_forceDisableCaching; }

    // No cookies from the jar go out; cookies received are still stored.
    void setSuppressCredentials(bool suppress) { m_suppressCredentials = suppress; }
    bool getSuppressCredentials() const { return m_suppressCredentials; }

private:
    URL m_url;
    HeaderList m_headers;
    uint32_t m_maxRedirects = 0;
    int64_t m_connectionTimeoutMs = DefaultConnectionTimeoutMs;
    bool m_responseCompressionAllowed = true;
    bool m_forceDisableCaching = false;
    bool m_suppressCredentials = false;
};

} // namespace F2::core::http
