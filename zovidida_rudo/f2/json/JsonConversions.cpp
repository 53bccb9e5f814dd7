#include "f2/json/JsonConversions.h"

#include <atomic>

namespace F2::json {

namespace {
std::atomic<DateTextReader> g_dateTextReader{nullptr};
}

void SetDateTextReader(DateTextReader reader)
{
    g_dateTextReader.store(reader, std::memory_order_release);
}

DateTextReader GetDateTextReader()
{
    return g_dateTextReader.load(std::memory_order_acquire);
}

bool read_json_value(const JsonValue& value, bool& target, ErrorContext*)
{
    // A text is refused: "false" would otherwise read as true.
    if (!value.isBoolean() && !value.isNumber())
        return false;
    target = value.getBoolean();
    return true;
}

bool read_json_value(const JsonValue& value, std::string& target, ErrorContext*)
{
    if (!value.isString())
        return false;
    target = value.getStringReference();
    return true;
}

bool read_json_value(const JsonValue& value, double& target, ErrorContext*)
{
    if (!value.isConvertibleToString())
        return false;
    target = value.getNumber();
    return true;
}

bool read_json_value(const JsonValue& value, float& target, ErrorContext*)
{
    if (!value.isConvertibleToString())
        return false;
    target = static_cast<float>(value.getNumber());
    return true;
}

bool read_json_value(const JsonValue& value, JsonValue& target, ErrorContext*)
{
    target = value;
    return true;
}

bool read_json_value(const JsonValue& value, std::set<std::string>& target, ErrorContext*)
{
    if (!value.isArray())
        return false;
    std::set<std::string> items;
    bool ok = true;
    for (const JsonValue& element : value.getArray()) {
        if (!element.isString()) {
            ok = false;
            break;
        }
        items.insert(element.getStringReference());
    }
    target = std::move(items);
    return ok;
}

bool read_json_value(const JsonValue& value, std::pair<std::string, bool>& target, ErrorContext*)
{
    if (!value.isArray())
        return false;
    if (value.getChildrenCount() == 0) {
        target = {std::string(), false};
        return true;
    }
    if (value.getChildrenCount() != 2)
        return false;
    const JsonValue& text = value[0];
    const JsonValue& flag = value[1];
    if (!text.isString() || !(flag.isBoolean() || flag.isNumber()))
        return false;
    target = {text.getStringReference(), flag.getBoolean()};
    return true;
}

bool read_json_value(const JsonValue& value, std::chrono::seconds& target, ErrorContext*)
{
    if (!value.isNumber())
        return false;
    target = std::chrono::seconds(value.getInteger());
    return true;
}

} // namespace F2::json
