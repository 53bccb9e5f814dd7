#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mv/io/ByteArray.h"

namespace F2 {

// The client side of one WebSocket connection (RFC 6455 with permessage-deflate, RFC 7692),
// over TCP or TLS, optionally through an HTTP proxy.
//
// Threads: connect starts a connection thread that connects, sends the upgrade request,
// reads the reply and runs the receive loop; the ready-state and receive callbacks run on
// it (CLOSING from close() or destruction runs on the caller's thread). In asynchronous
// mode sends are queued for a sender thread, which also runs the last-sent callbacks.
// Callbacks and settings are set while no connection is running.
class WebSocket {
public:
    enum ReadyState : std::int32_t { CONNECTING = 0, OPEN = 1, CLOSING = 2, CLOSED = 3 };

    enum CompressionLevel : std::int32_t {
        NoCompression = 0,
        BestSpeed = 1,
        BestCompression = 9,
        DefaultCompression = -1,
    };

    using LastSentHandler = std::function<void(const void* data, std::size_t length)>;
    using ReadyStateHandler = std::function<void(ReadyState state)>;
    using ReceiveHandler = std::function<void(const char* data, std::size_t length, bool binary)>;
    using CookieProvider = std::function<std::string(const std::string& url)>;

    // One queued frame for the sender thread; a record without frame stops it.
    struct SendDataType {
        LastSentHandler lastSentHandler;
        std::unique_ptr<std::vector<char>> frame;
    };

    // Traffic of the connections that count it, for the performance report.
    struct GlobalStatsRecord {
        std::atomic<std::uint64_t> bytesReceived{0};
        std::atomic<std::uint64_t> bytesSent{0};
        std::atomic<std::uint64_t> disconnects{0};
        std::atomic<std::uint64_t> connects{0};
    };

    WebSocket();
    // Sends a close frame, wakes and joins the connection thread; does not wait for the server.
    virtual ~WebSocket();

    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // ws, wss, http or https address. False, doing nothing, unless CLOSED and url not empty.
    bool connect(const std::string& url);
    // Sends a close frame and reports CLOSING; CLOSED follows when the server closes.
    bool close();

    bool sendText(const std::string& text);
    // A null pointer sends nothing and answers true; length 0 means strlen(text).
    bool sendText(const char* text, std::size_t length);
    bool sendBinary(const F2::io::ByteArrayImpl<char>& data);
    bool sendBinary(const char* data, std::size_t length);

    void setAsyncMode(bool async);
    void setUTF8Validation(bool validate);
    // Address "host:port" of an HTTP proxy (CONNECT), or empty.
    void setProxy(const std::string& proxy);
    // Asked for the Cookie header value ("a=1; b=2") of each upgrade request.
    void setCookieProvider(CookieProvider provider);
    // The provider every new socket starts with (the client's cookie jar, installed at
    // start-up); empty: no cookies. Any thread.
    static void SetDefaultCookieProvider(CookieProvider provider);
    void setCompression(bool enabled, CompressionLevel level = BestSpeed);
    void setGlobalStatsLoggingEnabled(bool enabled);
    // PEM bundle of the authorities that wss servers are checked against.
    void setCaBundle(const std::string& path);
    // The bundle every WebSocket made afterwards starts with; empty restores the system's.
    static void setDefaultCaBundle(const std::string& path);
    static std::string defaultCaBundle();
    // Received frames and messages (after reassembly and inflating) above this size end the
    // connection as a protocol error.
    void setMaxMessageSize(std::uint64_t bytes);
    // Silence on an open connection, or a blocked write, longer than this ends it (60 s).
    void setIoTimeout(std::chrono::milliseconds timeout);
    void setConnectTimeout(std::chrono::milliseconds timeout);

    void setChangeReadyStateHandler(ReadyStateHandler handler);
    void setReceiveHandler(ReceiveHandler handler);
    void setLastSentHandler(LastSentHandler handler);

    std::size_t getReceivedDataSize() const;
    ReadyState getReadyState() const;
    // 0 none, 1 connect failed, 2 upgrade refused, 3 send incomplete, 4 protocol, 5 internal.
    std::int32_t getLastError() const;
    // The connection layer's description of the last connect failure.
    std::string getErrorText() const;

    static GlobalStatsRecord& GetGlobalStats();
    static void ResetGlobalStats();
    static void ResetGlobalTrafficStats();

private:
    struct Impl;
    // Shared with the connection thread, so an object destroyed from inside its own callback
    // leaves the state alive until that thread has ended.
    std::shared_ptr<Impl> d;
};

} // namespace F2
