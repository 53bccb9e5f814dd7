#include "services/wsapi/CommandRequest.h"

#include <fstream>
#include <mutex>
#include <random>
#include <utility>

#include "f2/json/JsonSerialization.h"
#include "mv/utils/log/Logger.h"

namespace F2::services::wsapi {

namespace {

std::atomic<std::int32_t> requestsCount{0};
std::mutex generatorLock;

std::mt19937& generator()
{
    static std::mt19937 engine = [] {
        std::uint32_t seed = 0;
        std::ifstream device("/dev/urandom", std::ios::binary);
        if (!device.read(reinterpret_cast<char*>(&seed), sizeof seed))
            seed = std::random_device{}();
        return std::mt19937(seed);
    }();
    return engine;
}

// The JSON writer's string form, written straight into the envelope: the few members the
// envelope owns are short, and a writer per member would cost more than the text.
void appendQuoted(std::string& out, const std::string& text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    out += '"';
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += Hex[byte >> 4];
                out += Hex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

} // namespace

std::int32_t CommandRequest::takeRequestNumber()
{
    // Wraps like the server's own counter would; nothing depends on the range.
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(requestsCount.fetch_add(1, std::memory_order_relaxed)));
}

std::string CommandRequest::getNextRequestID()
{
    return std::to_string(takeRequestNumber());
}

CommandRequest::CommandRequest() = default;

CommandRequest::CommandRequest(const apiInfo::ApiRequestInfo& info)
{
    name = info.name;
    setResponseName(info.responseName);
    microserviceName = info.microserviceName;
    version = info.version;
}

CommandRequest::CommandRequest(std::string commandName, std::initializer_list<std::string> names, std::string commandVersion)
{
    name = std::move(commandName);
    for (const auto& response : names)
        if (!response.empty())
            responseNames.insert(response);
    version = std::move(commandVersion);
}

CommandRequest::CommandRequest(std::string commandName, const std::vector<std::string>& names, std::string commandVersion)
{
    name = std::move(commandName);
    setResponseNames(names);
    version = std::move(commandVersion);
}

CommandRequest::CommandRequest(std::string commandName, std::string responseName, std::string commandVersion)
{
    name = std::move(commandName);
    setResponseName(responseName);
    version = std::move(commandVersion);
}

CommandRequest::CommandRequest(std::string commandName, std::string responseName, std::string microservice,
                               std::string commandVersion)
{
    name = std::move(commandName);
    setResponseName(responseName);
    microserviceName = std::move(microservice);
    version = std::move(commandVersion);
}

CommandRequest& CommandRequest::setName(std::string value)
{
    name = std::move(value);
    return *this;
}

CommandRequest& CommandRequest::setVersion(std::string value)
{
    version = std::move(value);
    return *this;
}

CommandRequest& CommandRequest::setMicroserviceName(std::string value)
{
    microserviceName = std::move(value);
    return *this;
}

CommandRequest& CommandRequest::setResponseName(const std::string& value)
{
    responseNames.clear();
    if (!value.empty())
        responseNames.insert(value);
    return *this;
}

CommandRequest& CommandRequest::setResponseNames(const std::vector<std::string>& values)
{
    responseNames.clear();
    for (const auto& value : values)
        if (!value.empty())
            responseNames.insert(value);
    return *this;
}

CommandRequest& CommandRequest::setResponseNames(const std::set<std::string>& values)
{
    responseNames.clear();
    for (const auto& value : values)
        if (!value.empty())
            responseNames.insert(value);
    return *this;
}

CommandRequest& CommandRequest::setBody(const json::JsonValue& value)
{
    body = value;
    return *this;
}

CommandRequest& CommandRequest::setBody(json::JsonValue&& value)
{
    body = std::move(value);
    return *this;
}

CommandRequest& CommandRequest::setSerializedBody(const std::string& text)
{
    bool parsed = !text.empty();
    std::string error;
    body = parsed ? json::deserializeJSON(text, &parsed, &error) : json::JsonValue();
    if (!parsed)
        ok = false;
    return *this;
}

CommandRequest& CommandRequest::setRetriesCount(std::uint64_t count)
{
    retriesCount = count;
    return *this;
}

CommandRequest& CommandRequest::setRetryTimeoutsList(std::initializer_list<Milliseconds> list)
{
    retryTimeoutsList.assign(list.begin(), list.end());
    return *this;
}

CommandRequest& CommandRequest::setRetryTimeoutsList(const std::vector<Milliseconds>& list)
{
    retryTimeoutsList = list;
    return *this;
}

CommandRequest& CommandRequest::setRandomRetryTimeouts()
{
    randomRetryTimeouts = true;
    return *this;
}

CommandRequest& CommandRequest::setTimeout(Milliseconds value)
{
    timeout = value;
    return *this;
}

CommandRequest CommandRequest::withName(std::string value) { return std::move(setName(std::move(value))); }
CommandRequest CommandRequest::withMicroserviceName(std::string value)
{
    return std::move(setMicroserviceName(std::move(value)));
}
CommandRequest CommandRequest::withVersion(std::string value) { return std::move(setVersion(std::move(value))); }
CommandRequest CommandRequest::withResponseName(const std::string& value) { return std::move(setResponseName(value)); }
CommandRequest CommandRequest::withResponseNames(const std::vector<std::string>& values)
{
    return std::move(setResponseNames(values));
}
CommandRequest CommandRequest::withResponseNames(const std::set<std::string>& values)
{
    return std::move(setResponseNames(values));
}
CommandRequest CommandRequest::withBody(const json::JsonValue& value) { return std::move(setBody(value)); }
CommandRequest CommandRequest::withBody(json::JsonValue&& value) { return std::move(setBody(std::move(value))); }
CommandRequest CommandRequest::withBodyEmptyObject() { return std::move(setBody(json::JsonValue::Object())); }
CommandRequest CommandRequest::withSerializedBody(const std::string& text) { return std::move(setSerializedBody(text)); }
CommandRequest CommandRequest::withRetriesCount(std::uint64_t count) { return std::move(setRetriesCount(count)); }
CommandRequest CommandRequest::withRetryTimeoutsList(std::initializer_list<Milliseconds> list)
{
    return std::move(setRetryTimeoutsList(list));
}
CommandRequest CommandRequest::withRetryTimeoutsList(const std::vector<Milliseconds>& list)
{
    return std::move(setRetryTimeoutsList(list));
}
CommandRequest CommandRequest::withRandomRetryTimeouts() { return std::move(setRandomRetryTimeouts()); }
CommandRequest CommandRequest::withTimeout(Milliseconds value) { return std::move(setTimeout(value)); }

std::string CommandRequest::getFullName(const std::string& name, const std::string& microserviceName)
{
    return microserviceName.empty() ? name : microserviceName + "." + name;
}

std::string CommandRequest::getJSONMessage() const
{
    return getJSONMessage(getLocalTime());
}

std::string CommandRequest::getJSONMessage(std::int64_t localTime) const
{
    if (!isOk())
        return {};
    // Written member by member in the order the server reads them; the body is spliced in
    // as its own compact text rather than copied into a tree.
    std::string out;
    out.reserve(96 + name.size() + microserviceName.size() + version.size());
    out += "{\"name\":\"sendMessage\",\"request_id\":";
    appendQuoted(out, requestId);
    out += ",\"local_time\":";
    out += std::to_string(localTime);
    out += ",\"msg\":{\"name\":";
    appendQuoted(out, getFullName(name, microserviceName));
    if (!version.empty()) {
        out += ",\"version\":";
        appendQuoted(out, version);
    }
    if (!body.isNull()) {
        out += ",\"body\":";
        out += json::serializeJSONString(body);
    }
    out += "}}";
    return out;
}

std::string CommandRequest::getSockJSMessage() const
{
    return getSockJSMessage(getLocalTime());
}

std::string CommandRequest::getSockJSMessage(std::int64_t localTime) const
{
    if (!isOk())
        return {};
    return "a[" + json::serializeJSONString(json::JsonValue(getJSONMessage(localTime))) + "]";
}

CommandRequest::Milliseconds CommandRequest::getRetryTimeout(std::size_t attempt) const
{
    if (randomRetryTimeouts)
        return getRandomTimeout(attempt);
    const Milliseconds jitter(getRandomRetryTimeout(0, 500));
    if (retryTimeoutsList.empty())
        return jitter;
    const std::size_t index = attempt < retryTimeoutsList.size() ? attempt : retryTimeoutsList.size() - 1;
    return retryTimeoutsList[index] + jitter;
}

CommandRequest::Milliseconds CommandRequest::getRandomTimeout(std::size_t attempt) const
{
    const int upper = attempt <= 4 ? 1000 << attempt : 16000;
    return Milliseconds(getRandomRetryTimeout(1000, upper));
}

int CommandRequest::getRandomRetryTimeout(int min, int max)
{
    std::lock_guard lock(generatorLock);
    std::uniform_int_distribution<int> distribution(min, max);
    return distribution(generator());
}

const CommandRequest& CommandRequest::fail(const std::string& text) const
{
    GetLogger()->error("{}", text);
    return *this;
}

std::int64_t CommandRequest::getLocalTime()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() /
           1'000'000;
}

} // namespace F2::services::wsapi
