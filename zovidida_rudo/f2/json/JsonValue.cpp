#include "f2/json/JsonValue.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace F2::json {

namespace {

// Read-only fallbacks of the const accessors; nothing ever writes through them.
const JsonValue& missingMember()
{
    static const JsonValue value;
    return value;
}

const JsonValue& missingElement()
{
    static const JsonValue value;
    return value;
}

const JsonValue::ObjectType& emptyMembers()
{
    static const JsonValue::ObjectType members;
    return members;
}

const JsonValue::ArrayType& emptyElements()
{
    static const JsonValue::ArrayType elements;
    return elements;
}

// Writable stand-ins handed out by the non-const accessors when a write can't apply.
// Each access resets them and they are per thread, so a lost write is seen by nobody.
JsonValue& scratchValue()
{
    thread_local JsonValue value;
    value.setNull();
    return value;
}

JsonValue::ObjectType& scratchMembers()
{
    thread_local JsonValue::ObjectType members;
    members.clear();
    return members;
}

JsonValue::ArrayType& scratchElements()
{
    thread_local JsonValue::ArrayType elements;
    elements.clear();
    return elements;
}

std::string& scratchString()
{
    thread_local std::string text;
    text.clear();
    return text;
}

// Conversions of a double to the integer kinds: truncation toward zero, saturating at the
// ends of the range, NaN as 0.
long long doubleToInteger(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<long long>::max();
    if (value < -9223372036854775808.0)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(value);
}

unsigned long long doubleToUnsigned(double value)
{
    if (std::isnan(value))
        return 0;
    // A negative number keeps the bits of its signed reading, as a negative text does.
    if (value < 0)
        return static_cast<unsigned long long>(doubleToInteger(value));
    if (value >= 18446744073709551616.0)
        return std::numeric_limits<unsigned long long>::max();
    return static_cast<unsigned long long>(value);
}

long long textToInteger(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 10);
}

// Ids of the full unsigned range arrive as text too; read them exactly rather than through
// the signed reading, which would clamp everything above 2^63 - 1.
unsigned long long textToUnsigned(const std::string& text)
{
    const char* p = text.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    if (*p == '-')
        return static_cast<unsigned long long>(std::strtoll(p, nullptr, 10));
    return std::strtoull(p, nullptr, 10);
}

constexpr double Tolerance = 4.440892098500626e-16; // 2^-51
constexpr double ExactDoubleLimit = 9007199254740992.0; // 2^53

bool numbersEqual(double a, double b)
{
    return std::fabs(a - b) <= Tolerance;
}

// Two integers of either signedness compare by their mathematical value.
bool integersEqual(const JsonValue& a, const JsonValue& b)
{
    if (a.isSignedInteger() && b.isSignedInteger())
        return a.getInteger() == b.getInteger();
    if (a.isUnsignedInteger() && b.isUnsignedInteger())
        return a.getUnsignedInteger() == b.getUnsignedInteger();
    const JsonValue& s = a.isSignedInteger() ? a : b;
    const JsonValue& u = a.isSignedInteger() ? b : a;
    return s.getInteger() >= 0 && static_cast<unsigned long long>(s.getInteger()) == u.getUnsignedInteger();
}

// Integers beyond 2^53 don't survive the trip through double, so there the number must be
// integral and hold exactly the integer's value; below it the tolerance rule applies.
bool integerEqualsNumber(const JsonValue& integer, double number)
{
    if (integer.isSignedInteger()) {
        long long i = integer.getInteger();
        if (i >= -static_cast<long long>(ExactDoubleLimit) && i <= static_cast<long long>(ExactDoubleLimit))
            return numbersEqual(static_cast<double>(i), number);
        if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0) || std::trunc(number) != number)
            return false;
        return static_cast<long long>(number) == i;
    }
    unsigned long long u = integer.getUnsignedInteger();
    if (u <= static_cast<unsigned long long>(ExactDoubleLimit))
        return numbersEqual(static_cast<double>(u), number);
    if (!(number >= 0 && number < 18446744073709551616.0) || std::trunc(number) != number)
        return false;
    return static_cast<unsigned long long>(number) == u;
}

} // namespace

JsonValue::JsonValue(ValueType type) : JsonValue()
{
    construct(type);
}

JsonValue::JsonValue(const std::string& text) : JsonValue()
{
    setString(text);
}

JsonValue::JsonValue(std::string&& text) : JsonValue()
{
    setString(std::move(text));
}

JsonValue::JsonValue(const char* text) : JsonValue()
{
    setString(text ? std::string(text) : std::string());
}

JsonValue::JsonValue(std::initializer_list<JsonValue> list, bool isArray) : JsonValue()
{
    bool pairs = !isArray;
    if (pairs) {
        for (const JsonValue& item : list) {
            if (!item.isArray() || item.m_storage.array.size() != 2 || !item.m_storage.array[0].isString()) {
                pairs = false;
                break;
            }
        }
    }
    if (pairs) {
        // An empty list with the flag clear lands here too and gives an empty object.
        construct(ValueType::Object);
        m_storage.object.reserve(list.size());
        for (const JsonValue& item : list)
            setObjectMember(item.m_storage.array[0].m_storage.string, item.m_storage.array[1]);
        return;
    }
    construct(ValueType::Array);
    m_storage.array.assign(list.begin(), list.end());
}

JsonValue::JsonValue(const JsonValue& other) : JsonValue()
{
    copyFrom(other);
}

JsonValue::JsonValue(JsonValue&& other) noexcept : JsonValue()
{
    takeFrom(other);
}

JsonValue& JsonValue::operator=(const JsonValue& other)
{
    // Copy before releasing: the source may live inside this value.
    JsonValue copy(other);
    destroy();
    takeFrom(copy);
    return *this;
}

JsonValue& JsonValue::operator=(JsonValue&& other) noexcept
{
    if (&other == this)
        return *this;
    // Take the content first: the source may be a child of this value.
    JsonValue taken(std::move(other));
    destroy();
    takeFrom(taken);
    return *this;
}

JsonValue JsonValue::Array(std::initializer_list<JsonValue> list)
{
    JsonValue value(ValueType::Array);
    value.m_storage.array.assign(list.begin(), list.end());
    return value;
}

JsonValue JsonValue::Object(std::initializer_list<std::pair<std::string, JsonValue>> members)
{
    JsonValue value(ValueType::Object);
    value.m_storage.object.reserve(members.size());
    for (const auto& member : members)
        value.setObjectMember(member.first, member.second);
    return value;
}

void JsonValue::destroyContent() noexcept
{
    switch (m_type) {
    case ValueType::Object:
        m_storage.object.~ObjectType();
        break;
    case ValueType::Array:
        m_storage.array.~ArrayType();
        break;
    case ValueType::String:
        m_storage.string.~basic_string();
        break;
    default:
        break;
    }
}

void JsonValue::construct(ValueType type)
{
    // Called on a null value only.
    switch (type) {
    case ValueType::Object:
        new (&m_storage.object) ObjectType();
        break;
    case ValueType::Array:
        new (&m_storage.array) ArrayType();
        break;
    case ValueType::String:
        new (&m_storage.string) std::string();
        break;
    case ValueType::Boolean:
        m_storage.boolean = false;
        break;
    case ValueType::Number:
        m_storage.number = 0.0;
        break;
    default:
        m_storage.integer = 0;
        break;
    }
    m_type = type;
}

void JsonValue::takeFrom(JsonValue& other) noexcept
{
    // Called on a null value only. Containers and strings hand over their content and the
    // source keeps its kind, empty; scalars are simply copied.
    switch (other.m_type) {
    case ValueType::Object:
        new (&m_storage.object) ObjectType(std::move(other.m_storage.object));
        other.m_storage.object.clear();
        break;
    case ValueType::Array:
        new (&m_storage.array) ArrayType(std::move(other.m_storage.array));
        other.m_storage.array.clear();
        break;
    case ValueType::String:
        new (&m_storage.string) std::string(std::move(other.m_storage.string));
        other.m_storage.string.clear();
        break;
    default:
        copyScalar(other);
        return;
    }
    m_type = other.m_type;
}

void JsonValue::copyFrom(const JsonValue& other)
{
    // Called on a null value only.
    switch (other.m_type) {
    case ValueType::Object:
        new (&m_storage.object) ObjectType(other.m_storage.object);
        break;
    case ValueType::Array:
        new (&m_storage.array) ArrayType(other.m_storage.array);
        break;
    case ValueType::String:
        new (&m_storage.string) std::string(other.m_storage.string);
        break;
    default:
        copyScalar(other);
        return;
    }
    m_type = other.m_type;
}

void JsonValue::copyScalar(const JsonValue& other) noexcept
{
    switch (other.m_type) {
    case ValueType::Boolean:
        m_storage.boolean = other.m_storage.boolean;
        break;
    case ValueType::Integer:
        m_storage.integer = other.m_storage.integer;
        break;
    case ValueType::UnsignedInteger:
        m_storage.unsignedInteger = other.m_storage.unsignedInteger;
        break;
    case ValueType::Number:
        m_storage.number = other.m_storage.number;
        break;
    default:
        m_storage.integer = 0;
        break;
    }
    m_type = other.m_type;
}

void JsonValue::setType(ValueType type)
{
    destroy();
    construct(type);
}

void JsonValue::setString(const std::string& text)
{
    if (m_type == ValueType::String) {
        m_storage.string = text;
        return;
    }
    std::string copy(text);
    setString(std::move(copy));
}

void JsonValue::setString(std::string&& text)
{
    if (m_type == ValueType::String) {
        m_storage.string = std::move(text);
        return;
    }
    destroy();
    new (&m_storage.string) std::string(std::move(text));
    m_type = ValueType::String;
}

void JsonValue::setString(const char* data, std::size_t length)
{
    if (m_type == ValueType::String) {
        m_storage.string.assign(data, length);
        return;
    }
    setString(std::string(data, length));
}

std::size_t JsonValue::getChildrenCount() const
{
    if (m_type == ValueType::Object)
        return m_storage.object.size();
    if (m_type == ValueType::Array)
        return m_storage.array.size();
    return 0;
}

const JsonValue::ObjectType& JsonValue::getObject() const
{
    return m_type == ValueType::Object ? m_storage.object : emptyMembers();
}

JsonValue::ObjectType& JsonValue::getObject()
{
    return m_type == ValueType::Object ? m_storage.object : scratchMembers();
}

const JsonValue::ArrayType& JsonValue::getArray() const
{
    return m_type == ValueType::Array ? m_storage.array : emptyElements();
}

JsonValue::ArrayType& JsonValue::getArray()
{
    return m_type == ValueType::Array ? m_storage.array : scratchElements();
}

const JsonValue* JsonValue::findMember(std::string_view key) const
{
    if (m_type != ValueType::Object)
        return nullptr;
    for (const Member& member : m_storage.object) {
        if (member.first.size() == key.size() && std::memcmp(member.first.data(), key.data(), key.size()) == 0)
            return &member.second;
    }
    return nullptr;
}

JsonValue* JsonValue::findMember(std::string_view key)
{
    return const_cast<JsonValue*>(static_cast<const JsonValue&>(*this).findMember(key));
}

const JsonValue& JsonValue::getObjectMember(std::string_view key) const
{
    const JsonValue* found = findMember(key);
    return found ? *found : missingMember();
}

JsonValue& JsonValue::memberFor(std::string_view key)
{
    if (m_type != ValueType::Object)
        return scratchValue();
    if (JsonValue* found = findMember(key))
        return *found;
    m_storage.object.emplace_back(std::string(key), JsonValue());
    return m_storage.object.back().second;
}

JsonValue& JsonValue::getObjectMember(std::string_view key)
{
    return memberFor(key);
}

void JsonValue::setObjectMember(std::string_view key, const JsonValue& value)
{
    if (m_type != ValueType::Object)
        return;
    // Copy first: the value may be a member that appending would move.
    JsonValue copy(value);
    memberFor(key) = std::move(copy);
}

void JsonValue::setObjectMember(std::string_view key, JsonValue&& value)
{
    if (m_type != ValueType::Object)
        return;
    JsonValue taken(std::move(value));
    memberFor(key) = std::move(taken);
}

const JsonValue& JsonValue::getArrayMember(std::size_t index) const
{
    if (m_type != ValueType::Array || index >= m_storage.array.size())
        return missingElement();
    return m_storage.array[index];
}

JsonValue& JsonValue::getArrayMember(std::size_t index)
{
    if (m_type != ValueType::Array || index >= m_storage.array.size())
        return scratchValue();
    return m_storage.array[index];
}

void JsonValue::addArrayMember(const JsonValue& value)
{
    if (m_type != ValueType::Array)
        return;
    JsonValue copy(value);
    m_storage.array.push_back(std::move(copy));
}

void JsonValue::addArrayMember(JsonValue&& value)
{
    if (m_type != ValueType::Array)
        return;
    JsonValue taken(std::move(value));
    m_storage.array.push_back(std::move(taken));
}

const std::string& JsonValue::getStringReference() const
{
    static const std::string empty;
    return m_type == ValueType::String ? m_storage.string : empty;
}

std::string& JsonValue::getStringReference()
{
    return m_type == ValueType::String ? m_storage.string : scratchString();
}

std::string JsonValue::getString() const
{
    return getString(std::string());
}

std::string JsonValue::getString(const std::string& defaultValue) const
{
    switch (m_type) {
    case ValueType::String:
        return m_storage.string;
    case ValueType::Boolean:
        return m_storage.boolean ? "true" : "false";
    case ValueType::Integer:
        return std::to_string(m_storage.integer);
    case ValueType::UnsignedInteger:
        return std::to_string(m_storage.unsignedInteger);
    case ValueType::Number: {
        // %f of the largest double needs 309 digits, 6 decimals, a sign and a point.
        char buffer[330];
        int length = std::snprintf(buffer, sizeof(buffer), "%f", m_storage.number);
        return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
    }
    default:
        return defaultValue;
    }
}

bool JsonValue::getBoolean(bool defaultValue) const
{
    switch (m_type) {
    case ValueType::String:
        return m_storage.string == "true";
    case ValueType::Boolean:
        return m_storage.boolean;
    case ValueType::Integer:
        return m_storage.integer != 0;
    case ValueType::UnsignedInteger:
        return m_storage.unsignedInteger != 0;
    case ValueType::Number:
        return m_storage.number != 0.0;
    default:
        return defaultValue;
    }
}

long long JsonValue::getInteger(long long defaultValue) const
{
    switch (m_type) {
    case ValueType::String:
        return textToInteger(m_storage.string);
    case ValueType::Boolean:
        return m_storage.boolean ? 1 : 0;
    case ValueType::Integer:
        return m_storage.integer;
    case ValueType::UnsignedInteger:
        return static_cast<long long>(m_storage.unsignedInteger);
    case ValueType::Number:
        return doubleToInteger(m_storage.number);
    default:
        return defaultValue;
    }
}

unsigned long long JsonValue::getUnsignedInteger(unsigned long long defaultValue) const
{
    switch (m_type) {
    case ValueType::String:
        return textToUnsigned(m_storage.string);
    case ValueType::Boolean:
        return m_storage.boolean ? 1 : 0;
    case ValueType::Integer:
        return static_cast<unsigned long long>(m_storage.integer);
    case ValueType::UnsignedInteger:
        return m_storage.unsignedInteger;
    case ValueType::Number:
        return doubleToUnsigned(m_storage.number);
    default:
        return defaultValue;
    }
}

int JsonValue::getInteger32(int defaultValue) const
{
    switch (m_type) {
    case ValueType::Null:
    case ValueType::Object:
    case ValueType::Array:
        return defaultValue;
    default:
        return static_cast<int>(static_cast<std::uint32_t>(static_cast<unsigned long long>(getInteger()) & 0xFFFFFFFFu));
    }
}

unsigned int JsonValue::getUnsignedInteger32(unsigned int defaultValue) const
{
    switch (m_type) {
    case ValueType::Null:
    case ValueType::Object:
    case ValueType::Array:
        return defaultValue;
    default:
        return static_cast<unsigned int>(getUnsignedInteger() & 0xFFFFFFFFu);
    }
}

double JsonValue::getNumber() const
{
    return getNumber(std::numeric_limits<double>::quiet_NaN());
}

double JsonValue::getNumber(double defaultValue) const
{
    switch (m_type) {
    case ValueType::String:
        return std::strtod(m_storage.string.c_str(), nullptr);
    case ValueType::Boolean:
        return m_storage.boolean ? 1.0 : 0.0;
    case ValueType::Integer:
        return static_cast<double>(m_storage.integer);
    case ValueType::UnsignedInteger:
        return static_cast<double>(m_storage.unsignedInteger);
    case ValueType::Number:
        return m_storage.number;
    default:
        return defaultValue;
    }
}

bool JsonValue::operator==(const JsonValue& other) const
{
    if (isNumber() && other.isNumber()) {
        if (isInteger() && other.isInteger())
            return integersEqual(*this, other);
        if (isInteger())
            return integerEqualsNumber(*this, other.m_storage.number);
        if (other.isInteger())
            return integerEqualsNumber(other, m_storage.number);
        return numbersEqual(m_storage.number, other.m_storage.number);
    }
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case ValueType::Null:
        return true;
    case ValueType::Boolean:
        return m_storage.boolean == other.m_storage.boolean;
    case ValueType::String:
        return m_storage.string == other.m_storage.string;
    case ValueType::Array:
        return m_storage.array == other.m_storage.array;
    case ValueType::Object: {
        if (m_storage.object.size() != other.m_storage.object.size())
            return false;
        for (const Member& member : m_storage.object) {
            const JsonValue* match = other.findMember(member.first);
            if (!match || !(member.second == *match))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace F2::json
