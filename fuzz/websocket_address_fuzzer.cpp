// WebSocket server addresses (from settings and the automation hook).
// Oracle: an address that was read keeps a known scheme, a host, and a path starting with "/".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "f2/core/websocket/WebSocketUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string address(reinterpret_cast<const char*>(data), size);
    const auto url = F2::websocket::WebSocketUrl::parse(address);
    if (!url)
        return 0;
    const std::string& scheme = url->scheme;
    if (scheme != "ws" && scheme != "wss" && scheme != "http" && scheme != "https")
        std::abort();
    if (url->host.empty() || url->path.empty() || url->path.front() != '/')
        std::abort();
    if (url->path.find('?') != std::string::npos)
        std::abort();
    return 0;
}
