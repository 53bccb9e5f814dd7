#pragma once

// read_json_value and write_json_value: the conversions between JSON values and field types
// that the attribute binders use. Every overload is declared before any template that
// calls it, so element types without an associated namespace (int, std::string) resolve.

#include <chrono>
#include <concepts>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <ratio>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "f2/json/ErrorContext.h"
#include "f2/json/JsonValue.h"

namespace F2::json {

// ---- Scalars ---------------------------------------------------------------------------

// Every integer width reads any scalar through the 64-bit reading of its signedness and
// keeps the low bits.
template <typename T>
concept JsonInteger = std::integral<T> && !std::same_as<T, bool>;

bool read_json_value(const JsonValue& value, bool& target, ErrorContext* context);
bool read_json_value(const JsonValue& value, std::string& target, ErrorContext* context);
bool read_json_value(const JsonValue& value, double& target, ErrorContext* context);
bool read_json_value(const JsonValue& value, float& target, ErrorContext* context);
bool read_json_value(const JsonValue& value, JsonValue& target, ErrorContext* context);

template <JsonInteger T>
bool read_json_value(const JsonValue& value, T& target, ErrorContext*)
{
    if (!value.isConvertibleToString())
        return false;
    if constexpr (std::is_signed_v<T>)
        target = static_cast<T>(value.getInteger());
    else
        target = static_cast<T>(value.getUnsignedInteger());
    return true;
}

// Scalars are written with one writer operation whose result is not looked at.
template <typename Writer>
bool write_json_value(Writer& writer, const bool& source, ErrorContext*)
{
    writer.writeBoolean(source);
    return true;
}

template <typename Writer, JsonInteger T>
bool write_json_value(Writer& writer, const T& source, ErrorContext*)
{
    if constexpr (std::is_signed_v<T>)
        writer.writeInteger(static_cast<long long>(source));
    else
        writer.writeUnsignedInteger(static_cast<unsigned long long>(source));
    return true;
}

template <typename Writer, std::floating_point T>
bool write_json_value(Writer& writer, const T& source, ErrorContext*)
{
    writer.writeNumber(static_cast<double>(source));
    return true;
}

template <typename Writer>
bool write_json_value(Writer& writer, const std::string& source, ErrorContext*)
{
    writer.writeString(source.data(), source.size());
    return true;
}

// The whole tree, keys and strings with their lengths.
template <typename Writer>
bool write_json_value(Writer& writer, const JsonValue& source, ErrorContext* context)
{
    switch (source.getType()) {
    case ValueType::Null:
        writer.writeNull();
        break;
    case ValueType::Object:
        writer.startObject();
        for (const JsonValue::Member& member : source.getObject()) {
            writer.writeKey(member.first.data(), member.first.size());
            write_json_value(writer, member.second, context);
        }
        writer.endObject();
        break;
    case ValueType::Array:
        writer.startArray();
        for (const JsonValue& element : source.getArray())
            write_json_value(writer, element, context);
        writer.endArray();
        break;
    case ValueType::String: {
        const std::string& text = source.getStringReference();
        writer.writeString(text.data(), text.size());
        break;
    }
    case ValueType::Boolean:
        writer.writeBoolean(source.getBoolean());
        break;
    case ValueType::Integer:
        writer.writeInteger(source.getInteger());
        break;
    case ValueType::UnsignedInteger:
        writer.writeUnsignedInteger(source.getUnsignedInteger());
        break;
    case ValueType::Number:
        writer.writeNumber(source.getNumber());
        break;
    }
    return true;
}

// ---- Records ---------------------------------------------------------------------------

// A record declares its attributes once, in a member template jsonIO(context) or a free
// json_io(context, record) found beside it.
template <typename T>
concept JsonRecordWithMember = requires(T& record, ObjectInputContext& context) {
    { record.jsonIO(context) } -> std::convertible_to<bool>;
};

template <typename T>
concept JsonRecordWithFree = !JsonRecordWithMember<T> && requires(T& record, ObjectInputContext& context) {
    { json_io(context, record) } -> std::convertible_to<bool>;
};

template <typename T>
concept JsonRecord = JsonRecordWithMember<T> || JsonRecordWithFree<T>;

namespace details {

template <typename Context, typename T>
bool runAttributeList(Context& context, T& record)
{
    if constexpr (JsonRecordWithMember<T>)
        return record.jsonIO(context);
    else
        return json_io(context, record);
}

} // namespace details

// ---- Declarations of the templates over element types ----------------------------------

template <typename T>
bool read_json_value(const JsonValue& value, std::optional<T>& target, ErrorContext* context);
template <typename Writer, typename T>
bool write_json_value(Writer& writer, const std::optional<T>& source, ErrorContext* context);

template <typename T>
bool read_json_value(const JsonValue& value, std::vector<T>& target, ErrorContext* context);
template <typename Writer, typename T>
bool write_json_value(Writer& writer, const std::vector<T>& source, ErrorContext* context);

template <JsonRecord T>
bool read_json_value(const JsonValue& value, std::vector<std::shared_ptr<T>>& target, ErrorContext* context);
template <typename Writer, JsonRecord T>
bool write_json_value(Writer& writer, const std::vector<std::shared_ptr<T>>& source, ErrorContext* context);

bool read_json_value(const JsonValue& value, std::set<std::string>& target, ErrorContext* context);
template <typename Writer>
bool write_json_value(Writer& writer, const std::set<std::string>& source, ErrorContext* context);

template <typename V>
bool read_json_value(const JsonValue& value, std::map<std::string, V>& target, ErrorContext* context);
template <typename Writer, typename V>
bool write_json_value(Writer& writer, const std::map<std::string, V>& source, ErrorContext* context);

bool read_json_value(const JsonValue& value, std::pair<std::string, bool>& target, ErrorContext* context);

template <JsonRecord T>
bool read_json_value(const JsonValue& value, std::shared_ptr<T>& target, ErrorContext* context);

template <JsonRecord T>
bool read_json_value(const JsonValue& value, T& target, ErrorContext* context);
template <typename Writer, JsonRecord T>
bool write_json_value(Writer& writer, const T& source, ErrorContext* context);

// Durations in whole seconds: a numeric kind, read as an integer count.
bool read_json_value(const JsonValue& value, std::chrono::seconds& target, ErrorContext* context);

// ---- Definitions -----------------------------------------------------------------------

template <typename T>
bool read_json_value(const JsonValue& value, std::optional<T>& target, ErrorContext* context)
{
    if (value.isNull()) {
        target.reset();
        return true;
    }
    T item = target ? *target : T{};
    if (!read_json_value(value, item, context))
        return false;
    target = std::move(item);
    return true;
}

template <typename Writer, typename T>
bool write_json_value(Writer& writer, const std::optional<T>& source, ErrorContext* context)
{
    if (!source)
        return writer.writeNull();
    return write_json_value(writer, *source, context);
}

template <typename T>
bool read_json_value(const JsonValue& value, std::vector<T>& target, ErrorContext* context)
{
    if (!value.isArray())
        return false;
    target.clear();
    target.reserve(value.getChildrenCount());
    for (const JsonValue& element : value.getArray()) {
        T item{};
        if (!read_json_value(element, item, context))
            return false;
        target.push_back(std::move(item));
    }
    return true;
}

template <typename Writer, typename T>
bool write_json_value(Writer& writer, const std::vector<T>& source, ErrorContext* context)
{
    writer.startArray();
    bool ok = true;
    for (const auto& item : source) {
        const T& element = item; // std::vector<bool> hands out proxies
        if (!write_json_value(writer, element, context)) {
            ok = false;
            break;
        }
    }
    writer.endArray();
    return ok;
}

template <JsonRecord T>
bool read_json_value(const JsonValue& value, std::vector<std::shared_ptr<T>>& target, ErrorContext* context)
{
    if (!value.isArray())
        return false;
    target.clear();
    target.reserve(value.getChildrenCount());
    for (const JsonValue& element : value.getArray()) {
        if (element.isNull()) {
            target.emplace_back();
            continue;
        }
        auto item = std::make_shared<T>();
        if (!read_json_value(element, *item, context))
            return false;
        target.push_back(std::move(item));
    }
    return true;
}

template <typename Writer, JsonRecord T>
bool write_json_value(Writer& writer, const std::vector<std::shared_ptr<T>>& source, ErrorContext* context)
{
    writer.startArray();
    bool ok = true;
    for (const std::shared_ptr<T>& item : source) {
        if (!item) {
            writer.writeNull();
            continue;
        }
        if (!write_json_value(writer, *item, context)) {
            ok = false;
            break;
        }
    }
    writer.endArray();
    return ok;
}

template <typename Writer>
bool write_json_value(Writer& writer, const std::set<std::string>& source, ErrorContext*)
{
    writer.startArray();
    for (const std::string& item : source)
        writer.writeString(item.data(), item.size());
    writer.endArray();
    return true;
}

template <typename V>
bool read_json_value(const JsonValue& value, std::map<std::string, V>& target, ErrorContext* context)
{
    if (!value.isObject())
        return false;
    target.clear();
    for (const JsonValue::Member& member : value.getObject()) {
        V item{};
        if (!read_json_value(member.second, item, context))
            return false;
        target.insert_or_assign(member.first, std::move(item));
    }
    return true;
}

template <typename Writer, typename V>
bool write_json_value(Writer& writer, const std::map<std::string, V>& source, ErrorContext* context)
{
    writer.startObject();
    bool ok = true;
    for (const auto& [key, item] : source) {
        writer.writeKey(key.data(), key.size());
        if (!write_json_value(writer, item, context)) {
            ok = false;
            break;
        }
    }
    writer.endObject();
    return ok;
}

template <JsonRecord T>
bool read_json_value(const JsonValue& value, std::shared_ptr<T>& target, ErrorContext* context)
{
    // The caller creates the record; there is nothing to read into otherwise.
    if (!target || !value.isObject())
        return false;
    return read_json_value(value, *target, context);
}

template <JsonRecord T>
bool read_json_value(const JsonValue& value, T& target, ErrorContext* context)
{
    ObjectInputContext input(&value);
    const bool ok = details::runAttributeList(input, target) && !input.failed;
    if (!ok && context)
        context->setError(input.message);
    return ok;
}

template <typename Writer, JsonRecord T>
bool write_json_value(Writer& writer, const T& source, ErrorContext* context)
{
    bool ok;
    std::string message;
    {
        ObjectOutputContext<Writer> output(&writer);
        // The attribute list binds non-const fields; writing only reads them.
        ok = details::runAttributeList(output, const_cast<T&>(source)) && !output.failed;
        message = output.message;
    }
    if (!ok && context)
        context->setError(message);
    return ok;
}

// Reads a date text ("2024-05-06T16:19:05Z") as microseconds since 1970-01-01 UTC; false when
// the text is not a date. The date parsers live above this library, so the program installs
// one at start-up; without it date texts are not read.
using DateTextReader = bool (*)(const std::string& text, long long& microseconds);
void SetDateTextReader(DateTextReader reader);
DateTextReader GetDateTextReader();

// Time points of a clock counting from 1970-01-01 UTC: a numeric kind gives whole seconds, a
// text is read as a date.
template <typename Clock, typename Duration>
bool read_json_value(const JsonValue& value, std::chrono::time_point<Clock, Duration>& target, ErrorContext*)
{
    long long micros = 0;
    if (value.isNumber()) {
        // Clamped to what the duration can hold: a hostile count must not overflow.
        const long long limit = std::chrono::duration_cast<std::chrono::seconds>(Duration::max()).count();
        long long seconds = value.getInteger();
        if (seconds > limit)
            seconds = limit;
        else if (seconds < -limit)
            seconds = -limit;
        target = std::chrono::time_point<Clock, Duration>(
            std::chrono::duration_cast<Duration>(std::chrono::seconds(seconds)));
        return true;
    }
    const DateTextReader reader = value.isString() ? GetDateTextReader() : nullptr;
    if (!reader || !reader(value.getStringReference(), micros))
        return false;
    using Micro = std::chrono::microseconds;
    // A duration as coarse as microseconds or coarser holds every date; a finer one may not.
    if constexpr (std::ratio_less_v<typename Duration::period, std::micro>) {
        const long long limit = std::chrono::duration_cast<Micro>(Duration::max()).count();
        if (micros > limit || micros < -limit)
            return false;
    }
    target = std::chrono::time_point<Clock, Duration>(std::chrono::duration_cast<Duration>(Micro(micros)));
    return true;
}

} // namespace F2::json
