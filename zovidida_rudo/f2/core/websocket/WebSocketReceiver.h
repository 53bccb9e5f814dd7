#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "f2/core/websocket/WebSocketDeflate.h"

namespace F2::websocket {

// Turns the bytes a server sends after the upgrade reply into messages: frame headers,
// reassembly of fragments, permessage-deflate, ping and close. Takes reads of any size.
//
// Threads: the connection thread alone.
class WebSocketReceiver {
public:
    enum class Result {
        Continue,      // more frames may follow
        Closed,        // the server closed the connection with a close frame
        ProtocolError, // a frame broke the protocol, or a message could not be delivered
    };

    // Called on the connection thread. One virtual call per message: this is the hot path of
    // every server push.
    class Listener {
    public:
        // A complete message; wireLength is what it took on the wire (compressed, all fragments).
        virtual void onMessage(const char* data, std::size_t length, bool binary, std::size_t wireLength) = 0;
        virtual void onPing(const char* data, std::size_t length) = 0;
        // The close frame's status code (0 when it carried none), and whether its payload was
        // well formed (no one-byte payload, a code a peer may send, a UTF-8 reason).
        virtual void onClose(std::uint16_t code, bool valid) = 0;

    protected:
        ~Listener() = default;
    };

    static constexpr std::uint64_t kDefaultMaxMessageSize = 64ull * 1024 * 1024;

    explicit WebSocketReceiver(Listener& listener);

    // Starts over for a new connection; compression as settled by the upgrade reply.
    void reset(int serverWindowBits = -15, bool serverNoContextTakeover = false);
    // Frames, reassembled messages and inflated messages larger than this are protocol errors.
    void setMaxMessageSize(std::uint64_t bytes) { maxMessageSize = bytes; }
    std::uint64_t getMaxMessageSize() const { return maxMessageSize; }

    Result feed(const char* data, std::size_t length);

    const WebSocketInflater& inflater() const { return inflate; }

private:
    enum class State { Header, ExtendedLength, Payload };

    Result handleFrame(const char* payload, std::size_t length);
    Result deliver(const char* data, std::size_t length, std::uint8_t opcode, bool compressed);
    Result startPayload();

    Listener& listener;
    State state = State::Header;
    std::uint8_t header[2] = {0, 0};
    std::uint8_t extended[8] = {};
    std::size_t have = 0; // bytes of the current header, length or payload collected
    std::size_t need = 2;
    std::uint64_t payloadLength = 0;
    std::vector<char> payload; // a payload split over reads

    std::uint8_t messageOpcode = 0; // of the message being reassembled; 0 when none
    bool messageCompressed = false;
    std::vector<char> message;

    WebSocketInflater inflate;
    std::uint64_t maxMessageSize = kDefaultMaxMessageSize;
};

} // namespace F2::websocket
