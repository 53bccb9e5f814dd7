#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "command/ApiRequestInfo.h"
#include "f2/json/JsonValue.h"

namespace F2::services::wsapi {

// One outgoing command of the WebSocket API and its wire text. Movable, not copyable; a
// moved command keeps its identifier.
//
// Threads: one thread at a time per command; commands may be built on any thread.
class CommandRequest {
public:
    using Milliseconds = std::chrono::milliseconds;

    CommandRequest();
    explicit CommandRequest(const apiInfo::ApiRequestInfo& info);
    CommandRequest(std::string name, std::initializer_list<std::string> responseNames, std::string version);
    CommandRequest(std::string name, const std::vector<std::string>& responseNames, std::string version);
    CommandRequest(std::string name, std::string responseName, std::string version);
    CommandRequest(std::string name, std::string responseName, std::string microserviceName, std::string version);
    CommandRequest(CommandRequest&& other) noexcept = default;
    CommandRequest& operator=(CommandRequest&& other) noexcept = default;
    CommandRequest(const CommandRequest&) = delete;
    CommandRequest& operator=(const CommandRequest&) = delete;

    CommandRequest& setName(std::string name);
    CommandRequest& setVersion(std::string version);
    CommandRequest& setMicroserviceName(std::string microserviceName);
    CommandRequest& setResponseName(const std::string& responseName);
    CommandRequest& setResponseNames(const std::vector<std::string>& responseNames);
    CommandRequest& setResponseNames(const std::set<std::string>& responseNames);
    CommandRequest& setBody(const json::JsonValue& body);
    CommandRequest& setBody(json::JsonValue&& body);
    // Parses the text; a failure makes the command not ok for good.
    CommandRequest& setSerializedBody(const std::string& text);
    CommandRequest& setRetriesCount(std::uint64_t count);
    CommandRequest& setRetryTimeoutsList(std::initializer_list<Milliseconds> list);
    CommandRequest& setRetryTimeoutsList(const std::vector<Milliseconds>& list);
    CommandRequest& setRandomRetryTimeouts();
    CommandRequest& setTimeout(Milliseconds timeout);

    // Each applies its change and moves the command out, leaving this one emptied.
    CommandRequest withName(std::string name);
    CommandRequest withMicroserviceName(std::string microserviceName);
    CommandRequest withVersion(std::string version);
    CommandRequest withResponseName(const std::string& responseName);
    CommandRequest withResponseNames(const std::vector<std::string>& responseNames);
    CommandRequest withResponseNames(const std::set<std::string>& responseNames);
    CommandRequest withBody(const json::JsonValue& body);
    CommandRequest withBody(json::JsonValue&& body);
    CommandRequest withBodyEmptyObject();
    CommandRequest withSerializedBody(const std::string& text);
    CommandRequest withRetriesCount(std::uint64_t count);
    CommandRequest withRetryTimeoutsList(std::initializer_list<Milliseconds> list);
    CommandRequest withRetryTimeoutsList(const std::vector<Milliseconds>& list);
    CommandRequest withRandomRetryTimeouts();
    CommandRequest withTimeout(Milliseconds timeout);

    std::string getName() const { return name; }
    std::string getVersion() const { return version; }
    std::string getMicroserviceName() const { return microserviceName; }
    const std::set<std::string>& getResponseNames() const { return responseNames; }
    const json::JsonValue& getBody() const { return body; }
    const std::vector<Milliseconds>& getRetryTimeoutsList() const { return retryTimeoutsList; }
    std::uint64_t getRetriesCount() const { return retriesCount; }
    Milliseconds getTimeout() const { return timeout; }
    std::string getRequestID() const { return requestId; }
    bool isRandomRetryTimeouts() const { return randomRetryTimeouts; }

    bool isOk() const { return ok && !name.empty(); }
    // The compact envelope; empty when the command is not ok.
    std::string getJSONMessage() const;
    // The envelope at a given monotonic reading (tests pin it).
    std::string getJSONMessage(std::int64_t localTime) const;
    // "a" followed by a one-string array holding the envelope; empty when not ok.
    std::string getSockJSMessage() const;
    std::string getSockJSMessage(std::int64_t localTime) const;
    Milliseconds getRetryTimeout(std::size_t attempt) const;
    Milliseconds getRandomTimeout(std::size_t attempt) const;
    // Logs the text at error level; changes nothing.
    const CommandRequest& fail(const std::string& text) const;

    // Milliseconds of the monotonic clock.
    static std::int64_t getLocalTime();
    static std::string getNextRequestID();
    static int getRandomRetryTimeout(int min, int max);
    // The envelope's "msg"."name": microservice.name or the bare name.
    static std::string getFullName(const std::string& name, const std::string& microserviceName);

private:
    static std::int32_t takeRequestNumber();

    std::string name;
    std::string version;
    std::string microserviceName;
    std::set<std::string> responseNames;
    json::JsonValue body;
    std::string requestId = std::to_string(takeRequestNumber());
    std::uint64_t retriesCount = 0;
    std::vector<Milliseconds> retryTimeoutsList{Milliseconds(0),    Milliseconds(1000), Milliseconds(1000),
                                                Milliseconds(2000), Milliseconds(3000), Milliseconds(5000),
                                                Milliseconds(8000)};
    bool randomRetryTimeouts = false;
    Milliseconds timeout{2000};
    bool ok = true;
};

} // namespace F2::services::wsapi
