#include "services/wsapi/WSAPIMessage.h"

#include <cctype>

#include "f2/json/JsonSerialization.h"
#include "mv/utils/SecretKeys.h"

namespace F2::services::wsapi {

namespace {

constexpr const char* Mask = "***";
constexpr int MaxDepth = 64;

// Free text: the value after every secret word up to the next separator is masked.
std::string maskText(const std::string& text)
{
    std::string lower(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t hit = std::string::npos;
        std::size_t hitLength = 0;
        for (std::string_view word : secretWords()) {
            auto at = lower.find(word, i);
            if (at != std::string::npos && at < hit) {
                hit = at;
                hitLength = word.size();
            }
        }
        if (hit == std::string::npos) {
            out.append(text, i, std::string::npos);
            break;
        }
        std::size_t end = hit + hitLength;
        // The rest of the name, then the separator, then the value.
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_' || text[end] == '-'))
            ++end;
        std::size_t valueStart = end;
        while (valueStart < text.size() && (text[valueStart] == '=' || text[valueStart] == ':' || text[valueStart] == ' ' ||
                                            text[valueStart] == '"'))
            ++valueStart;
        if (valueStart == end) {
            out.append(text, i, end - i);
            i = end;
            continue;
        }
        std::size_t valueEnd = valueStart;
        while (valueEnd < text.size() && text[valueEnd] != '&' && text[valueEnd] != ';' && text[valueEnd] != ',' &&
               text[valueEnd] != '"' && text[valueEnd] != ' ' && text[valueEnd] != '}')
            ++valueEnd;
        out.append(text, i, valueStart - i);
        if (valueEnd > valueStart)
            out += Mask;
        i = valueEnd;
    }
    return out;
}

void redactValue(json::JsonValue& value, int depth)
{
    if (depth > MaxDepth)
        return;
    if (value.isObject()) {
        for (auto& [key, member] : value.getObject()) {
            if (isSecretKey(key) && !member.isNull())
                member = json::JsonValue(Mask);
            else
                redactValue(member, depth + 1);
        }
    } else if (value.isArray()) {
        for (auto& element : value.getArray())
            redactValue(element, depth + 1);
    } else if (value.isString()) {
        std::string masked = maskText(value.getStringReference());
        if (masked != value.getStringReference())
            value = json::JsonValue(std::move(masked));
    }
}

} // namespace

std::string redactForLog(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && (text[first] == '{' || text[first] == '[')) {
        bool ok = true;
        std::string error;
        json::JsonValue value = json::deserializeJSON(text, &ok, &error);
        if (ok) {
            redactValue(value, 0);
            return json::serializeJSONString(value);
        }
    }
    return maskText(text);
}

Message::Message(std::string name, int status, std::string body, std::string requestId, std::string microserviceName)
    : m_name(std::move(name)), m_status(status), m_body(std::move(body)), m_requestId(std::move(requestId)),
      m_microserviceName(std::move(microserviceName))
{
}

Message Message::Error(const std::string& name, int status)
{
    return Message(name, status, {});
}

json::JsonValue Message::getBodyJson() const
{
    if (m_body.empty())
        return {};
    bool ok = true;
    std::string error;
    json::JsonValue value = json::deserializeJSON(m_body, &ok, &error);
    return ok ? value : json::JsonValue();
}

std::string Message::getDebugString() const
{
    std::string text = "name: " + m_name;
    if (!m_microserviceName.empty())
        text += ", microservice: " + m_microserviceName;
    text += ", status: " + std::to_string(m_status);
    if (!m_requestId.empty())
        text += ", request_id: " + m_requestId;
    if (!m_body.empty())
        text += ", body: " + redactForLog(m_body);
    return text;
}

} // namespace F2::services::wsapi
