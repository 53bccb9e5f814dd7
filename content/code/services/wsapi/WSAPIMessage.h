#pragma once

#include <optional>
#include <string>

#include "f2/json/JsonValue.h"

namespace F2::services::wsapi {

// Failures the WebSocket API service reports without a reply from the server; they travel
// as the status of a local message.
enum class InternalError : int {
    Unknown = -1,
    NotConnected = -2,
    Timeout = -3,
    SendFailed = -4,
    Cancelled = -5,
    BadRequest = -6,
    BadResponse = -7,
    ChannelNotFound = -8,
    Unsubscribed = -9,
    ServiceNotFound = -10,
    Disconnected = -11,
};

// One message of the WebSocket API: a reply, a pushed event or a local failure. A value.
class Message {
public:
    Message() = default;
    Message(std::string name, int status, std::string body, std::string requestId = {},
            std::string microserviceName = {});

    // A local failure of the named command or event.
    static Message Error(const std::string& name, int status);
    static Message Error(const std::string& name, InternalError error) { return Error(name, static_cast<int>(error)); }

    const std::string& getName() const { return m_name; }
    int getStatus() const { return m_status; }
    const std::string& getBody() const { return m_body; }
    const std::string& getRequestId() const { return m_requestId; }
    const std::string& getMicroserviceName() const { return m_microserviceName; }
    // Server statuses 2xx; local failures are negative.
    bool isStatusSuccessful() const { return m_status >= 200 && m_status < 300; }
    // The body parsed; null when it is not JSON.
    json::JsonValue getBodyJson() const;

    // One line for the log: name, status, request id and the body with secret members masked.
    std::string getDebugString() const;

private:
    std::string m_name;
    int m_status = 0;
    std::string m_body;
    std::string m_requestId;
    std::string m_microserviceName;
};

// The text with the values of secret-named members (and secret parameters inside strings)
// masked; text that is not JSON has the values after secret names masked.
std::string redactForLog(const std::string& text);

// A request to receive the pushed events of one name.
struct SubscriptionRequest {
    SubscriptionRequest() = default;
    explicit SubscriptionRequest(std::string eventName, std::string microservice = {},
                                 std::optional<json::JsonValue> filters = std::nullopt)
        : name(std::move(eventName)), microserviceName(std::move(microservice)), routingFilters(std::move(filters))
    {
    }

    std::string name;
    std::string microserviceName;
    std::optional<json::JsonValue> routingFilters;
};

} // namespace F2::services::wsapi
