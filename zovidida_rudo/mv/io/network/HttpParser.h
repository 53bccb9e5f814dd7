#pragma once

#include <http_parser.h>

#include <string>
#include <utility>
#include <vector>

#include "f2/core/http/HeaderList.h"
#include "f2/core/http/URL.h"
#include "mv/io/network/HttpMethod.h"

namespace F2::io {

// Collects one HTTP request from the bytes given to it; bytes after the end of the first
// message are not looked at.
class HttpParser {
public:
    HttpParser();
    HttpParser(const HttpParser&) = delete;
    HttpParser& operator=(const HttpParser&) = delete;

    // False once the bytes cannot be a request.
    bool execute(const char* data, size_t size);
    bool isComplete() const { return m_complete; }
    bool hasError() const { return m_error; }

    HttpMethod method() const { return m_method; }
    std::string target() const { return m_target; }
    core::http::URL takeUrl() { return std::move(m_url); }
    core::http::HeaderList takeHeaders() { return std::move(m_headers); }
    std::string takeBody() { return std::move(m_body); }

private:
    static int onUri(http_parser* parser, const char* at, size_t length);
    static int onHeaderField(http_parser* parser, const char* at, size_t length);
    static int onHeaderValue(http_parser* parser, const char* at, size_t length);
    static int onHeaderComplete(http_parser* parser);
    static int onBody(http_parser* parser, const char* at, size_t length);
    static int onMessageComplete(http_parser* parser);

    http_parser m_parser {};
    http_parser_settings m_settings {};

    std::string m_body;
    HttpMethod m_method = HttpMethod::GET;
    std::string m_target;
    core::http::URL m_url;
    core::http::HeaderList m_headers;
    bool m_complete = false;
    bool m_error = false;

    bool m_lastWasValue = true;
    std::vector<std::pair<std::string, std::string>> m_pending;
};

} // namespace F2::io
