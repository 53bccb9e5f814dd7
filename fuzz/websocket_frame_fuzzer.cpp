// Server frames after the upgrade: frame headers, fragments, control frames and compressed
// messages. Oracle: feeding the bytes whole or in two reads gives the same messages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "f2/core/websocket/WebSocketReceiver.h"

using F2::websocket::WebSocketReceiver;

namespace {

struct Run : WebSocketReceiver::Listener {
    std::vector<std::string> events;
    WebSocketReceiver receiver;

    Run()
        : receiver(*this)
    {
        receiver.setMaxMessageSize(1 << 20);
        receiver.reset(-10, false);
    }

    void onMessage(const char* d, std::size_t n, bool binary, std::size_t) override
    {
        events.push_back((binary ? "B" : "T") + std::string(d, n));
    }
    void onPing(const char* d, std::size_t n) override { events.push_back("P" + std::string(d, n)); }
    void onClose(std::uint16_t code, bool valid) override { events.push_back("C" + std::to_string(code) + (valid ? "v" : "i")); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t length = size - 1;
    auto bytes = std::make_unique<char[]>(length);
    std::memcpy(bytes.get(), data + 1, length);
    const std::size_t split = length ? data[0] % (length + 1) : 0;

    Run whole;
    const auto a = whole.receiver.feed(bytes.get(), length);

    Run pieces;
    auto b = pieces.receiver.feed(bytes.get(), split);
    if (b == WebSocketReceiver::Result::Continue)
        b = pieces.receiver.feed(bytes.get() + split, length - split);

    if (a != b || whole.events != pieces.events)
        std::abort();
    return 0;
}
