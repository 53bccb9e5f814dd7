#include <gtest/gtest.h>

#include "f2/core/websocket/WebSocket.h"
#include "f2/core/websocket/testing/ScriptedWebSocketServer.h"
#include "f2/core/websocket/tests/WebSocketClientFixture.h"

namespace F2 {
namespace {

using testing::ScriptedConnection;
using testing::ScriptedWebSocketServer;
using testing::TestCertificates;
using testing::WebSocketRecorder;
using namespace std::chrono_literals;

class WebSocketTlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!certificates.ok())
            GTEST_SKIP() << "the openssl command could not make the test authority";
        recorder.attach(socket);
    }

    TestCertificates certificates;
    WebSocketRecorder recorder;
    WebSocket socket;
};

TEST_F(WebSocketTlsTest, EchoOverTlsWithTheTestAuthority)
{
    std::string origin;
    ScriptedWebSocketServer server({[&](ScriptedConnection& c) {
                                       c.readRequest();
                                       origin = c.header("Origin");
                                       c.acceptUpgrade("permessage-deflate");
                                       const auto frame = c.readFrame();
                                       c.sendFrame(0xC1, c.deflate("tls:" + c.inflate(frame.payload)));
                                       c.waitForDisconnect();
                                   }},
                                   certificates.serverFiles());
    socket.setCaBundle(certificates.caFile());
    ASSERT_TRUE(socket.connect(server.url("/secure", "localhost")));
    ASSERT_TRUE(recorder.waitForState(WebSocket::OPEN)) << socket.getErrorText();
    ASSERT_TRUE(socket.sendText("ping"));
    ASSERT_TRUE(recorder.waitForMessages(1));
    EXPECT_EQ(recorder.messages[0].data, "tls:ping");
    socket.close();
    ASSERT_TRUE(recorder.waitForState(WebSocket::CLOSED));
    EXPECT_EQ(origin, "wss://localhost");
}

TEST_F(WebSocketTlsTest, ServerFromAnotherAuthorityIsRefused)
{
    ScriptedWebSocketServer server({[](ScriptedConnection&) {}}, certificates.serverFiles());
    socket.setCaBundle(certificates.otherCaFile());
    ASSERT_TRUE(socket.connect(server.url("/", "localhost")));
    ASSERT_TRUE(recorder.waitForState(WebSocket::CLOSED));
    EXPECT_EQ(socket.getLastError(), 1);
    EXPECT_NE(socket.getErrorText().find("SSL"), std::string::npos) << socket.getErrorText();
}

TEST_F(WebSocketTlsTest, WrongHostNameIsRefused)
{
    ScriptedWebSocketServer server({[](ScriptedConnection&) {}}, certificates.serverFiles());
    socket.setCaBundle(certificates.caFile());
    // The certificate names localhost only.
    ASSERT_TRUE(socket.connect(server.url("/", "127.0.0.1")));
    ASSERT_TRUE(recorder.waitForState(WebSocket::CLOSED));
    EXPECT_EQ(socket.getLastError(), 1);
}

TEST_F(WebSocketTlsTest, RedirectFromWssToWsIsNotTaken)
{
    ScriptedWebSocketServer plain({[](ScriptedConnection& c) {
        c.readRequest();
        c.acceptUpgrade();
        c.waitForDisconnect(1s);
    }});
    const std::string downgrade = plain.url("/plain");
    ScriptedWebSocketServer secure({[&](ScriptedConnection& c) {
                                       c.readRequest();
                                       c.sendRaw("HTTP/1.1 302 Found\r\nLocation: " + downgrade + "\r\n\r\n");
                                       c.waitForDisconnect(2s);
                                   }},
                                   certificates.serverFiles());
    socket.setCaBundle(certificates.caFile());
    ASSERT_TRUE(socket.connect(secure.url("/", "localhost")));
    ASSERT_TRUE(recorder.waitForState(WebSocket::CLOSED));
    EXPECT_EQ(socket.getLastError(), 2);
    EXPECT_EQ(plain.acceptedCount(), 0);
}

} // namespace
} // namespace F2
