#include "f2/core/websocket/WebSocketHandshake.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include <http_parser.h>
#include <mbedtls/sha1.h>
#include <sys/random.h>

#include "mv/utils/MVStringUtils.h"

namespace F2::websocket {

namespace {

constexpr std::string_view kAcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// Servers of the platform key their answers to this browser identification.
constexpr std::string_view kUserAgent = "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like "
                                        "Gecko) Chrome/28.0.1500.71 Safari/537.36";

std::string lower(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// "client_max_window_bits=10" and friends: the value after "=", 8 to 15. No value leaves
// the default; anything else refuses the reply.
bool readWindowBits(std::string_view token, std::size_t nameLength, int& bits)
{
    if (token.size() == nameLength)
        return true;
    if (token[nameLength] != '=')
        return false;
    std::string_view digits = token.substr(nameLength + 1);
    if (digits.size() >= 2 && digits.front() == '"' && digits.back() == '"')
        digits = digits.substr(1, digits.size() - 2);
    if (digits.empty() || digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return false;
    const int value = std::atoi(std::string(digits).c_str());
    if (value < 8 || value > 15)
        return false;
    bits = -value;
    return true;
}

} // namespace

std::string makeSecWebSocketKey()
{
    std::array<unsigned char, 16> nonce{};
    std::size_t filled = 0;
    while (filled < nonce.size()) {
        const ssize_t got = getrandom(nonce.data() + filled, nonce.size() - filled, 0);
        if (got > 0)
            filled += static_cast<std::size_t>(got);
    }
    return MVStringUtils::base64Encode(reinterpret_cast<const char*>(nonce.data()), nonce.size());
}

std::string computeAcceptKey(const std::string& key)
{
    const std::string input = key + std::string(kAcceptGuid);
    std::array<unsigned char, 20> digest{};
    mbedtls_sha1_ret(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest.data());
    return MVStringUtils::base64Encode(reinterpret_cast<const char*>(digest.data()), digest.size());
}

std::string buildUpgradeRequest(const WebSocketUrl& url, const std::string& key, const std::string& cookies,
                                bool offerDeflate)
{
    std::string request;
    request.reserve(512);
    request += "GET " + url.path + " HTTP/1.1\r\n";
    request += "Host: " + url.host + "\r\n";
    if (!cookies.empty())
        request += "Cookie: " + cookies + "\r\n";
    request += "Upgrade: WebSocket\r\n";
    request += "Connection: Upgrade\r\n";
    request += "Sec-WebSocket-Key: " + key + "\r\n";
    request += "Sec-WebSocket-Version: 13\r\n";
    if (offerDeflate)
        request += "Sec-WebSocket-Extensions: permessage-deflate\r\n";
    request += "Origin: " + url.scheme + "://" + url.host + "\r\n";
    request += std::string(kUserAgent) + "\r\n";
    request += "\r\n";
    return request;
}

std::optional<DeflateParameters> negotiateExtensions(std::string_view value)
{
    DeflateParameters result;
    value = trimmed(value);
    if (value.empty())
        return result;

    // Parameters are separated by "; "; a comma would start a second extension, which was
    // never offered.
    std::size_t start = 0;
    while (start <= value.size()) {
        const std::size_t end = value.find("; ", start);
        const std::string_view token = value.substr(start, end == std::string_view::npos ? std::string_view::npos
                                                                                           : end - start);
        if (token == "permessage-deflate") {
            result.accepted = true;
        } else if (token == "client_no_context_takeover") {
            result.clientNoContextTakeover = true;
        } else if (token == "server_no_context_takeover") {
            result.serverNoContextTakeover = true;
        } else if (startsWith(token, "client_max_window_bits")) {
            // The offer never carries it, and a server may only answer what was offered.
            return std::nullopt;
        } else if (startsWith(token, "server_max_window_bits")) {
            if (!readWindowBits(token, 22, result.serverWindowBits))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
        if (end == std::string_view::npos)
            break;
        start = end + 2;
    }
    // Parameters without the extension itself mean nothing we offered.
    if (!result.accepted)
        return std::nullopt;
    return result;
}

struct HandshakeReplyParser::State {
    http_parser parser;
    http_parser_settings settings;
    std::string field;
    std::string value;
    bool inValue = false;
};

struct HandshakeCallbacks {
    static HandshakeReplyParser& owner(http_parser* parser) { return *static_cast<HandshakeReplyParser*>(parser->data); }

    static void flushHeader(HandshakeReplyParser& self)
    {
        HandshakeReplyParser::State& s = *self.state;
        if (s.field.empty())
            return;
        std::string& slot = self.headers[lower(s.field)];
        if (!slot.empty())
            slot += ", ";
        slot += trimmed(s.value);
        s.field.clear();
        s.value.clear();
        s.inValue = false;
    }

    static int onField(http_parser* parser, const char* at, std::size_t length)
    {
        HandshakeReplyParser& self = owner(parser);
        if (self.state->inValue)
            flushHeader(self);
        self.state->field.append(at, length);
        return 0;
    }

    static int onValue(http_parser* parser, const char* at, std::size_t length)
    {
        HandshakeReplyParser& self = owner(parser);
        self.state->inValue = true;
        self.state->value.append(at, length);
        return 0;
    }

    static int onHeadersComplete(http_parser* parser)
    {
        HandshakeReplyParser& self = owner(parser);
        flushHeader(self);
        self.statusCode = static_cast<int>(parser->status_code);
        self.done = true;
        // 2: treat what follows as another protocol, so the parser stops at the blank line.
        return 2;
    }
};

HandshakeReplyParser::HandshakeReplyParser() : state(std::make_unique<State>())
{
    http_parser_init(&state->parser, HTTP_RESPONSE);
    state->parser.data = this;
    http_parser_settings_init(&state->settings);
    state->settings.on_header_field = &HandshakeCallbacks::onField;
    state->settings.on_header_value = &HandshakeCallbacks::onValue;
    state->settings.on_headers_complete = &HandshakeCallbacks::onHeadersComplete;
}

HandshakeReplyParser::~HandshakeReplyParser() = default;

HandshakeReplyParser::Result HandshakeReplyParser::feed(const char* data, std::size_t length, std::size_t& consumed)
{
    consumed = 0;
    if (failed)
        return Result::Invalid;
    if (done)
        return Result::Complete;
    // http-parser reads an empty buffer as the end of the stream.
    if (length == 0)
        return Result::NeedMore;
    const std::size_t room = kMaxReplySize - total;
    const std::size_t offered = std::min(length, room);
    const std::size_t parsed = http_parser_execute(&state->parser, &state->settings, data, offered);
    consumed = parsed;
    total += parsed;
    if (done)
        return Result::Complete;
    if (HTTP_PARSER_ERRNO(&state->parser) != HPE_OK || parsed != offered || total >= kMaxReplySize) {
        failed = true;
        return Result::Invalid;
    }
    return Result::NeedMore;
}

std::optional<std::string> HandshakeReplyParser::header(const std::string& lowerName) const
{
    const auto found = headers.find(lowerName);
    if (found == headers.end())
        return std::nullopt;
    return found->second;
}

HandshakeVerdict checkHandshakeReply(const HandshakeReplyParser& reply, const std::string& key)
{
    HandshakeVerdict verdict;
    const int status = reply.status();
    if (status >= 300 && status < 400) {
        if (const auto location = reply.header("location"); location && !location->empty()) {
            verdict.kind = HandshakeVerdict::Redirect;
            verdict.location = *location;
        }
        return verdict;
    }
    if (status != 101)
        return verdict;

    // The connection header must name upgrade first; servers of the platform send exactly that.
    const std::string connection = lower(reply.header("connection").value_or(""));
    const std::string upgrade = lower(reply.header("upgrade").value_or(""));
    if (!startsWith(connection, "upgrade") || !startsWith(upgrade, "websocket"))
        return verdict;
    const std::string accept = lower(reply.header("sec-websocket-accept").value_or(""));
    if (accept != lower(computeAcceptKey(key)))
        return verdict;
    const auto deflate = negotiateExtensions(lower(reply.header("sec-websocket-extensions").value_or("")));
    if (!deflate)
        return verdict;
    verdict.kind = HandshakeVerdict::Accepted;
    verdict.deflate = *deflate;
    return verdict;
}

} // namespace F2::websocket
