#include "f2/core/websocket/WebSocketUrl.h"

#include <algorithm>
#include <cctype>

#include <http_parser.h>

namespace F2::websocket {

std::optional<WebSocketUrl> WebSocketUrl::parse(const std::string& address)
{
    http_parser_url parts;
    http_parser_url_init(&parts);
    if (address.empty() || http_parser_parse_url(address.data(), address.size(), 0, &parts) != 0)
        return std::nullopt;
    const auto field = [&](http_parser_url_fields which) -> std::string {
        if (!(parts.field_set & (1 << which)))
            return {};
        return address.substr(parts.field_data[which].off, parts.field_data[which].len);
    };

    WebSocketUrl url;
    url.scheme = field(UF_SCHEMA);
    std::transform(url.scheme.begin(), url.scheme.end(), url.scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    url.host = field(UF_HOST);
    if (url.host.empty())
        return std::nullopt;
    if (url.scheme == "ws" || url.scheme == "http")
        url.port = 80;
    else if (url.scheme == "wss" || url.scheme == "https")
        url.port = 443;
    else
        return std::nullopt;
    if (parts.field_set & (1 << UF_PORT))
        url.port = parts.port;
    url.path = field(UF_PATH);
    if (url.path.empty())
        url.path.assign(1, '/');
    url.query = field(UF_QUERY);
    return url;
}

} // namespace F2::websocket
