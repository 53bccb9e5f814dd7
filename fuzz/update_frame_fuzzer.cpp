// Update-protocol frames as they arrive from the socket: the stream is parsed whole and cut
// in two, and both must give the same messages; every message must survive a pack and
// unpack unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "updater/update-service/updater/misc/Message.h"
#include "updater/update-service/updater/server/UpdaterProtocolParser.h"

namespace {

std::vector<Message> parse(const char* data, size_t size, size_t cut)
{
    std::vector<Message> messages;
    UpdaterProtocolParser parser;
    parser.setMaxFrameSize(4096);
    parser.setMessageHandler([&](const Message& message) { messages.push_back(message); });
    parser.parseMessage(data, data + cut);
    parser.parseMessage(data + cut, data + size);
    return messages;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    auto bytes = std::make_unique<char[]>(size);
    if (size)
        std::memcpy(bytes.get(), input, size);
    const char* data = bytes.get();

    const size_t cut = size ? static_cast<size_t>(input[0]) * size / 256 : 0;
    const auto whole = parse(data, size, size);
    const auto split = parse(data, size, cut);
    if (whole != split)
        std::abort();

    for (const auto& message : whole) {
        if (Message::unpack(message.pack()) != message)
            std::abort();
    }

    const Message direct = Message::unpack(std::string(data, size));
    if (!direct.isEmpty() && Message::fromPlainJsonDocument(direct.toPlainJsonDocument()) != direct)
        std::abort();
    return 0;
}
