#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace F2::json {

enum class ValueType : std::int32_t {
    Null = 0,
    Object = 1,
    Array = 2,
    String = 3,
    Boolean = 4,
    Integer = 5,
    UnsignedInteger = 6,
    Number = 7,
};

// One JSON datum owning its children by value. Reads never fail: a missing member, an
// index out of range or a value of another kind gives a shared null, an empty container,
// a converted scalar or the caller's default, so chains of lookups are safe on any input.
class JsonValue {
public:
    using Member = std::pair<std::string, JsonValue>;
    using ObjectType = std::vector<Member>;
    using ArrayType = std::vector<JsonValue>;

    JsonValue() noexcept : m_type(ValueType::Null) { m_storage.integer = 0; }
    JsonValue(std::nullptr_t) noexcept : JsonValue() {}
    JsonValue(ValueType type);
    JsonValue(const std::string& text);
    JsonValue(std::string&& text);
    JsonValue(const char* text);
    JsonValue(bool flag) noexcept : JsonValue() { setBoolean(flag); }
    JsonValue(char value) noexcept : JsonValue(static_cast<long long>(value)) {}
    JsonValue(signed char value) noexcept : JsonValue(static_cast<long long>(value)) {}
    JsonValue(short value) noexcept : JsonValue(static_cast<long long>(value)) {}
    JsonValue(int value) noexcept : JsonValue(static_cast<long long>(value)) {}
    JsonValue(long value) noexcept : JsonValue(static_cast<long long>(value)) {}
    JsonValue(long long value) noexcept : JsonValue() { setInteger(value); }
    JsonValue(unsigned char value) noexcept : JsonValue(static_cast<unsigned long long>(value)) {}
    JsonValue(unsigned short value) noexcept : JsonValue(static_cast<unsigned long long>(value)) {}
    JsonValue(unsigned int value) noexcept : JsonValue(static_cast<unsigned long long>(value)) {}
    JsonValue(unsigned long value) noexcept : JsonValue(static_cast<unsigned long long>(value)) {}
    JsonValue(unsigned long long value) noexcept : JsonValue() { setUnsignedInteger(value); }
    JsonValue(float value) noexcept : JsonValue(static_cast<double>(value)) {}
    JsonValue(double value) noexcept : JsonValue() { setNumber(value); }
    // With the flag clear, a list made only of two-element arrays headed by a string builds
    // an object; anything else builds an array.
    JsonValue(std::initializer_list<JsonValue> list, bool isArray = false);

    JsonValue(const JsonValue& other);
    JsonValue(JsonValue&& other) noexcept;
    JsonValue& operator=(const JsonValue& other);
    JsonValue& operator=(JsonValue&& other) noexcept;
    ~JsonValue() { destroy(); }

    static JsonValue Null() { return JsonValue(); }
    static JsonValue Array() { return JsonValue(ValueType::Array); }
    static JsonValue Array(std::initializer_list<JsonValue> list);
    static JsonValue Object() { return JsonValue(ValueType::Object); }
    static JsonValue Object(std::initializer_list<std::pair<std::string, JsonValue>> members);

    ValueType getType() const { return m_type; }
    bool isNull() const { return m_type == ValueType::Null; }
    bool isObject() const { return m_type == ValueType::Object; }
    bool isArray() const { return m_type == ValueType::Array; }
    bool isString() const { return m_type == ValueType::String; }
    bool isBoolean() const { return m_type == ValueType::Boolean; }
    bool isSignedInteger() const { return m_type == ValueType::Integer; }
    bool isUnsignedInteger() const { return m_type == ValueType::UnsignedInteger; }
    bool isInteger() const { return isSignedInteger() || isUnsignedInteger(); }
    bool isNumber() const { return isInteger() || m_type == ValueType::Number; }
    bool isConvertibleToString() const
    {
        return m_type != ValueType::Null && m_type != ValueType::Object && m_type != ValueType::Array;
    }

    void setType(ValueType type);
    void setNull() { setType(ValueType::Null); }
    void setObject() { setType(ValueType::Object); }
    void setArray() { setType(ValueType::Array); }
    void setString(const std::string& text);
    void setString(std::string&& text);
    void setString(const char* data, std::size_t length);
    void setBoolean(bool flag) noexcept
    {
        destroy();
        m_storage.boolean = flag;
        m_type = ValueType::Boolean;
    }
    void setInteger(long long value) noexcept
    {
        destroy();
        m_storage.integer = value;
        m_type = ValueType::Integer;
    }
    void setInteger32(int value) noexcept { setInteger(value); }
    void setUnsignedInteger(unsigned long long value) noexcept
    {
        destroy();
        m_storage.unsignedInteger = value;
        m_type = ValueType::UnsignedInteger;
    }
    void setUnsignedInteger32(unsigned int value) noexcept { setUnsignedInteger(value); }
    void setNumber(double value) noexcept
    {
        destroy();
        m_storage.number = value;
        m_type = ValueType::Number;
    }

    std::size_t getChildrenCount() const;
    const ObjectType& getObject() const;
    ObjectType& getObject();
    const ArrayType& getArray() const;
    ArrayType& getArray();

    const JsonValue& getObjectMember(std::string_view key) const;
    JsonValue& getObjectMember(std::string_view key);
    const JsonValue& operator[](std::string_view key) const { return getObjectMember(key); }
    JsonValue& operator[](std::string_view key) { return getObjectMember(key); }
    const JsonValue& operator[](const char* key) const { return getObjectMember(key); }
    JsonValue& operator[](const char* key) { return getObjectMember(key); }
    const JsonValue& operator[](const std::string& key) const { return getObjectMember(key); }
    JsonValue& operator[](const std::string& key) { return getObjectMember(key); }
    void setObjectMember(std::string_view key, const JsonValue& value);
    void setObjectMember(std::string_view key, JsonValue&& value);
    bool hasObjectMember(std::string_view key) const { return findMember(key) != nullptr; }

    const JsonValue& getArrayMember(std::size_t index) const;
    JsonValue& getArrayMember(std::size_t index);
    // A template so that every integer type, the literal 0 included, picks the index form.
    template <typename Index>
        requires(std::is_integral_v<Index> && !std::is_same_v<Index, bool>)
    const JsonValue& operator[](Index index) const { return getArrayMember(toIndex(index)); }
    template <typename Index>
        requires(std::is_integral_v<Index> && !std::is_same_v<Index, bool>)
    JsonValue& operator[](Index index) { return getArrayMember(toIndex(index)); }
    void addArrayMember(const JsonValue& value);
    void addArrayMember(JsonValue&& value);

    const std::string& getStringReference() const;
    std::string& getStringReference();

    std::string getString() const;
    std::string getString(const std::string& defaultValue) const;
    bool getBoolean() const { return getBoolean(false); }
    bool getBoolean(bool defaultValue) const;
    long long getInteger() const { return getInteger(0); }
    long long getInteger(long long defaultValue) const;
    unsigned long long getUnsignedInteger() const { return getUnsignedInteger(0); }
    unsigned long long getUnsignedInteger(unsigned long long defaultValue) const;
    int getInteger32() const { return getInteger32(0); }
    int getInteger32(int defaultValue) const;
    unsigned int getUnsignedInteger32() const { return getUnsignedInteger32(0); }
    unsigned int getUnsignedInteger32(unsigned int defaultValue) const;
    double getNumber() const;
    double getNumber(double defaultValue) const;

    bool operator==(const JsonValue& other) const;
    bool operator!=(const JsonValue& other) const { return !(*this == other); }

    // The member with that key, or null; the lookup of every accessor above.
    const JsonValue* findMember(std::string_view key) const;
    JsonValue* findMember(std::string_view key);

private:
    friend class JsonValueWriter;

    union Storage {
        Storage() noexcept {}
        ~Storage() {}
        ObjectType object;
        ArrayType array;
        std::string string;
        bool boolean;
        long long integer;
        unsigned long long unsignedInteger;
        double number;
    };

    template <typename Index>
    static std::size_t toIndex(Index index)
    {
        // A negative index is out of range like any other.
        if constexpr (std::is_signed_v<Index>)
            return index < 0 ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(index);
        else
            return static_cast<std::size_t>(index);
    }

    // Scalars own nothing, so only strings and containers leave the inline path.
    void destroy() noexcept
    {
        if (hasContainerContent())
            destroyContent();
        m_type = ValueType::Null;
        m_storage.integer = 0;
    }
    void destroyContent() noexcept;
    void construct(ValueType type);
    void takeFrom(JsonValue& other) noexcept;
    void copyFrom(const JsonValue& other);
    void copyScalar(const JsonValue& other) noexcept;
    bool hasContainerContent() const { return m_type == ValueType::Object || m_type == ValueType::Array || m_type == ValueType::String; }
    JsonValue& memberFor(std::string_view key);

    Storage m_storage;
    ValueType m_type;
};

} // namespace F2::json
