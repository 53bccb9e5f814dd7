// The extensions header of the upgrade reply: an accepted value settles windows zlib can use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "f2/core/websocket/WebSocketHandshake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto bytes = std::make_unique<char[]>(size);
    std::memcpy(bytes.get(), data, size);
    const auto result = F2::websocket::negotiateExtensions(std::string_view(bytes.get(), size));
    if (result) {
        for (int bits : {result->clientWindowBits, result->serverWindowBits}) {
            if (bits > -8 || bits < -15)
                std::abort();
        }
    }
    return 0;
}
