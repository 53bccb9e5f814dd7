#include "f2/core/websocket/WebSocketReceiver.h"

#include <algorithm>
#include <cstring>

#include <utf8.h>

namespace F2::websocket {

namespace {

constexpr std::uint8_t kFinal = 0x80;
constexpr std::uint8_t kRsv1 = 0x40;
constexpr std::uint8_t kMasked = 0x80;

bool isSendableCloseCode(std::uint16_t code)
{
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1011) || (code >= 3000 && code <= 4999);
}

} // namespace

WebSocketReceiver::WebSocketReceiver(Listener& l) : listener(l) {}

void WebSocketReceiver::reset(int serverWindowBits, bool serverNoContextTakeover)
{
    state = State::Header;
    have = 0;
    need = 2;
    payloadLength = 0;
    payload.clear();
    messageOpcode = 0;
    messageCompressed = false;
    message.clear();
    inflate.configure(serverWindowBits, serverNoContextTakeover);
}

WebSocketReceiver::Result WebSocketReceiver::startPayload()
{
    // Lengths are 63 bits on the wire; the cap keeps a hostile one from sizing a buffer.
    if (payloadLength > maxMessageSize)
        return Result::ProtocolError;
    state = State::Payload;
    have = 0;
    need = static_cast<std::size_t>(payloadLength);
    if (need == 0) {
        state = State::Header;
        need = 2;
        return handleFrame(nullptr, 0);
    }
    return Result::Continue;
}

WebSocketReceiver::Result WebSocketReceiver::feed(const char* data, std::size_t length)
{
    while (length > 0) {
        switch (state) {
        case State::Header: {
            const std::size_t take = std::min(length, need - have);
            std::memcpy(header + have, data, take);
            have += take;
            data += take;
            length -= take;
            if (have < need)
                return Result::Continue;
            // A server never masks its frames.
            if (header[1] & kMasked)
                return Result::ProtocolError;
            const std::uint8_t code = header[1] & 0x7F;
            have = 0;
            if (code == 126 || code == 127) {
                state = State::ExtendedLength;
                need = code == 126 ? 2 : 8;
                break;
            }
            payloadLength = code;
            if (const Result r = startPayload(); r != Result::Continue)
                return r;
            break;
        }
        case State::ExtendedLength: {
            const std::size_t take = std::min(length, need - have);
            std::memcpy(extended + have, data, take);
            have += take;
            data += take;
            length -= take;
            if (have < need)
                return Result::Continue;
            payloadLength = 0;
            for (std::size_t i = 0; i < need; ++i)
                payloadLength = (payloadLength << 8) | extended[i];
            if (need == 8 && (payloadLength >> 63) != 0)
                return Result::ProtocolError;
            if (const Result r = startPayload(); r != Result::Continue)
                return r;
            break;
        }
        case State::Payload: {
            const std::size_t take = std::min(length, need - have);
            if (have == 0 && take == need) {
                // The whole payload is in this read: no copy.
                const char* whole = data;
                data += take;
                length -= take;
                state = State::Header;
                have = 0;
                need = 2;
                if (const Result r = handleFrame(whole, take); r != Result::Continue)
                    return r;
                break;
            }
            if (have == 0)
                payload.resize(need);
            std::memcpy(payload.data() + have, data, take);
            have += take;
            data += take;
            length -= take;
            if (have < need)
                return Result::Continue;
            const std::size_t size = need;
            state = State::Header;
            have = 0;
            need = 2;
            if (const Result r = handleFrame(payload.data(), size); r != Result::Continue)
                return r;
            break;
        }
        }
    }
    return Result::Continue;
}

WebSocketReceiver::Result WebSocketReceiver::handleFrame(const char* data, std::size_t length)
{
    const bool final = header[0] & kFinal;
    const bool rsv1 = header[0] & kRsv1;
    // RSV2 and RSV3 stay in the opcode, which then reads above 9 and is skipped.
    const std::uint8_t opcode = header[0] & 0x3F;

    if (opcode == 8 || opcode == 9) {
        // Control frames are short, whole and never compressed.
        if (!final || rsv1 || length > 125)
            return Result::ProtocolError;
    }

    switch (opcode) {
    case 1:
    case 2:
        if (final)
            return deliver(data, length, opcode, rsv1);
        // A message left unfinished is dropped for the new one.
        messageOpcode = opcode;
        messageCompressed = rsv1;
        message.assign(data, data + length);
        return Result::Continue;
    case 0:
        if (messageOpcode == 0 || rsv1)
            return Result::ProtocolError;
        if (message.size() + length > maxMessageSize)
            return Result::ProtocolError;
        message.insert(message.end(), data, data + length);
        if (final) {
            const std::uint8_t op = messageOpcode;
            messageOpcode = 0;
            const Result r = deliver(message.data(), message.size(), op, messageCompressed);
            message.clear();
            return r;
        }
        return Result::Continue;
    case 8: {
        std::uint16_t code = 0;
        bool valid = length != 1;
        if (length >= 2) {
            code = static_cast<std::uint16_t>((static_cast<std::uint8_t>(data[0]) << 8) | static_cast<std::uint8_t>(data[1]));
            valid = isSendableCloseCode(code) && utf8::is_valid(data + 2, data + length);
        }
        listener.onClose(code, valid);
        return valid ? Result::Closed : Result::ProtocolError;
    }
    case 9:
        listener.onPing(data, length);
        return Result::Continue;
    default:
        // Pongs, reserved opcodes and frames with RSV2 or RSV3 set.
        return Result::Continue;
    }
}

WebSocketReceiver::Result WebSocketReceiver::deliver(const char* data, std::size_t length, std::uint8_t opcode,
                                                     bool compressed)
{
    if (!compressed) {
        listener.onMessage(data, length, opcode == 2, length);
        return Result::Continue;
    }
    if (!inflate.inflateMessage(data, length, static_cast<std::size_t>(maxMessageSize)))
        return Result::ProtocolError;
    listener.onMessage(reinterpret_cast<const char*>(inflate.data()), inflate.size(), opcode == 2, length);
    return Result::Continue;
}

} // namespace F2::websocket
