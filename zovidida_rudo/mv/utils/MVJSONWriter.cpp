#include "mv/utils/MVJSONWriter.h"

#include <charconv>
#include <cmath>

#include "mv/utils/MVJSONUtils.h"
#include "mv/utils/log/Logger.h"

namespace JSON {

namespace {

std::string quoted(const std::string& text)
{
    std::string out;
    const std::string escaped = MVJSONUtils::escapedString(text);
    out.reserve(escaped.size() + 2);
    out += '"';
    out += escaped;
    out += '"';
    return out;
}

} // namespace

std::string MVJSONToString::fromSigned(int64_t value)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string MVJSONToString::fromUnsigned(uint64_t value)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string MVJSONToString::from(float value)
{
    if (!std::isfinite(value))
        return "null"; // "inf" and "nan" are not JSON
    // Fixed notation of a large float needs up to 39 digits before the point.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

std::string MVJSONToString::from(double value)
{
    if (!std::isfinite(value))
        return "null"; // "inf" and "nan" are not JSON
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 10);
    return std::string(buffer, result.ptr);
}

std::string MVJSONToString::from(bool value)
{
    return value ? "true" : "false";
}

std::string MVJSONToString::from(const std::string& value)
{
    return quoted(value);
}

std::string MVJSONToString::from(const char* value)
{
    return quoted(value ? std::string(value) : std::string());
}

std::string MVJSONToString::from(const F2::UString& value)
{
    return quoted(value.toUtf8());
}

std::string MVJSONToString::from(const MVJSONParam& value)
{
    return value.value;
}

std::string MVJSONToString::from(const std::map<std::string, std::string>& value)
{
    std::string out = "{";
    bool first = true;
    for (const auto& [key, entry] : value) {
        if (!first)
            out += ',';
        first = false;
        out += quoted(key);
        out += ':';
        out += quoted(entry);
    }
    out += '}';
    return out;
}

MVJSONWriter::MVJSONWriter() : counts(kLevels, 0) {}

void MVJSONWriter::writeSeparatorAndKey(const std::string* key)
{
    if (counts[static_cast<size_t>(depth)] > 0)
        text += ',';
    if (key) {
        text += quoted(*key);
        text += ':';
    }
    ++counts[static_cast<size_t>(depth)];
}

MVJSONWriter& MVJSONWriter::addItem(const std::string* key, const std::string& valueText)
{
    if (m_refusedDepth > 0)
        return *this;
    writeSeparatorAndKey(key);
    text += valueText;
    return *this;
}

MVJSONWriter& MVJSONWriter::begin(const std::string* key, char bracket)
{
    if (m_refusedDepth > 0 || depth + 1 >= kLevels) {
        if (!m_failed)
            F2::GetLogger()->error("JSON writer: more than {} nested containers, the rest is dropped", kLevels - 1);
        m_failed = true;
        ++m_refusedDepth;
        return *this;
    }
    writeSeparatorAndKey(key);
    text += bracket;
    ++depth;
    counts[static_cast<size_t>(depth)] = 0;
    return *this;
}

MVJSONWriter& MVJSONWriter::end(char bracket)
{
    if (m_refusedDepth > 0) {
        --m_refusedDepth;
        return *this;
    }
    if (depth == 0) {
        m_failed = true;
        return *this;
    }
    text += bracket;
    --depth;
    return *this;
}

MVJSONWriter& MVJSONWriter::beginList(const std::string& key)
{
    return begin(&key, '[');
}

MVJSONWriter& MVJSONWriter::beginList()
{
    return begin(nullptr, '[');
}

MVJSONWriter& MVJSONWriter::endList()
{
    return end(']');
}

MVJSONWriter& MVJSONWriter::beginObject()
{
    return begin(nullptr, '{');
}

MVJSONWriter& MVJSONWriter::beginObject(const std::string& key)
{
    return begin(&key, '{');
}

MVJSONWriter& MVJSONWriter::endObject()
{
    return end('}');
}

} // namespace JSON
