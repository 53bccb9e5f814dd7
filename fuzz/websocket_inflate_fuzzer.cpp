// permessage-deflate streams. The input is both a message to compress and inflate again
// (round trip must match) and raw compressed data (must not overflow the cap).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "f2/core/websocket/WebSocketDeflate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto bytes = std::make_unique<char[]>(size);
    std::memcpy(bytes.get(), data, size);
    constexpr std::size_t cap = 1 << 20;

    F2::websocket::WebSocketInflater raw;
    raw.configure(-15, false);
    if (raw.inflateMessage(bytes.get(), size, cap) && raw.size() > cap)
        std::abort();

    if (size == 0)
        return 0;
    const int bits = -(9 + data[0] % 7);
    F2::websocket::WebSocketDeflater deflater;
    deflater.configure(1, bits, false);
    F2::websocket::WebSocketInflater inflater;
    inflater.configure(bits, false);
    // Twice, so the second message may refer back into the first.
    for (int round = 0; round < 2; ++round) {
        if (!deflater.deflateMessage(bytes.get(), size))
            std::abort();
        if (!inflater.inflateMessage(reinterpret_cast<const char*>(deflater.data()), deflater.size(), cap))
            std::abort();
        if (inflater.size() != size || std::memcmp(inflater.data(), bytes.get(), size) != 0)
            std::abort();
    }
    return 0;
}
