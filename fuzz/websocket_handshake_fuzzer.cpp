// The upgrade reply, split at a point the input chooses: the reply must be judged the same
// however it arrives, and never claim bytes it was not given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "f2/core/websocket/WebSocketHandshake.h"

using F2::websocket::HandshakeReplyParser;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t split = data[0] % (size);
    const std::size_t length = size - 1;
    auto bytes = std::make_unique<char[]>(length);
    std::memcpy(bytes.get(), data + 1, length);

    const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
    HandshakeReplyParser whole;
    std::size_t consumedWhole = 0;
    const auto resultWhole = whole.feed(bytes.get(), length, consumedWhole);
    if (consumedWhole > length)
        std::abort();

    HandshakeReplyParser pieces;
    std::size_t consumedFirst = 0;
    std::size_t consumedSecond = 0;
    auto result = pieces.feed(bytes.get(), split, consumedFirst);
    if (result == HandshakeReplyParser::Result::NeedMore)
        result = pieces.feed(bytes.get() + split, length - split, consumedSecond);
    if (result != resultWhole)
        std::abort();
    if (result == HandshakeReplyParser::Result::Complete) {
        if (consumedFirst + consumedSecond != consumedWhole)
            std::abort();
        const auto a = F2::websocket::checkHandshakeReply(whole, key);
        const auto b = F2::websocket::checkHandshakeReply(pieces, key);
        if (a.kind != b.kind || a.location != b.location)
            std::abort();
    }
    return 0;
}
