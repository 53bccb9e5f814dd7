#include "mv/io/network/HttpParser.h"

namespace F2::io {

namespace {
HttpParser* self(http_parser* parser)
{
    return static_cast<HttpParser*>(parser->data);
}
} // namespace

HttpParser::HttpParser()
{
    http_parser_init(&m_parser, HTTP_REQUEST);
    m_parser.data = this;
    http_parser_settings_init(&m_settings);
    m_settings.on_url = &HttpParser::onUri;
    m_settings.on_header_field = &HttpParser::onHeaderField;
    m_settings.on_header_value = &HttpParser::onHeaderValue;
    m_settings.on_headers_complete = &HttpParser::onHeaderComplete;
    m_settings.on_body = &HttpParser::onBody;
    m_settings.on_message_complete = &HttpParser::onMessageComplete;
}

bool HttpParser::execute(const char* data, size_t size)
{
    if (m_error)
        return false;
    if (m_complete)
        return true;
    http_parser_execute(&m_parser, &m_settings, data, size);
    const auto error = HTTP_PARSER_ERRNO(&m_parser);
    if (error != HPE_OK && error != HPE_PAUSED)
        m_error = true;
    return !m_error;
}

int HttpParser::onUri(http_parser* parser, const char* at, size_t length)
{
    self(parser)->m_target.append(at, length);
    return 0;
}

int HttpParser::onHeaderField(http_parser* parser, const char* at, size_t length)
{
    auto* p = self(parser);
    if (p->m_lastWasValue || p->m_pending.empty())
        p->m_pending.emplace_back();
    p->m_pending.back().first.append(at, length);
    p->m_lastWasValue = false;
    return 0;
}

int HttpParser::onHeaderValue(http_parser* parser, const char* at, size_t length)
{
    auto* p = self(parser);
    if (p->m_pending.empty())
        p->m_pending.emplace_back();
    p->m_pending.back().second.append(at, length);
    p->m_lastWasValue = true;
    return 0;
}

int HttpParser::onHeaderComplete(http_parser* parser)
{
    auto* p = self(parser);
    for (auto& [name, value] : p->m_pending)
        p->m_headers.addHeader(name, value);
    p->m_pending.clear();
    // The target is complete once the headers are; a target the URL type cannot read
    // leaves the URL empty.
    p->m_url.setURI(p->m_target);
    return 0;
}

int HttpParser::onBody(http_parser* parser, const char* at, size_t length)
{
    self(parser)->m_body.append(at, length);
    return 0;
}

int HttpParser::onMessageComplete(http_parser* parser)
{
    auto* p = self(parser);
    p->m_method = static_cast<HttpMethod>(parser->method);
    p->m_complete = true;
    // Whatever follows the first request is ignored.
    http_parser_pause(parser, 1);
    return 0;
}

} // namespace F2::io
