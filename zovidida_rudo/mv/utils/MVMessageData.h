#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace F2 {

struct NetworkTrafficEvent;

// The envelope of one request or server message. Shared between threads and never changed
// after construction; a changed copy is a new envelope.
class MVMessageData {
public:
    using Arguments = std::vector<std::pair<std::string, std::string>>;

    MVMessageData() = default;
    explicit MVMessageData(std::string messageName) : name(std::move(messageName)) {}
    MVMessageData(std::string messageId, std::string messageName, std::string messageEnvironment,
                  std::string messageSender, std::string messageRecipient, std::string messageFrom,
                  std::string messageDestination, int64_t messageCreationTime, int32_t messageResponseTimeout,
                  std::string messageFormat, std::string messageContent, std::string messageResponseName,
                  uint32_t messageResponseCode, Arguments messageArguments = {},
                  std::shared_ptr<NetworkTrafficEvent> messageTrafficEvent = {});
    // From the key-value form; numbers are read as leading decimal digits, "arguments" is
    // read as an empty list.
    explicit MVMessageData(const std::map<std::string, std::string>& values);
    // A copy or a move carries every field but the traffic record: that belongs to the one
    // record the local builder made for it, not to records derived from it.
    MVMessageData(const MVMessageData& other);
    MVMessageData(MVMessageData&& other);
    MVMessageData& operator=(const MVMessageData& other);
    MVMessageData& operator=(MVMessageData&& other);
    virtual ~MVMessageData() = default;

    // The key-value form: every field but the traffic record, numbers in decimal,
    // "arguments" always empty.
    std::map<std::string, std::string> toMap() const;
    // A new record equal to this one but for the format; made through the key-value form,
    // so it has no header pairs and no traffic record.
    std::shared_ptr<MVMessageData> setformat(const std::string& newFormat) const;

    const std::string& getContentAsString() const { return content; }
    int getContentAsInt() const;
    long long getContentAsLongLong() const;
    double getContentAsDouble() const;
    bool getContentAsBool() const;
    // Members of the payload's top-level object, each as its text; empty when the payload
    // is not a JSON object.
    std::unordered_map<std::string, std::string> getContentAsMap() const;

    std::string id;
    std::string name;
    std::string environment;
    std::string sender;
    std::string recipient;
    std::string from;
    std::string destination;
    int64_t creationTime = 0;
    int32_t responseTimeout = 0;
    std::string format;
    std::string content;
    std::string responseName;
    uint32_t responseCode = 0;
    Arguments arguments;
    std::shared_ptr<NetworkTrafficEvent> trafficEvent;
};

} // namespace F2
