#include <gtest/gtest.h>

#include "f2/core/websocket/WebSocketHandshake.h"
#include "f2/core/websocket/WebSocketUrl.h"

namespace F2::websocket {
namespace {

TEST(WebSocketUrlTest, SplitsAddresses)
{
    const auto url = WebSocketUrl::parse("wss://example.test:8443/echo?x=1");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "wss");
    EXPECT_EQ(url->host, "example.test");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->path, "/echo");
    EXPECT_EQ(url->query, "x=1");
    EXPECT_TRUE(url->secure());
    EXPECT_EQ(WebSocketUrl::parse("ws://h")->path, "/");
    EXPECT_EQ(WebSocketUrl::parse("ws://h")->port, 80);
    EXPECT_EQ(WebSocketUrl::parse("https://h")->port, 443);
    EXPECT_FALSE(WebSocketUrl::parse("/relative/path"));
    EXPECT_FALSE(WebSocketUrl::parse("ftp://h/"));
    EXPECT_FALSE(WebSocketUrl::parse(""));
}

TEST(HandshakeTest, AcceptKeyMatchesTheProtocolsExample)
{
    EXPECT_EQ(computeAcceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    const std::string key = makeSecWebSocketKey();
    EXPECT_EQ(key.size(), 24u);
    EXPECT_NE(key, makeSecWebSocketKey());
}

TEST(HandshakeTest, UpgradeRequestLinesInOrder)
{
    const auto url = WebSocketUrl::parse("wss://example.test:8443/echo?q=1");
    const std::string agent = "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                              "Chrome/28.0.1500.71 Safari/537.36\r\n";
    EXPECT_EQ(buildUpgradeRequest(*url, "KEY", "", true),
              "GET /echo HTTP/1.1\r\nHost: example.test\r\nUpgrade: WebSocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Key: KEY\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Extensions: permessage-deflate\r\n"
              "Origin: wss://example.test\r\n" + agent + "\r\n");
    EXPECT_EQ(buildUpgradeRequest(*url, "KEY", "a=1; b=2", false),
              "GET /echo HTTP/1.1\r\nHost: example.test\r\nCookie: a=1; b=2\r\nUpgrade: WebSocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Key: KEY\r\nSec-WebSocket-Version: 13\r\nOrigin: wss://example.test\r\n" + agent + "\r\n");
}

TEST(HandshakeTest, ExtensionNegotiation)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
    struct Case {
        const char* value;
        bool accepted; // false: the reply is refused
        bool deflate = false;
        int clientBits = -15;
        int serverBits = -15;
        bool clientNoTakeover = false;
        bool serverNoTakeover = false;
    };
    const Case cases[] = {
        {"", true, false, -15, -15, false, false},
        {"permessage-deflate", true, true, -15, -15, false, false},
        {"permessage-deflate; server_max_window_bits=10", true, true, -15, -10, false, false},
        // Never offered, so never accepted in a reply.
        {"permessage-deflate; client_max_window_bits", false},
        {"permessage-deflate; client_max_window_bits=9; server_no_context_takeover", false},
        {"permessage-deflate; server_no_context_takeover", true, true, -15, -15, false, true},
        {"permessage-deflate; client_no_context_takeover", true, true, -15, -15, true, false},
        {"permessage-deflate; server_max_window_bits=\"12\"", true, true, -15, -12, false, false},
        {"permessage-deflate; unknown", false},
        {"permessage-deflate; unknown_parameter_that_is_long", false},
        {"permessage-deflate; server_max_window_bits=16", false},
        {"permessage-deflate; server_max_window_bits=7", false},
        {"permessage-deflate; server_max_window_bits=", false},
        {"permessage-deflate; server_max_window_bits=1a", false},
        {"permessage-deflate, x-webkit-deflate-frame", false},
        {"x-webkit-deflate-frame", false},
        {"server_no_context_takeover", false},
    };
#pragma GCC diagnostic pop
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const auto result = negotiateExtensions(c.value);
        ASSERT_EQ(result.has_value(), c.accepted);
        if (!result)
            continue;
        EXPECT_EQ(result->accepted, c.deflate);
        EXPECT_EQ(result->clientWindowBits, c.clientBits);
        EXPECT_EQ(result->serverWindowBits, c.serverBits);
        EXPECT_EQ(result->clientNoContextTakeover, c.clientNoTakeover);
        EXPECT_EQ(result->serverNoContextTakeover, c.serverNoTakeover);
    }
}

std::string reply101(const std::string& key, const std::string& extra = "")
{
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
           computeAcceptKey(key) + "\r\n" + extra + "\r\n";
}

TEST(HandshakeTest, ReplyReadUpToTheBlankLineAcrossReads)
{
    const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
    const std::string reply = reply101(key) + "\x81\x02hi";
    HandshakeReplyParser parser;
    std::size_t consumed = 0;
    // One byte at a time: the reply may arrive in any pieces.
    std::size_t total = 0;
    HandshakeReplyParser::Result result = HandshakeReplyParser::Result::NeedMore;
    for (std::size_t i = 0; i < reply.size() && result == HandshakeReplyParser::Result::NeedMore; ++i) {
        result = parser.feed(reply.data() + i, 1, consumed);
        total += consumed;
    }
    ASSERT_EQ(result, HandshakeReplyParser::Result::Complete);
    EXPECT_EQ(total, reply.size() - 4) << "frame bytes after the blank line are not part of the reply";
    EXPECT_EQ(checkHandshakeReply(parser, key).kind, HandshakeVerdict::Accepted);

    HandshakeReplyParser whole;
    ASSERT_EQ(whole.feed(reply.data(), reply.size(), consumed), HandshakeReplyParser::Result::Complete);
    EXPECT_EQ(consumed, reply.size() - 4);
}

TEST(HandshakeTest, ReplyVerdicts)
{
    const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
    struct Case {
        std::string reply;
        HandshakeVerdict::Kind kind;
        const char* what;
    };
    const Case cases[] = {
        {reply101(key), HandshakeVerdict::Accepted, "plain"},
        {"HTTP/1.1 101 OK\r\nUPGRADE: WebSocket\r\nconnection: UPGRADE\r\nsec-websocket-accept: " +
             computeAcceptKey(key) + "\r\n\r\n",
         HandshakeVerdict::Accepted, "letter case"},
        {"HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nConnection: keep-alive, Upgrade\r\nSec-WebSocket-Accept: " +
             computeAcceptKey(key) + "\r\n\r\n",
         HandshakeVerdict::Refused, "keep-alive first"},
        {reply101("b3RoZXIga2V5IGhlcmUhIQ=="), HandshakeVerdict::Refused, "accept of another key"},
        {"HTTP/1.1 101 OK\r\nUpgrade: websocket\r\nSec-WebSocket-Accept: " + computeAcceptKey(key) + "\r\n\r\n",
         HandshakeVerdict::Refused, "no connection header"},
        {reply101(key, "Sec-WebSocket-Extensions: permessage-deflate; foo\r\n"), HandshakeVerdict::Refused,
         "unknown extension parameter"},
        {"HTTP/1.1 302 Found\r\nLocation: wss://Other.Test/Path?Q=1\r\n\r\n", HandshakeVerdict::Redirect, "redirect"},
        {"HTTP/1.1 302 Found\r\n\r\n", HandshakeVerdict::Refused, "redirect without location"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", HandshakeVerdict::Refused, "plain http"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandshakeReplyParser parser;
        std::size_t consumed = 0;
        ASSERT_EQ(parser.feed(c.reply.data(), c.reply.size(), consumed), HandshakeReplyParser::Result::Complete);
        const HandshakeVerdict verdict = checkHandshakeReply(parser, key);
        EXPECT_EQ(verdict.kind, c.kind);
        if (c.kind == HandshakeVerdict::Redirect) {
            EXPECT_EQ(verdict.location, "wss://Other.Test/Path?Q=1") << "the location is used as sent";
        }
    }
}

TEST(HandshakeTest, GarbageAndOversizeRepliesAreInvalid)
{
    std::size_t consumed = 0;
    HandshakeReplyParser garbage;
    EXPECT_EQ(garbage.feed("SSH-2.0-x\r\n\r\n", 13, consumed), HandshakeReplyParser::Result::Invalid);
    HandshakeReplyParser huge;
    const std::string start = "HTTP/1.1 101 OK\r\nX: " + std::string(HandshakeReplyParser::kMaxReplySize, 'a');
    EXPECT_EQ(huge.feed(start.data(), start.size(), consumed), HandshakeReplyParser::Result::Invalid);
}

} // namespace
} // namespace F2::websocket
