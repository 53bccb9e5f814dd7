// A WebSocket API command built from fuzzed name, microservice, version and serialised body:
// its envelope is empty or valid JSON whose "msg" members read back equal to the inputs, and
// its SockJS frame unwraps to exactly the envelope.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "f2/json/JsonSerialization.h"
#include "f2/json/JsonValue.h"
#include "services/wsapi/CommandRequest.h"

using F2::json::JsonValue;
using F2::services::wsapi::CommandRequest;

namespace {

// Splits the input at the first three 0x1f bytes; missing parts are empty.
std::string part(const std::string& input, std::size_t& at)
{
    const auto end = input.find('\x1f', at);
    std::string out = input.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? input.size() : end + 1;
    return out;
}

// Text the wire carries unchanged: no NUL, nothing outside ASCII (the writer's handling of
// invalid UTF-8 is its own business).
bool plain(const std::string& text)
{
    for (unsigned char c : text)
        if (c == 0 || c >= 0x80)
            return false;
    return true;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    const std::string name = part(input, at);
    const std::string microservice = part(input, at);
    const std::string version = part(input, at);
    const std::string body = input.substr(at);

    CommandRequest request(name, "reply", microservice, version);
    if (!body.empty())
        request.setSerializedBody(body);
    const std::string envelope = request.getJSONMessage(42);
    const std::string frame = request.getSockJSMessage(42);
    if (envelope.empty()) {
        check(frame.empty());
        check(!request.isOk());
        return 0;
    }
    bool ok = true;
    std::string error;
    const JsonValue parsed = F2::json::deserializeJSON(envelope, &ok, &error);
    check(ok && parsed.isObject());
    const JsonValue& msg = parsed["msg"];
    check(msg.isObject());
    const std::string expectedName = microservice.empty() ? name : microservice + "." + name;
    if (plain(name) && plain(microservice) && plain(version)) {
        check(msg["name"].getString() == expectedName);
        check(msg.hasObjectMember("version") == !version.empty());
        if (!version.empty())
            check(msg["version"].getString() == version);
        check(parsed["request_id"].getString() == request.getRequestID());
        check(msg.hasObjectMember("body") == !request.getBody().isNull());
        // Compared as written text: value equality holds NaN and equal infinities unequal,
        // and both are valid bodies.
        if (!request.getBody().isNull())
            check(F2::json::serializeJSONString(msg["body"]) == F2::json::serializeJSONString(request.getBody()));
    }
    check(frame.size() > 1 && frame[0] == 'a');
    const JsonValue unwrapped = F2::json::deserializeJSON(frame.data() + 1, frame.size() - 1, &ok, &error);
    check(ok && unwrapped.isArray() && unwrapped.getArray().size() == 1);
    check(unwrapped[0].getString() == envelope);
    return 0;
}
