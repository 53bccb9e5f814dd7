#include <cerrno>
#include <cstring>

#include <sys/random.h>
#include <utf8.h>

#include "f2/core/websocket/WebSocketImpl.h"
#include "mv/utils/log/Logger.h"

namespace F2 {

namespace websocket {
void addReceivedTraffic(std::uint64_t bytes);
}

namespace {

constexpr std::size_t kReceiveBufferSize = 16 * 1024;

void randomMaskingKey(unsigned char key[4])
{
    std::size_t filled = 0;
    while (filled < 4) {
        const ssize_t got = getrandom(key + filled, 4 - filled, 0);
        if (got > 0)
            filled += static_cast<std::size_t>(got);
    }
}

// Header, masking key and masked payload of one final frame.
void buildFrame(std::vector<char>& frame, unsigned char opcode, bool compressed, const char* payload,
                std::size_t length)
{
    frame.clear();
    frame.reserve(length + 14);
    frame.push_back(static_cast<char>(0x80 | (compressed ? 0x40 : 0) | opcode));
    if (length < 126) {
        frame.push_back(static_cast<char>(0x80 | length));
    } else if (length < 65536) {
        frame.push_back(static_cast<char>(0x80 | 126));
        frame.push_back(static_cast<char>((length >> 8) & 0xFF));
        frame.push_back(static_cast<char>(length & 0xFF));
    } else {
        frame.push_back(static_cast<char>(0x80 | 127));
        const std::uint64_t wide = length;
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.push_back(static_cast<char>((wide >> shift) & 0xFF));
    }
    unsigned char key[4];
    randomMaskingKey(key);
    frame.insert(frame.end(), key, key + 4);
    const std::size_t start = frame.size();
    frame.resize(start + length);
    for (std::size_t i = 0; i < length; ++i)
        frame[start + i] = static_cast<char>(payload[i] ^ static_cast<char>(key[i & 3]));
}

} // namespace

bool WebSocket::Impl::sendData(unsigned char opcode, const char* data, std::size_t length)
{
    const bool message = opcode == 1 || opcode == 2;
    std::unique_lock<std::mutex> lock(sendMutex);
    LastSentHandler handler;
    if (message)
        handler = std::move(lastSentHandler), lastSentHandler = nullptr;

    if (readyState != OPEN || sendingClosed)
        return false;
    if (!data)
        length = 0;
    if (message && length == 0)
        return false;
    if (opcode == 1 && utf8Validation && !utf8::is_valid(data, data + length)) {
        GetLogger()->error("WebSocket: Invalid UTF8 data!");
        return false;
    }

    const char* payload = data;
    bool compressed = false;
    if (message && compressionLevel != 0 && deflate.accepted) {
        if (!deflater.deflateMessage(data, length)) {
            lastError = 5;
            return false;
        }
        payload = reinterpret_cast<const char*>(deflater.data());
        length = deflater.size();
        compressed = true;
    }

    auto frame = std::make_unique<std::vector<char>>();
    buildFrame(*frame, opcode, compressed, payload, length);

    if (asyncMode) {
        if (!senderThread.joinable())
            senderThread = std::thread([self = shared_from_this()] { self->senderLoop(); });
        sendQueue.push(SendDataType{std::move(handler), std::move(frame)});
        return true;
    }

    // Each frame has its own buffer, so the lock can go before the callback, which may send.
    const bool sent = rawSend(frame->data(), frame->size());
    lock.unlock();
    if (sent && handler && !detached)
        handler(frame->data(), frame->size());
    return sent;
}

void WebSocket::Impl::senderLoop()
{
    while (true) {
        SendDataType item = sendQueue.pop();
        if (!item.frame)
            return;
        if (!rawSend(item.frame->data(), item.frame->size())) {
            sendQueue.clear();
            return;
        }
        if (item.lastSentHandler && !detached)
            item.lastSentHandler(item.frame->data(), item.frame->size());
    }
}

bool WebSocket::Impl::feedFrames(const char* data, std::size_t length)
{
    switch (receiver.feed(data, length)) {
    case websocket::WebSocketReceiver::Result::Continue:
        return true;
    case websocket::WebSocketReceiver::Result::Closed:
        lastError = 0;
        return false;
    case websocket::WebSocketReceiver::Result::ProtocolError:
        fail(4);
        return false;
    }
    return false;
}

void WebSocket::Impl::receive()
{
    if (receiveBuffer.size() < kReceiveBufferSize)
        receiveBuffer.resize(kReceiveBufferSize);
    websocket::HandshakeReplyParser reply;
    bool awaitingReply = true;

    while (!stop) {
        std::size_t got = 0;
        websocket::WebSocketTransport::Io io;
        short events = 0;
        int fd = -1;
        int wakeFd = -1;
        {
            std::lock_guard<std::mutex> lock(connectionMutex);
            io = transport.receive(receiveBuffer.data(), receiveBuffer.size(), got);
            events = transport.pendingEvents();
            fd = transport.descriptor();
            wakeFd = wakePipe[0];
        }
        if (io == websocket::WebSocketTransport::Io::Again) {
            const int ready = websocket::waitOnSocket(fd, wakeFd, events, ioTimeout);
            if (ready < 0)
                GetLogger()->error("WebSocket: poll failed: {}", std::strerror(errno));
            if (ready <= 0)
                return;
            continue;
        }
        if (io != websocket::WebSocketTransport::Io::Done)
            return; // closed by the peer, or a transport error
        if (countTraffic)
            websocket::addReceivedTraffic(got);

        const char* frames = receiveBuffer.data();
        std::size_t framesLength = got;
        if (awaitingReply) {
            std::size_t consumed = 0;
            const auto result = reply.feed(receiveBuffer.data(), got, consumed);
            if (result == websocket::HandshakeReplyParser::Result::NeedMore)
                continue;
            if (result == websocket::HandshakeReplyParser::Result::Invalid) {
                fail(2);
                return;
            }
            const websocket::HandshakeVerdict verdict = websocket::checkHandshakeReply(reply, key);
            if (verdict.kind != websocket::HandshakeVerdict::Accepted) {
                if (verdict.kind == websocket::HandshakeVerdict::Redirect)
                    takeRedirect(verdict.location);
                fail(2);
                return;
            }
            receiver.reset(verdict.deflate.serverWindowBits, verdict.deflate.serverNoContextTakeover);
            {
                std::lock_guard<std::mutex> lock(sendMutex);
                deflate = verdict.deflate;
                deflater.configure(compressionLevel, deflate.clientWindowBits, deflate.clientNoContextTakeover);
            }
            awaitingReply = false;
            setState(OPEN);
            // Frames may have come in the same read as the reply.
            frames += consumed;
            framesLength -= consumed;
        }
        if (framesLength > 0 && !feedFrames(frames, framesLength))
            return;
    }
}

} // namespace F2
