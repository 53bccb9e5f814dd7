// Client-side cases of the usual WebSocket conformance suite, run against the scripted
// server. Where this client deliberately differs from the suite's expectations (reserved
// opcodes and RSV2/RSV3 frames are skipped, a new message replaces an unfinished one, and
// received text is passed on without UTF-8 validation) the table says so in its outcome.
#include <string>
#include <vector>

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

std::string f(std::uint8_t first, const std::string& payload)
{
    return ScriptedConnection::frame(first, payload);
}

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

enum class Outcome {
    Open,         // stays open: every message arrives, then a closing handshake from the client
    ServerClosed, // the server's close ends it without an error
    Failed,       // a protocol error (4) ends it
};

struct Case {
    const char* id;
    std::string serverBytes;
    std::vector<std::string> messages;
    Outcome outcome;
    int replyFirstByte = 0; // a frame the client must send back (pong or close), 0 for none
    std::string replyPayload;
    bool deflate = false;
};

// Every Open case ends with this text, so the test knows everything before it was handled.
const std::string kSync = f(0x81, "sync");

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
std::vector<Case> cases()
{
    const std::string k125(125, 'p');
    const std::string k126(126, 'p');
    std::vector<Case> list = {
        // 1.x framing: text and binary of every length class.
        {"1.1.1 empty text", f(0x81, "") + kSync, {"", "sync"}, Outcome::Open},
        {"1.1.2 text 125", f(0x81, std::string(125, '*')) + kSync, {std::string(125, '*'), "sync"}, Outcome::Open},
        {"1.1.3 text 126", f(0x81, std::string(126, '*')) + kSync, {std::string(126, '*'), "sync"}, Outcome::Open},
        {"1.1.4 text 127", f(0x81, std::string(127, '*')) + kSync, {std::string(127, '*'), "sync"}, Outcome::Open},
        {"1.1.5 text 65535", f(0x81, std::string(65535, '*')) + kSync, {std::string(65535, '*'), "sync"}, Outcome::Open},
        {"1.1.6 text 65536", f(0x81, std::string(65536, '*')) + kSync, {std::string(65536, '*'), "sync"}, Outcome::Open},
        {"1.2.1 binary", f(0x82, bytes({0, 1, 254, 255})) + kSync, {bytes({0, 1, 254, 255}), "sync"}, Outcome::Open},
        // 2.x ping and pong.
        {"2.1 empty ping", f(0x89, "") + kSync, {"sync"}, Outcome::Open, 0x8A, ""},
        {"2.3 binary ping", f(0x89, bytes({0, 255, 254})) + kSync, {"sync"}, Outcome::Open, 0x8A, bytes({0, 255, 254})},
        {"2.4 ping 125", f(0x89, k125) + kSync, {"sync"}, Outcome::Open, 0x8A, k125},
        {"2.5 ping 126", f(0x89, k126), {}, Outcome::Failed},
        {"2.6 unsolicited pong", f(0x8A, "unasked") + kSync, {"sync"}, Outcome::Open},
        // 3.x reserved bits.
        {"3.1 RSV2 text skipped", f(0xA1, "skipped") + kSync, {"sync"}, Outcome::Open},
        {"3.2 RSV3 text skipped", f(0x91, "skipped") + kSync, {"sync"}, Outcome::Open},
        {"3.3 RSV1 ping", f(0xC9, ""), {}, Outcome::Failed},
        {"3.4 RSV1 text that is not deflate", f(0xC1, bytes({0xFF, 0xFF, 0xFF})), {}, Outcome::Failed},
        // 4.x reserved opcodes.
        {"4.1.1 opcode 3 skipped", f(0x83, "") + kSync, {"sync"}, Outcome::Open},
        {"4.1.5 opcode 7 skipped", f(0x87, "x") + kSync, {"sync"}, Outcome::Open},
        {"4.2.1 opcode 11 skipped", f(0x8B, "") + kSync, {"sync"}, Outcome::Open},
        {"4.2.5 opcode 15 skipped", f(0x8F, "x") + kSync, {"sync"}, Outcome::Open},
        // 5.x fragmentation.
        {"5.1 fragmented ping", f(0x09, "a") + f(0x80, "b"), {}, Outcome::Failed},
        {"5.3 text in two fragments", f(0x01, "frag1") + f(0x80, "frag2") + kSync, {"frag1frag2", "sync"}, Outcome::Open},
        {"5.6 ping between fragments", f(0x01, "a") + f(0x89, "p") + f(0x80, "b") + kSync, {"ab", "sync"}, Outcome::Open,
         0x8A, "p"},
        {"5.9 continuation without a message", f(0x80, "orphan"), {}, Outcome::Failed},
        {"5.10 continuation after a finished message", f(0x81, "a") + f(0x80, "b"), {"a"}, Outcome::Failed},
        {"5.15 new message replaces an unfinished one", f(0x01, "lost") + f(0x01, "kept") + f(0x80, "!") + kSync,
         {"kept!", "sync"}, Outcome::Open},
        {"5.18 empty fragments", f(0x01, "") + f(0x00, "") + f(0x80, "") + kSync, {"", "sync"}, Outcome::Open},
        {"5.x masked server frame", ScriptedConnection::frame(0x81, "masked", true), {}, Outcome::Failed},
        // 6.x UTF-8: received text is handed on unchanged.
        {"6.3 invalid UTF-8 passed on", f(0x81, bytes({0xCE, 0xBA, 0xE1, 0xBD})) + kSync,
         {bytes({0xCE, 0xBA, 0xE1, 0xBD}), "sync"}, Outcome::Open},
        // 7.x closing.
        {"7.1 close 1000 echoed", f(0x88, bytes({0x03, 0xE8})), {}, Outcome::ServerClosed, 0x88, bytes({0x03, 0xE8})},
        {"7.3.1 empty close", f(0x88, ""), {}, Outcome::ServerClosed, 0x88, ""},
        {"7.3.2 one-byte close", f(0x88, "x"), {}, Outcome::Failed, 0x88, bytes({0x03, 0xEA})},
        {"7.3.4 close with reason", f(0x88, bytes({0x0B, 0xB8}) + "bye"), {}, Outcome::ServerClosed, 0x88, bytes({0x0B, 0xB8})},
        {"7.5.1 close reason not UTF-8", f(0x88, bytes({0x03, 0xE8, 0xC3, 0x28})), {}, Outcome::Failed, 0x88,
         bytes({0x03, 0xEA})},
        {"7.9.1 close code 999", f(0x88, bytes({0x03, 0xE7})), {}, Outcome::Failed, 0x88, bytes({0x03, 0xEA})},
        {"7.9.3 close code 1005", f(0x88, bytes({0x03, 0xED})), {}, Outcome::Failed, 0x88, bytes({0x03, 0xEA})},
        {"7.x text after close ignored", f(0x88, bytes({0x03, 0xE8})) + f(0x81, "late"), {}, Outcome::ServerClosed,
         0x88, bytes({0x03, 0xE8})},
        // 9.x limits: a large binary message in pieces.
        {"9.x 1 MiB in 4 fragments",
         f(0x02, std::string(1 << 18, 'a')) + f(0x00, std::string(1 << 18, 'b')) + f(0x00, std::string(1 << 18, 'c')) +
             f(0x80, std::string(1 << 18, 'd')) + kSync,
         {std::string(1 << 18, 'a') + std::string(1 << 18, 'b') + std::string(1 << 18, 'c') + std::string(1 << 18, 'd'),
          "sync"},
         Outcome::Open},
    };
    return list;
}
#pragma GCC diagnostic pop

TEST(WebSocketConformance, ClientCases)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.id);
        ScriptedConnection::Frame reply;
        ScriptedWebSocketServer server({[&](ScriptedConnection& conn) {
            conn.readRequest();
            conn.acceptUpgrade(c.deflate ? "permessage-deflate" : "");
            conn.sendRaw(c.serverBytes);
            if (c.replyFirstByte)
                reply = conn.readFrame();
            conn.waitForDisconnect(3s);
        }});
        WebSocketRecorder recorder;
        WebSocket client;
        recorder.attach(client);
        client.setCompression(false);
        ASSERT_TRUE(client.connect(server.url()));
        if (c.outcome == Outcome::Open) {
            ASSERT_TRUE(recorder.waitForMessages(c.messages.size()));
            ASSERT_TRUE(recorder.waitForState(WebSocket::OPEN));
            EXPECT_TRUE(client.close());
        }
        ASSERT_TRUE(recorder.waitForState(WebSocket::CLOSED));
        server.waitDone();

        EXPECT_EQ(client.getLastError(), c.outcome == Outcome::Failed ? 4 : 0);
        std::vector<std::string> received;
        for (const auto& m : recorder.messages)
            received.push_back(m.data);
        EXPECT_EQ(received, c.messages);
        if (c.replyFirstByte) {
            EXPECT_TRUE(reply.ok);
            EXPECT_TRUE(reply.masked);
            EXPECT_EQ(reply.first, c.replyFirstByte);
            EXPECT_EQ(reply.payload, c.replyPayload);
        }
    }
}

TEST(WebSocketConformance, DeflateCases)
{
    struct DeflateCase {
        const char* id;
        const char* extensions;
        std::vector<std::string> texts;
        bool fragmentFirst;
        bool resetEach; // the server compresses each message on its own
    };
    const DeflateCase list[] = {
        {"12.1 context takeover", "permessage-deflate", {"Hello", "Hello", "Hello, Hello"}, false, false},
        {"12.x no context takeover", "permessage-deflate; server_no_context_takeover", {"abcabc", "abcabc"}, false, true},
        {"12.x window 9", "permessage-deflate; server_max_window_bits=9", {std::string(3000, 'q') + "end"}, false, false},
        {"13.x compressed message in fragments", "permessage-deflate", {std::string(5000, 'f') + "tail"}, true, false},
    };
    for (const DeflateCase& c : list) {
        SCOPED_TRACE(c.id);
        const int bits = std::string(c.extensions).find("=9") != std::string::npos ? 9 : 15;
        ScriptedWebSocketServer server({[&](ScriptedConnection& conn) {
            conn.readRequest();
            conn.acceptUpgrade(c.extensions);
            for (const std::string& text : c.texts) {
                const std::string packed = conn.deflate(text, bits, c.resetEach);
                if (c.fragmentFirst) {
                    const std::size_t half = packed.size() / 2;
                    conn.sendFrame(0x41, packed.substr(0, half));
                    conn.sendFrame(0x80, packed.substr(half));
                } else {
                    conn.sendFrame(0xC1, packed);
                }
            }
            conn.waitForDisconnect(3s);
        }});
        WebSocketRecorder recorder;
        WebSocket client;
        recorder.attach(client);
        ASSERT_TRUE(client.connect(server.url()));
        ASSERT_TRUE(recorder.waitForMessages(c.texts.size()));
        client.close();
        ASSERT_TRUE(recorder.waitForState(WebSocket::CLOSED));
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(recorder.messages[i].data, c.texts[i]);
        EXPECT_EQ(client.getLastError(), 0);
    }
}

TEST(WebSocketConformance, CompressedContinuationIsAProtocolError)
{
    ScriptedWebSocketServer server({[&](ScriptedConnection& conn) {
        conn.readRequest();
        conn.acceptUpgrade("permessage-deflate");
        const std::string packed = conn.deflate("some text");
        conn.sendFrame(0x41, packed.substr(0, 2));
        conn.sendFrame(0xC0, packed.substr(2));
        conn.waitForDisconnect(3s);
    }});
    WebSocketRecorder recorder;
    WebSocket client;
    recorder.attach(client);
    ASSERT_TRUE(client.connect(server.url()));
    ASSERT_TRUE(recorder.waitForState(WebSocket::CLOSED));
    EXPECT_EQ(client.getLastError(), 4);
}

} // namespace
} // namespace F2
