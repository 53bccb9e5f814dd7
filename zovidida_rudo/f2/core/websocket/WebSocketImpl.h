#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "f2/core/messaging/ThreadSafeQueue.h"
#include "f2/core/websocket/WebSocket.h"
#include "f2/core/websocket/WebSocketDeflate.h"
#include "f2/core/websocket/WebSocketHandshake.h"
#include "f2/core/websocket/WebSocketReceiver.h"
#include "f2/core/websocket/WebSocketTransport.h"

namespace F2 {

// State of one WebSocket, shared by the object and its threads.
//
// Locks, always taken in this order: sendMutex (the deflate stream, the sender thread and
// building frames, so sends and pongs never interleave), writeMutex (one whole frame on the
// wire at a time), connectionMutex (each call into the transport, which TLS needs).
struct WebSocket::Impl final : std::enable_shared_from_this<WebSocket::Impl>, websocket::WebSocketReceiver::Listener {
    Impl();

    // connection thread: what the receiver hands over
    void onMessage(const char* data, std::size_t length, bool binary, std::size_t wireLength) override;
    void onPing(const char* data, std::size_t length) override;
    void onClose(std::uint16_t code, bool valid) override;

    // connection thread
    void run();
    bool openConnection();
    bool handshake();
    void receive();
    bool feedFrames(const char* data, std::size_t length);
    void takeRedirect(const std::string& location);
    void teardown();
    // Records why the connection ends; a send that completes later cannot clear it.
    void fail(std::int32_t code)
    {
        lastError = code;
        endError = code;
    }

    // any thread
    bool sendData(unsigned char opcode, const char* data, std::size_t length);
    bool rawSend(const char* data, std::size_t length);
    void senderLoop();
    void setState(ReadyState state);
    void enterClosing();
    void wake();

    LastSentHandler lastSentHandler;
    std::atomic<std::size_t> receivedDataSize{0};
    bool countTraffic = false;
    std::atomic<ReadyState> readyState{CLOSED};
    std::atomic<std::int32_t> lastError{0};
    std::atomic<std::int32_t> endError{0};
    std::string errorText;
    bool asyncMode = true;
    bool utf8Validation = false;
    int compressionLevel = BestSpeed;
    websocket::DeflateParameters deflate;
    std::string url;
    std::string proxy;
    std::string caBundle = websocket::WebSocketTransport::kSystemCaBundle;
    CookieProvider cookieProvider;
    bool redirect = false;
    int redirectsLeft = 0;
    std::string key;
    ReadyStateHandler readyStateHandler;
    ReceiveHandler receiveHandler;
    std::chrono::milliseconds ioTimeout{60000};
    std::chrono::milliseconds connectTimeout{30000};

    websocket::WebSocketTransport transport;
    mutable std::mutex connectionMutex;
    int wakePipe[2] = {-1, -1};
    std::atomic<bool> stop{false};
    // Set when the owner went away from inside a callback: callbacks are no longer called.
    std::atomic<bool> detached{false};
    std::thread connectionThread;

    websocket::WebSocketReceiver receiver;
    std::vector<char> receiveBuffer;

    std::mutex sendMutex;
    websocket::WebSocketDeflater deflater;
    bool sendingClosed = false;
    std::mutex writeMutex;
    std::thread senderThread;
    ThreadSafeQueue<SendDataType> sendQueue;
};

} // namespace F2
