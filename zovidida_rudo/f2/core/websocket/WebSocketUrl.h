#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace F2::websocket {

// The parts of a ws, wss, http or https address that the connection needs.
struct WebSocketUrl {
    std::string scheme; // lower case, as given: "ws", "wss", "http" or "https"
    std::string host;   // without brackets for IPv6 literals
    std::uint16_t port = 0;
    std::string path;   // "/" when the address has none; never the query
    std::string query;

    bool secure() const { return scheme == "wss" || scheme == "https"; }

    // Empty for a relative address, another scheme, or one without a host.
    static std::optional<WebSocketUrl> parse(const std::string& address);
};

} // namespace F2::websocket
