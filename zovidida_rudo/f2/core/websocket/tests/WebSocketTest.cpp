#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "f2/core/websocket/WebSocket.h"
#include "f2/core/websocket/testing/ScriptedWebSocketServer.h"
#include "f2/core/websocket/tests/WebSocketClientFixture.h"

namespace F2 {
namespace {

using testing::ScriptedConnection;
using testing::ScriptedWebSocketServer;
using testing::WebSocketRecorder;
using namespace std::chrono_literals;

constexpr std::uint8_t kText = 0x81;
constexpr std::uint8_t kBinary = 0x82;

class WebSocketTest : public ::testing::Test {
protected:
    void SetUp() override { recorder.attach(socket); }

    WebSocketRecorder recorder;
    WebSocket socket;
};

TEST_F(WebSocketTest, ExactUpgradeRequestAndEcho)
{
    std::string request;
    ScriptedWebSocketServer server({[&](ScriptedConnection& c) {
        request = c.readRequest();
        c.acceptUpgrade();
        const auto frame = c.readFrame();
        c.sendFrame(kText, "echo:" + frame.payload);
        c.waitForDisconnect();
    }});
    socket.setCompression(false);
    socket.setCookieProvider([](const std::string& url) { return url.find("/echo") != std::string::npos ? "sid=42" : ""; });
    ASSERT_TRUE(socket.connect(server.url("/echo?token=1")));
    EXPECT_FALSE(socket.connect(server.url())) << "a second connect while running is refused";
    ASSERT_TRUE(recorder.waitForState(WebSocket::OPEN));
    EXPECT_EQ(socket.getErrorText(), "") << "a successful connect leaves no error text";
    ASSERT_TRUE(socket.sendText("hello"));
    ASSERT_TRUE(recorder.waitForMessages(1));
    EXPECT_EQ(recorder.messages[0].data, "echo:hello");
    EXPECT_FALSE(recorder.messages[0].binary);
    socket.close();
    ASSERT_TRUE(recorder.waitForState(WebSocket::CLOSED));
    server.waitDone();

    const std::string key = request.substr(request.find("Sec-WebSocket-Key: ") + 19, 24);
    EXPECT_EQ(request, "GET /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: sid=42\r\nUpgrade: WebSocket\r\n"
                       "Connection: Upgrade\r\nSec-WebSocket-Key: " + key + "\r\nSec-WebSocket-Version: 13\r\n"
                       "Origin: ws://127.0.0.1\r\nUser-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 "
                       "(KHTML, like Gecko) Chrome/28.0.1500.71 Safari/537.36\r\n\r\n");
    EXPECT_EQ(recorder.stateList(), (std::vector<WebSocket::ReadyState>{WebSocket::CONNECTING, WebSocket::OPEN,
                                                                        WebSocket::CLOSING, WebSocket::CLOSED}));
}

TEST_F(WebSocketTest, WrongAcceptKeyIsRefused)
{
    ScriptedWebSocketServer server({[](ScriptedConnection& c) {
        c.readRequest();
        c.sendRaw("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n");
        c.waitForDisconnect();
    }});
    ASSERT_TRUE(socket.connect(server.url()));
    ASSERT_TRUE(recorder.waitForState(WebSocket::CLOSED));
    EXPECT_EQ(socket.getLastError(), 2);
    EXPECT_EQ(recorder.stateList(), (std::vector<WebSocket::ReadyState>{WebSocket::CONNECTING, WebSocket::CLOSED}));
}

TEST_F(WebSocketTest, ConnectRefusedAndBadAddresses)
{
    EXPECT_FALSE(socket.connect(""));
    int port = 0;
    {
        ScriptedWebSocketServer closed({});
        port = closed.port();
    }
    ASSERT_TRUE(socket.connect("ws://127.0.0.1:" + std::to_string(port) + "/"));
    ASSERT_TRUE(recorder.waitForState(WebSocket::CLOSED));
    EXPECT_EQ(socket.getLastError(), 1);
    EXPECT_FALSE(socket.getErrorText().empty());
}

TEST_F(WebSocketTest, RedirectIsFollowedWithOneConnectingReport)
{
    ScriptedWebSocketServer target({[](ScriptedConnection& c) {
        c.readRequest();
        c.acceptUpgrade();
        c.sendFrame(kText, "arrived at " + c.request().substr(4, c.request().find(' ', 4) - 4));
        c.waitForDisconnect();
    }});
    const std::string location = target.url("/Mixed/Case");
    ScriptedWebSocketServer first({[&](ScriptedConnection& c) {
        c.readRequest();
        c.sendRaw("HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n");
        c.waitForDisconnect();
    }});
    ASSERT_TRUE(socket.connect(first.url()));
    ASSERT_TRUE(recorder.waitForMessages(1));
    EXPECT_EQ(recorder.messages[0].data, "arrived at /Mixed/Case") << "the location is used as sent";
    EXPECT_EQ(recorder.stateList(), (std::vector<WebSocket::ReadyState>{WebSocket::CONNECTING, WebSocket::OPEN}));
}

TEST_F(WebSocketTest, RedirectLimitEndsWithErrorTwo)
{
    std::vector<ScriptedWebSocketServer::Script> scripts;
    std::string self;
    for (int i = 0; i < 12; ++i)
        scripts.push_back([&](ScriptedConnection& c) {
            c.readRequest();
            c.sendRaw("HTTP/1.1 302 Found\r\nLocation: " + self + "\r\n\r\n");
            c.waitForDisconnect(2s);
        });
    ScriptedWebSocketServer server(std::move(scripts));
    self = server.url("/again");
    ASSERT_TRUE(socket.connect(server.url()));
    ASSERT_TRUE(recorder.waitForState(WebSocket::CLOSED));
    EXPECT_EQ(socket.getLastError(), 2);
    EXPECT_EQ(server.acceptedCount(), 11) << "the first attempt and ten redirects";
    EXPECT_EQ(recorder.stateList(), (std::vector<WebSocket::ReadyState>{WebSocket::CONNECTING, WebSocket::CLOSED}));
}

TEST_F(WebSocketTest, SentFrameLayoutForBoundaryLengths)
{
    struct Case {
        std::size_t length;
        std::uint8_t lengthCode;
        std::size_t headerSize;
    };
    const Case cases[] = {{125, 125, 6}, {126, 126, 8}, {65535, 126, 8}, {65536, 127, 14}};
    std::vector<ScriptedConnection::Frame> frames;
    ScriptedWebSocketServer server({[&](ScriptedConnection& c) {
        c.readRequest();
        c.acceptUpgrade();
        for (std::size_t i = 0; i < std::size(cases); ++i)
            frames.push_back(c.readFrame());
        for (const Case& k : cases)
            c.sendFrame(kBinary, std::string(k.length, 'r'));
        c.waitForDisconnect();
    }});
    socket.setCompression(false);
    ASSERT_TRUE(socket.connect(server.url()));
    ASSERT_TRUE(recorder.waitForState(WebSocket::OPEN));
    for (const Case& k : cases) {
        std::string payload(k.length, 'x');
        payload[0] = 'a';
        socket.setLastSentHandler(recorder.sentRecorder());
        ASSERT_TRUE(socket.sendBinary(payload.data(), payload.size()));
    }
    ASSERT_TRUE(recorder.waitForMessages(std::size(cases)));
    socket.close();
    ASSERT_TRUE(server.waitDone());
    ASSERT_EQ(frames.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].length);
        EXPECT_TRUE(frames[i].ok);
        EXPECT_TRUE(frames[i].masked);
        EXPECT_EQ(frames[i].first, 0x82);
        EXPECT_EQ(frames[i].lengthCode, cases[i].lengthCode);
        EXPECT_EQ(frames[i].headerSize, cases[i].headerSize);
        EXPECT_EQ(frames[i].payload.size(), cases[i].length);
        EXPECT_EQ(frames[i].payload[0], 'a');
        EXPECT_EQ(recorder.messages[i].data.size(), cases[i].length);
        EXPECT_TRUE(recorder.messages[i].binary);
        EXPECT_EQ(recorder.sentLengths[i], cases[i].length + cases[i].headerSize);
    }
}

TEST_F(WebSocketTest, MaskingHidesThePayloadOnTheWire)
{
    std::string wire;
    ScriptedWebSocketServer server({[&](ScriptedConnection& c) {
        c.readRequest();
        c.acceptUpgrade();
        auto first = c.readFrame();
        auto second = c.readFrame();
        wire = first.payload + "|" + second.payload;
        c.waitForDisconnect();
    }});
    socket.setCompression(false);
    socket.setAsyncMode(false);
    ASSERT_TRUE(socket.connect(server.url()));
    ASSERT_TRUE(recorder.waitForState(WebSocket::OPEN));
    const std::string text(64, 'm');
    std::vector<std::size_t> sent;
    socket.setLastSentHandler([&](const void* data, std::size_t length) {
        // The frame as it left: the payload bytes differ from the text unless the key is zero.
        const std::string frame(static_cast<const char*>(data), length);
        sent.push_back(frame.substr(6) != text);
    });
    ASSERT_TRUE(socket.sendText(text));
    ASSERT_TRUE(socket.sendText(text));
    EXPECT_EQ(sent, (std::vector<std::size_t>{1})) << "the last-sent handler is taken by one send";
    socket.close();
    server.waitDone();
    EXPECT_EQ(wire, text + "|" + text);
}

TEST_F(WebSocketTest, PingIsAnsweredWithMaskedPong)
{
    ScriptedConnection::Frame pong;
    ScriptedWebSocketServer server({[&](ScriptedConnection& c) {
        c.readRequest();
        c.acceptUpgrade();
        c.sendFrame(0x89, "hello");
        pong = c.readFrame();
        c.sendFrame(kText, "after");
        c.waitForDisconnect();
    }});
    ASSERT_TRUE(socket.connect(server.url()));
    ASSERT_TRUE(recorder.waitForMessages(1));
    socket.close();
    server.waitDone();
    EXPECT_TRUE(pong.ok);
    EXPECT_EQ(pong.first, 0x8A);
    EXPECT_TRUE(pong.masked);
    EXPECT_EQ(pong.payload, "hello");
}

TEST_F(WebSocketTest, FragmentedMessageIsDeliveredOnce)
{
    ScriptedWebSocketServer server({[&](ScriptedConnection& c) {
        c.readRequest();
        c.acceptUpgrade();
        c.sendFrame(0x01, "Hel");
        c.sendFrame(0x89, "mid"); // control frames may come between fragments
        c.sendFrame(0x00, "lo, ");
        c.sendFrame(0x80, "world");
        c.readFrame();
        c.waitForDisconnect();
    }});
    ASSERT_TRUE(socket.connect(server.url()));
    ASSERT_TRUE(recorder.waitForMessages(1));
    EXPECT_EQ(recorder.messages[0].data, "Hello, world");
    EXPECT_EQ(socket.getReceivedDataSize(), 12u);
    socket.close();
}

TEST_F(WebSocketTest, FramesInTheSameReadAsTheReplyAreKept)
{
    ScriptedWebSocketServer server({[&](ScriptedConnection& c) {
        c.readRequest();
        c.acceptUpgrade("", ScriptedConnection::frame(kText, "early") + ScriptedConnection::frame(kText, "bird"));
        c.waitForDisconnect();
    }});
    socket.setCompression(false);
    ASSERT_TRUE(socket.connect(server.url()));
    ASSERT_TRUE(recorder.waitForMessages(2));
    EXPECT_EQ(recorder.messages[0].data, "early");
    EXPECT_EQ(recorder.messages[1].data, "bird");
}

TEST_F(WebSocketTest, DeflateWithTenWindowBitsBothWays)
{
    std::string requestExtensions;
    ScriptedConnection::Frame compressedFromClient;
    std::string inflatedFromClient;
    const std::string big = [] {
        std::string text;
        for (int i = 0; text.size() < 5 * 16 * 1024; ++i)
            text += "{\"id\":" + std::to_string(i) + ",\"name\":\"quote\",\"value\":1.2345},";
        return text;
    }();
    ScriptedWebSocketServer server({[&](ScriptedConnection& c) {
        c.readRequest();
        requestExtensions = c.header("Sec-WebSocket-Extensions");
        c.acceptUpgrade("permessage-deflate; server_max_window_bits=10");
        c.sendFrame(0xC1, c.deflate("{\"name\":\"small\"}", 10));
        c.sendFrame(0xC1, c.deflate(big, 10));
        c.sendFrame(0xC1, c.deflate("{\"name\":\"small\"}", 10)); // back-references into earlier messages
        compressedFromClient = c.readFrame();
        inflatedFromClient = c.inflate(compressedFromClient.payload);
        c.waitForDisconnect();
    }});
    ASSERT_TRUE(socket.connect(server.url()));
    ASSERT_TRUE(recorder.waitForMessages(3));
    EXPECT_EQ(recorder.messages[0].data, "{\"name\":\"small\"}");
    EXPECT_EQ(recorder.messages[1].data, big);
    EXPECT_EQ(recorder.messages[2].data, "{\"name\":\"small\"}");
    EXPECT_LT(socket.getReceivedDataSize(), 20u) << "the wire size of the compressed message";
    ASSERT_TRUE(socket.sendText(big));
    socket.close();
    server.waitDone();
    EXPECT_EQ(requestExtensions, "permessage-deflate");
    EXPECT_TRUE(compressedFromClient.rsv1());
    EXPECT_LT(compressedFromClient.payload.size(), big.size() / 4);
    EXPECT_EQ(inflatedFromClient, big);
}

TEST_F(WebSocketTest, OversizeMessagesAreProtocolErrors)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string hugeLength = "\x82\x7f";
    hugeLength += std::string("\x00\x00\x00\x01\x00\x00\x00\x00", 8); // 4 GiB: must not be truncated to 0
    std::string topBit = "\x82\x7f";
    topBit += std::string("\x80\x00\x00\x00\x00\x00\x00\x05", 8);
    const Case cases[] = {
        {"frame over the cap", ScriptedConnection::frame(kText, std::string(2000, 'a'))},
        {"fragments over the cap", ScriptedConnection::frame(0x01, std::string(600, 'a')) +
                                       ScriptedConnection::frame(0x80, std::string(600, 'a'))},
        {"64-bit length of 4 GiB", hugeLength},
        {"64-bit length with the top bit", topBit},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        WebSocketRecorder local;
        WebSocket client;
        local.attach(client);
        client.setMaxMessageSize(1000);
        ScriptedWebSocketServer server({[&](ScriptedConnection& c) {
            c.readRequest();
            c.acceptUpgrade();
            c.sendRaw(k.bytes);
            c.waitForDisconnect();
        }});
        ASSERT_TRUE(client.connect(server.url()));
        ASSERT_TRUE(local.waitForState(WebSocket::CLOSED));
        EXPECT_EQ(client.getLastError(), 4);
        EXPECT_TRUE(local.messages.empty());
    }
}

TEST_F(WebSocketTest, CompressedMessageInflatingPastTheCapIsRefused)
{
    socket.setMaxMessageSize(64 * 1024);
    ScriptedWebSocketServer server({[&](ScriptedConnection& c) {
        c.readRequest();
        c.acceptUpgrade("permessage-deflate");
        c.sendFrame(0xC1, c.deflate(std::string(1 << 20, 'z'))); // a few KiB on the wire
        c.waitForDisconnect();
    }});
    ASSERT_TRUE(socket.connect(server.url()));
    ASSERT_TRUE(recorder.waitForState(WebSocket::CLOSED));
    EXPECT_EQ(socket.getLastError(), 4);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(WebSocketTest, ServerDropIsAQuietClose)
{
    ScriptedWebSocketServer server({[&](ScriptedConnection& c) {
        c.readRequest();
        c.acceptUpgrade();
        c.sendFrame(kText, "bye");
        c.drop();
    }});
    WebSocket::ResetGlobalStats();
    socket.setGlobalStatsLoggingEnabled(true);
    ASSERT_TRUE(socket.connect(server.url()));
    ASSERT_TRUE(recorder.waitForState(WebSocket::CLOSED));
    EXPECT_EQ(socket.getLastError(), 0);
    EXPECT_EQ(recorder.messages.size(), 1u);
    EXPECT_FALSE(socket.sendText("late")) << "sends need an open connection";
    auto& stats = WebSocket::GetGlobalStats();
    EXPECT_EQ(stats.connects, 1u);
    EXPECT_EQ(stats.disconnects, 1u);
    EXPECT_GT(stats.bytesReceived, 0u);
    EXPECT_GT(stats.bytesSent, 0u);
    WebSocket::ResetGlobalTrafficStats();
    EXPECT_EQ(stats.bytesSent, 0u);
    EXPECT_EQ(stats.connects, 1u);
}

TEST_F(WebSocketTest, ServerCloseIsEchoedAndEndsWithoutError)
{
    ScriptedConnection::Frame echoed;
    ScriptedWebSocketServer server({[&](ScriptedConnection& c) {
        c.readRequest();
        c.acceptUpgrade();
        c.sendFrame(0x88, std::string("\x03\xe8", 2) + "done");
        echoed = c.readFrame();
        c.waitForDisconnect();
    }});
    ASSERT_TRUE(socket.connect(server.url()));
    ASSERT_TRUE(recorder.waitForState(WebSocket::CLOSED));
    server.waitDone();
    EXPECT_EQ(socket.getLastError(), 0);
    EXPECT_EQ(echoed.first, 0x88);
    EXPECT_EQ(echoed.payload, std::string("\x03\xe8", 2));
    EXPECT_EQ(recorder.stateList(), (std::vector<WebSocket::ReadyState>{WebSocket::CONNECTING, WebSocket::OPEN,
                                                                        WebSocket::CLOSING, WebSocket::CLOSED}));
}

TEST_F(WebSocketTest, SilenceLongerThanTheTimeoutEndsWithoutError)
{
    ScriptedWebSocketServer server({[&](ScriptedConnection& c) {
        c.readRequest();
        c.acceptUpgrade();
        c.waitForDisconnect();
    }});
    socket.setIoTimeout(200ms);
    ASSERT_TRUE(socket.connect(server.url()));
    ASSERT_TRUE(recorder.waitForState(WebSocket::CLOSED, 3s));
    EXPECT_EQ(socket.getLastError(), 0);
}

TEST(WebSocketLifetime, DestructionWhileAReadIsBlockedReturnsPromptly)
{
    ScriptedConnection::Frame closeFrame;
    bool disconnected = false;
    ScriptedWebSocketServer server({[&](ScriptedConnection& c) {
        c.readRequest();
        c.acceptUpgrade();
        closeFrame = c.readFrame();
        disconnected = c.waitForDisconnect();
    }});
    WebSocketRecorder recorder;
    auto socket = std::make_unique<WebSocket>();
    recorder.attach(*socket);
    ASSERT_TRUE(socket->connect(server.url()));
    ASSERT_TRUE(recorder.waitForState(WebSocket::OPEN));
    std::this_thread::sleep_for(50ms); // let the connection thread block in its wait
    const auto start = std::chrono::steady_clock::now();
    socket.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    server.waitDone();
    EXPECT_EQ(closeFrame.first, 0x88);
    EXPECT_TRUE(disconnected);
}

TEST(WebSocketLifetime, DestroyedFromItsOwnCallback)
{
    ScriptedWebSocketServer server({[&](ScriptedConnection& c) {
        c.readRequest();
        c.acceptUpgrade();
        c.sendFrame(kText, "go away");
        c.waitForDisconnect();
    }});
    std::promise<void> gone;
    auto socket = std::make_unique<WebSocket>();
    WebSocket* raw = socket.get();
    raw->setReceiveHandler([&](const char*, std::size_t, bool) {
        socket.reset();
        gone.set_value();
    });
    ASSERT_TRUE(raw->connect(server.url()));
    EXPECT_EQ(gone.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(server.waitDone());
}

TEST(WebSocketLifetime, DestroyedFromItsFirstCallbackInALoop)
{
    // The first report (CONNECTING) comes at once from the new thread, racing connect().
    for (int i = 0; i < 200; ++i) {
        std::promise<void> gone;
        auto socket = std::make_unique<WebSocket>();
        WebSocket* raw = socket.get();
        bool first = true;
        raw->setChangeReadyStateHandler([&](WebSocket::ReadyState) {
            if (!first)
                return;
            first = false;
            socket.reset();
            gone.set_value();
        });
        ASSERT_TRUE(raw->connect("ws://127.0.0.1:1/"));
        ASSERT_EQ(gone.get_future().wait_for(5s), std::future_status::ready) << i;
    }
}

TEST(WebSocketSend, EmptyAndInvalidTextAreNotSent)
{
    std::vector<ScriptedConnection::Frame> frames;
    ScriptedWebSocketServer server({[&](ScriptedConnection& c) {
        c.readRequest();
        c.acceptUpgrade();
        frames.push_back(c.readFrame());
        c.sendFrame(0x88, "");
        c.waitForDisconnect();
    }});
    WebSocketRecorder recorder;
    WebSocket socket;
    recorder.attach(socket);
    socket.setUTF8Validation(true);
    socket.setAsyncMode(false);
    EXPECT_FALSE(socket.sendText("not yet"));
    ASSERT_TRUE(socket.connect(server.url()));
    ASSERT_TRUE(recorder.waitForState(WebSocket::OPEN));
    EXPECT_FALSE(socket.sendText(std::string()));
    EXPECT_TRUE(socket.sendText(nullptr, 0));
    EXPECT_FALSE(socket.sendText(std::string("\xc3\x28", 2)));
    EXPECT_TRUE(socket.close());
    server.waitDone();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].first, 0x88) << "only the close frame went out";
    EXPECT_EQ(frames[0].payload, "");
}

} // namespace
} // namespace F2
