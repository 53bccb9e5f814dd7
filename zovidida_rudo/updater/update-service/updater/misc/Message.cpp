#include "updater/update-service/updater/misc/Message.h"

#include <algorithm>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "mv/utils/MVStringUtils.h"
#include "mv/utils/log/Logger.h"

namespace {

// Names and values go out up to their first NUL, as the peers have always read them.
std::string upToNul(const std::string& text)
{
    return std::string(text.c_str());
}

// The first member of that name, as a strict reader sees it; null when absent.
const rapidjson::Value* member(const rapidjson::Value& object, std::string_view name)
{
    for (const auto& entry : object.GetObject()) {
        if (std::string_view(entry.name.GetString(), entry.name.GetStringLength()) == name)
            return &entry.value;
    }
    return nullptr;
}

} // namespace

Message::Message(const std::string& type, const PropertyMap& parameters) : m_type(type), m_parameters(parameters) {}

Message::Message(const std::string& type, const rapidjson::Value& parameters) : m_type(type)
{
    initFromJsonArray(parameters);
}

void Message::initFromJsonArray(const rapidjson::Value& parameters)
{
    if (!parameters.IsArray())
        return;
    for (const auto& element : parameters.GetArray()) {
        if (!element.IsObject())
            continue;
        for (const auto& member : element.GetObject()) {
            if (member.value.IsString())
                m_parameters[member.name.GetString()] = member.value.GetString();
        }
    }
}

void Message::addParameter(const std::string& name, const std::string& value)
{
    m_parameters[name] = value;
}

std::string Message::parameter(const std::string& name) const
{
    const auto found = m_parameters.find(name);
    return found == m_parameters.end() ? std::string() : found->second;
}

std::string Message::toPlainJsonDocument() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key(TypeNodeString.data(), static_cast<rapidjson::SizeType>(TypeNodeString.size()));
    const std::string type = upToNul(m_type);
    writer.String(type.c_str(), static_cast<rapidjson::SizeType>(type.size()));
    writer.Key(ParameterNodeString.data(), static_cast<rapidjson::SizeType>(ParameterNodeString.size()));
    writer.StartArray();
    for (const auto& [name, value] : m_parameters) {
        const std::string cleanName = upToNul(name);
        const std::string cleanValue = upToNul(value);
        writer.StartObject();
        writer.Key(cleanName.c_str(), static_cast<rapidjson::SizeType>(cleanName.size()));
        writer.String(cleanValue.c_str(), static_cast<rapidjson::SizeType>(cleanValue.size()));
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

Message Message::fromPlainJsonDocument(const std::string& text)
{
    rapidjson::Document document;
    document.Parse(text.c_str());
    if (document.HasParseError() || !document.IsObject())
        return {};
    const rapidjson::Value* type = member(document, TypeNodeString);
    const rapidjson::Value* parameters = member(document, ParameterNodeString);
    if (!type || !type->IsString() || !parameters || !parameters->IsArray())
        return {};
    return Message(type->GetString(), *parameters);
}

std::string Message::pack() const
{
    const std::string json = toPlainJsonDocument();
    std::string frame;
    frame.reserve(json.size() / 3 * 4 + 8);
    frame += '{';
    frame += F2::MVStringUtils::base64Encode(json);
    frame += '\n';
    frame += '}';
    return frame;
}

Message Message::decode(const std::string& text)
{
    return fromPlainJsonDocument(F2::MVStringUtils::base64Decode(text));
}

Message Message::unpack(const std::string& text)
{
    std::string body = text;
    body.erase(std::remove_if(body.begin(), body.end(), [](char c) { return c == '{' || c == '}'; }), body.end());
    return decode(body);
}

void Message::print() const
{
    std::string line = "Message[" + m_type + "] = [";
    for (const auto& [name, value] : m_parameters)
        line += " ('" + name + "', '" + value + "') ";
    line += "]";
    F2::GetLogger()->info("{}", line);
}
