#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "f2/core/websocket/WebSocketUrl.h"

namespace F2::websocket {

// Settled permessage-deflate parameters. Window bits are stored negated, as zlib's raw
// deflate wants them.
struct DeflateParameters {
    bool accepted = false;
    bool clientNoContextTakeover = false;
    bool serverNoContextTakeover = false;
    int clientWindowBits = -15;
    int serverWindowBits = -15;
};

// 24 base64 characters from 16 bytes of the system's random source.
std::string makeSecWebSocketKey();
// base64(SHA-1(key + the protocol's GUID)), 28 characters.
std::string computeAcceptKey(const std::string& key);

// The upgrade request, blank line included.
std::string buildUpgradeRequest(const WebSocketUrl& url, const std::string& key, const std::string& cookies,
                                bool offerDeflate);

// Reads the lower-cased value of a "Sec-WebSocket-Extensions" reply header; empty when the
// reply must be refused. A missing header is an empty value and settles no compression.
std::optional<DeflateParameters> negotiateExtensions(std::string_view value);

// Collects the reply to the upgrade request, up to and including its blank line, from
// reads of any size. Whatever follows the blank line already belongs to the frames.
class HandshakeReplyParser {
public:
    enum class Result { NeedMore, Complete, Invalid };

    static constexpr std::size_t kMaxReplySize = 16 * 1024;

    HandshakeReplyParser();
    ~HandshakeReplyParser();
    HandshakeReplyParser(const HandshakeReplyParser&) = delete;
    HandshakeReplyParser& operator=(const HandshakeReplyParser&) = delete;

    // consumed: how many of these bytes belong to the reply.
    Result feed(const char* data, std::size_t length, std::size_t& consumed);

    int status() const { return statusCode; }
    // Header values by lower-cased name; a repeated header's values are joined by ", ".
    std::optional<std::string> header(const std::string& lowerName) const;

private:
    struct State;
    std::unique_ptr<State> state;
    int statusCode = 0;
    std::size_t total = 0;
    bool done = false;
    bool failed = false;
    std::map<std::string, std::string> headers;

    friend struct HandshakeCallbacks;
};

// What the reply says.
struct HandshakeVerdict {
    enum Kind { Accepted, Redirect, Refused } kind = Refused;
    DeflateParameters deflate;
    std::string location; // for Redirect, exactly as sent
};

HandshakeVerdict checkHandshakeReply(const HandshakeReplyParser& reply, const std::string& key);

} // namespace F2::websocket
