#include "mv/utils/MVMessageData.h"

#include "mv/utils/MVJSON.h"
#include "mv/utils/MVStringUtils.h"

namespace F2 {

namespace {

std::string valueOf(const std::map<std::string, std::string>& values, const char* key)
{
    const auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

} // namespace

MVMessageData::MVMessageData(std::string messageId, std::string messageName, std::string messageEnvironment,
                             std::string messageSender, std::string messageRecipient, std::string messageFrom,
                             std::string messageDestination, int64_t messageCreationTime,
                             int32_t messageResponseTimeout, std::string messageFormat, std::string messageContent,
                             std::string messageResponseName, uint32_t messageResponseCode,
                             Arguments messageArguments, std::shared_ptr<NetworkTrafficEvent> messageTrafficEvent)
    : id(std::move(messageId))
    , name(std::move(messageName))
    , environment(std::move(messageEnvironment))
    , sender(std::move(messageSender))
    , recipient(std::move(messageRecipient))
    , from(std::move(messageFrom))
    , destination(std::move(messageDestination))
    , creationTime(messageCreationTime)
    , responseTimeout(messageResponseTimeout)
    , format(std::move(messageFormat))
    , content(std::move(messageContent))
    , responseName(std::move(messageResponseName))
    , responseCode(messageResponseCode)
    , arguments(std::move(messageArguments))
    , trafficEvent(std::move(messageTrafficEvent))
{
}

MVMessageData::MVMessageData(const std::map<std::string, std::string>& values)
    : id(valueOf(values, "id"))
    , name(valueOf(values, "name"))
    , environment(valueOf(values, "enviroment"))
    , sender(valueOf(values, "sender"))
    , recipient(valueOf(values, "recipient"))
    , from(valueOf(values, "from"))
    , destination(valueOf(values, "destination"))
    , creationTime(MVStringUtils::toLong(valueOf(values, "creationTime")))
    , responseTimeout(MVStringUtils::toInt(valueOf(values, "responseTimeout")))
    , format(valueOf(values, "format"))
    , content(valueOf(values, "data"))
    , responseName(valueOf(values, "responseName"))
    , responseCode(MVStringUtils::toUInt(valueOf(values, "responseCode")))
{
}

MVMessageData::MVMessageData(const MVMessageData& other)
    : id(other.id)
    , name(other.name)
    , environment(other.environment)
    , sender(other.sender)
    , recipient(other.recipient)
    , from(other.from)
    , destination(other.destination)
    , creationTime(other.creationTime)
    , responseTimeout(other.responseTimeout)
    , format(other.format)
    , content(other.content)
    , responseName(other.responseName)
    , responseCode(other.responseCode)
    , arguments(other.arguments)
{
}

// A move copies as well: records are shared, so the source may still be read elsewhere.
MVMessageData::MVMessageData(MVMessageData&& other) : MVMessageData(static_cast<const MVMessageData&>(other)) {}

MVMessageData& MVMessageData::operator=(const MVMessageData& other)
{
    if (this == &other)
        return *this;
    id = other.id;
    name = other.name;
    environment = other.environment;
    sender = other.sender;
    recipient = other.recipient;
    from = other.from;
    destination = other.destination;
    creationTime = other.creationTime;
    responseTimeout = other.responseTimeout;
    format = other.format;
    content = other.content;
    responseName = other.responseName;
    responseCode = other.responseCode;
    arguments = other.arguments;
    trafficEvent.reset();
    return *this;
}

MVMessageData& MVMessageData::operator=(MVMessageData&& other)
{
    return *this = static_cast<const MVMessageData&>(other);
}

std::shared_ptr<MVMessageData> MVMessageData::setformat(const std::string& newFormat) const
{
    auto values = toMap();
    values["format"] = newFormat;
    return std::make_shared<MVMessageData>(values);
}

std::map<std::string, std::string> MVMessageData::toMap() const
{
    return {
        {"id", id},
        {"name", name},
        {"enviroment", environment},
        {"sender", sender},
        {"recipient", recipient},
        {"from", from},
        {"destination", destination},
        {"creationTime", std::to_string(creationTime)},
        {"responseTimeout", std::to_string(responseTimeout)},
        {"format", format},
        {"data", content},
        {"responseName", responseName},
        {"responseCode", std::to_string(responseCode)},
        {"arguments", std::string()},
    };
}

int MVMessageData::getContentAsInt() const
{
    return MVStringUtils::toInt(content);
}

long long MVMessageData::getContentAsLongLong() const
{
    return MVStringUtils::toLongLong(content);
}

double MVMessageData::getContentAsDouble() const
{
    return MVStringUtils::toDouble(content);
}

bool MVMessageData::getContentAsBool() const
{
    return MVStringUtils::toBool(content);
}

std::unordered_map<std::string, std::string> MVMessageData::getContentAsMap() const
{
    std::unordered_map<std::string, std::string> out;
    const JSON::MVJSONReader reader(content);
    if (!reader.root)
        return out;
    for (const auto& value : reader.root->values)
        out.emplace(value->name, value->text); // the first of duplicate names wins, as in lookups
    return out;
}

} // namespace F2
