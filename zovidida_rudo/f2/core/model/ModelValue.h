#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <fmt/format.h>

namespace tallyx {
class BigDecimal;
}

namespace F2 {

class UString;

namespace model_value_detail {

// The kinds the getters and comparisons know by name; everything else is opaque.
enum class Kind : std::uint8_t {
    Empty,
    Char,
    SChar,
    UChar,
    Short,
    UShort,
    Int,
    UInt,
    Long,
    ULong,
    LongLong,
    ULongLong,
    Bool,
    Float,
    Double,
    Decimal,
    StdString,
    CharPtr,
    ConstCharPtr,
    UString,
    Other,
};

template <typename T>
constexpr Kind kindOf() noexcept
{
    if constexpr (std::is_same_v<T, char>) return Kind::Char;
    else if constexpr (std::is_same_v<T, signed char>) return Kind::SChar;
    else if constexpr (std::is_same_v<T, unsigned char>) return Kind::UChar;
    else if constexpr (std::is_same_v<T, short>) return Kind::Short;
    else if constexpr (std::is_same_v<T, unsigned short>) return Kind::UShort;
    else if constexpr (std::is_same_v<T, int>) return Kind::Int;
    else if constexpr (std::is_same_v<T, unsigned int>) return Kind::UInt;
    else if constexpr (std::is_same_v<T, long>) return Kind::Long;
    else if constexpr (std::is_same_v<T, unsigned long>) return Kind::ULong;
    else if constexpr (std::is_same_v<T, long long>) return Kind::LongLong;
    else if constexpr (std::is_same_v<T, unsigned long long>) return Kind::ULongLong;
    else if constexpr (std::is_same_v<T, bool>) return Kind::Bool;
    else if constexpr (std::is_same_v<T, float>) return Kind::Float;
    else if constexpr (std::is_same_v<T, double>) return Kind::Double;
    else if constexpr (std::is_same_v<T, tallyx::BigDecimal>) return Kind::Decimal;
    else if constexpr (std::is_same_v<T, std::string>) return Kind::StdString;
    else if constexpr (std::is_same_v<T, char*>) return Kind::CharPtr;
    else if constexpr (std::is_same_v<T, const char*>) return Kind::ConstCharPtr;
    else if constexpr (std::is_same_v<T, UString>) return Kind::UString;
    else return Kind::Other;
}

constexpr bool isIntegerKind(Kind k) noexcept { return k >= Kind::Char && k <= Kind::Bool; }
constexpr bool isUnsignedKind(Kind k) noexcept
{
    return k == Kind::UChar || k == Kind::UShort || k == Kind::UInt || k == Kind::ULong || k == Kind::ULongLong
        || k == Kind::Bool;
}
constexpr bool isFloatKind(Kind k) noexcept { return k == Kind::Float || k == Kind::Double; }
constexpr bool isStringKind(Kind k) noexcept
{
    return k == Kind::StdString || k == Kind::CharPtr || k == Kind::ConstCharPtr;
}

template <typename T>
struct is_nanosecond_time_point : std::false_type { };
template <typename Clock>
struct is_nanosecond_time_point<std::chrono::time_point<Clock, std::chrono::duration<std::int64_t, std::nano>>>
    : std::true_type { };

} // namespace model_value_detail

// The one cell value of the item models: empty, or one copy of any copyable type together with
// its type. Values up to 32 bytes that move without throwing (numbers, std::string, decimals,
// durations, time points) are kept inline, so filling a message with a few arguments does not
// touch the heap. Copies are deep; a moved-from value is empty.
class ModelValue {
public:
    ModelValue() noexcept = default;

    template <typename T, typename D = std::decay_t<T>,
              typename = std::enable_if_t<!std::is_same_v<D, ModelValue>>>
    ModelValue(T&& value) // NOLINT: implicit on purpose, values are passed as they are
    {
        static_assert(std::is_copy_constructible_v<D>, "a ModelValue holds copyable types only");
        emplace<D>(std::forward<T>(value));
    }

    ModelValue(const ModelValue& other)
    {
        if (other.m_ops)
            other.m_ops->copy(other, *this);
    }
    ModelValue(ModelValue&& other) noexcept
    {
        if (other.m_ops)
            other.m_ops->move(other, *this);
    }
    ModelValue& operator=(const ModelValue& other)
    {
        if (this != &other) {
            ModelValue copy(other);
            reset();
            if (copy.m_ops)
                copy.m_ops->move(copy, *this);
        }
        return *this;
    }
    ModelValue& operator=(ModelValue&& other) noexcept
    {
        if (this != &other) {
            reset();
            if (other.m_ops)
                other.m_ops->move(other, *this);
        }
        return *this;
    }
    ~ModelValue() { reset(); }

    void reset() noexcept
    {
        if (m_ops) {
            m_ops->destroy(*this);
            m_ops = nullptr;
        }
    }

    bool isEmpty() const noexcept { return m_ops == nullptr; }
    const std::type_info& type() const noexcept { return m_ops ? m_ops->type() : typeid(void); }

    // Kind tests; all false for an empty value.
    bool isInteger() const noexcept { return model_value_detail::isIntegerKind(kind()); }
    bool isUnsigned() const noexcept { return model_value_detail::isUnsignedKind(kind()); }
    bool isFloat() const noexcept { return model_value_detail::isFloatKind(kind()); }
    bool isBigDecimal() const noexcept { return kind() == model_value_detail::Kind::Decimal; }
    bool isNumeric() const noexcept { return isInteger() || isFloat() || isBigDecimal(); }
    bool isString() const noexcept { return model_value_detail::isStringKind(kind()); }
    bool isBoolean() const noexcept { return kind() == model_value_detail::Kind::Bool; }

    template <typename T>
    bool is() const noexcept
    {
        return m_ops && m_ops->type() == typeid(T);
    }
    // The held value when it is exactly of type T, else `defaultValue`. No conversions.
    template <typename T>
    T get(T defaultValue) const
    {
        if (const T* held = getIf<T>())
            return *held;
        return defaultValue;
    }
    // A pointer to the held value when it is exactly of type T, else null (reads without a copy).
    template <typename T>
    const T* getIf() const noexcept
    {
        return is<T>() ? static_cast<const T*>(m_ops->address(*this)) : nullptr;
    }
    // A copy of the held value when it is exactly of type T.
    template <typename T>
    std::optional<T> optionalCast() const
    {
        if (const T* held = getIf<T>())
            return *held;
        return std::nullopt;
    }

    bool getBoolean(bool defaultValue) const;
    std::int8_t getInt8(std::int8_t defaultValue) const;
    std::uint8_t getUInt8(std::uint8_t defaultValue) const;
    std::int16_t getInt16(std::int16_t defaultValue) const;
    std::uint16_t getUInt16(std::uint16_t defaultValue) const;
    std::int32_t getInt32(std::int32_t defaultValue) const;
    std::uint32_t getUInt32(std::uint32_t defaultValue) const;
    std::int64_t getInt64(std::int64_t defaultValue) const;
    std::uint64_t getUInt64(std::uint64_t defaultValue) const;
    float getFloat(float defaultValue) const;
    double getDouble(double defaultValue) const;
    std::string getAsString(const std::string& defaultValue) const;
    // For a time point with a nanosecond count: that count since its clock's epoch.
    bool getTimeSinceEpoch(std::chrono::nanoseconds& out) const;

    // -1, 0 or 1. Not a strict weak ordering: an empty value on the left, or a NaN, equals
    // everything, and numbers meet strings as text.
    std::int32_t compare(const ModelValue& other) const;
    std::int32_t compareAsSameTypes(const ModelValue& other) const;
    std::int32_t compareAsDifferentTypes(const ModelValue& other) const;

    bool operator<(const ModelValue& other) const { return compare(other) < 0; }
    bool operator>(const ModelValue& other) const { return compare(other) > 0; }
    bool operator<=(const ModelValue& other) const { return compare(other) <= 0; }
    bool operator>=(const ModelValue& other) const { return compare(other) >= 0; }
    bool operator==(const ModelValue& other) const { return compare(other) == 0; }
    bool operator!=(const ModelValue& other) const { return compare(other) != 0; }

private:
    using Kind = model_value_detail::Kind;
    static constexpr std::size_t kInlineSize = 32;

    struct Ops {
        const std::type_info& (*type)() noexcept;
        void (*copy)(const ModelValue& from, ModelValue& to);
        void (*move)(ModelValue& from, ModelValue& to) noexcept;
        void (*destroy)(ModelValue& value) noexcept;
        const void* (*address)(const ModelValue& value) noexcept;
        bool (*toString)(const void* value, std::string& out);
        bool (*toTimeSinceEpoch)(const void* value, std::chrono::nanoseconds& out);
        // Decimal operations; set only for decimals, whose header this one does not include.
        double (*decimalToDouble)(const void* value);
        std::int32_t (*decimalCompare)(const void* a, const void* b);
        bool (*decimalIsZero)(const void* value);
        Kind kind;
    };

    Kind kind() const noexcept { return m_ops ? m_ops->kind : Kind::Empty; }
    const void* raw() const noexcept { return m_ops->address(*this); }

    template <typename T>
    T getInteger(T defaultValue) const;
    template <typename F>
    F getFloating(F defaultValue) const;

    union Storage {
        alignas(std::max_align_t) unsigned char inline_[kInlineSize];
        void* heap;
    } m_storage;
    const Ops* m_ops = nullptr;

    template <typename T>
    static constexpr bool kStoredInline = sizeof(T) <= kInlineSize && alignof(T) <= alignof(std::max_align_t)
        && std::is_nothrow_move_constructible_v<T>;

    template <typename T>
    static T* pointer(ModelValue& value) noexcept
    {
        if constexpr (kStoredInline<T>)
            return std::launder(reinterpret_cast<T*>(value.m_storage.inline_));
        else
            return static_cast<T*>(value.m_storage.heap);
    }
    template <typename T>
    static const T* pointer(const ModelValue& value) noexcept
    {
        return pointer<T>(const_cast<ModelValue&>(value));
    }

    template <typename T, typename... Args>
    void emplace(Args&&... args)
    {
        if constexpr (kStoredInline<T>)
            ::new (static_cast<void*>(m_storage.inline_)) T(std::forward<Args>(args)...);
        else
            m_storage.heap = new T(std::forward<Args>(args)...);
        m_ops = &kOps<T>;
    }

    template <typename T>
    static bool toStringOf(const void* raw, std::string& out);

    template <typename T>
    static const Ops kOps;
};

template <typename T>
const ModelValue::Ops ModelValue::kOps = {
    []() noexcept -> const std::type_info& { return typeid(T); },
    [](const ModelValue& from, ModelValue& to) { to.emplace<T>(*pointer<T>(from)); },
    [](ModelValue& from, ModelValue& to) noexcept {
        if constexpr (kStoredInline<T>) {
            ::new (static_cast<void*>(to.m_storage.inline_)) T(std::move(*pointer<T>(from)));
            pointer<T>(from)->~T();
        } else {
            to.m_storage.heap = from.m_storage.heap;
        }
        to.m_ops = from.m_ops;
        from.m_ops = nullptr;
    },
    [](ModelValue& value) noexcept {
        if constexpr (kStoredInline<T>)
            pointer<T>(value)->~T();
        else
            delete pointer<T>(value);
    },
    [](const ModelValue& value) noexcept -> const void* { return pointer<T>(value); },
    &toStringOf<T>,
    [](const void* raw, std::chrono::nanoseconds& out) {
        if constexpr (model_value_detail::is_nanosecond_time_point<T>::value) {
            out = static_cast<const T*>(raw)->time_since_epoch();
            return true;
        } else {
            return false;
        }
    },
    [](const void* raw) -> double {
        if constexpr (std::is_same_v<T, tallyx::BigDecimal>)
            return static_cast<const T*>(raw)->toDouble();
        else
            return 0.0;
    },
    [](const void* a, const void* b) -> std::int32_t {
        if constexpr (std::is_same_v<T, tallyx::BigDecimal>) {
            // compareTo answers 0 less, 1 equal, 2 greater (3 unordered).
            switch (static_cast<const T*>(a)->compareTo(*static_cast<const T*>(b))) {
            case 0: return -1;
            case 2: return 1;
            default: return 0;
            }
        } else {
            return 0;
        }
    },
    [](const void* raw) -> bool {
        if constexpr (std::is_same_v<T, tallyx::BigDecimal>)
            return *static_cast<const T*>(raw) == T(0);
        else
            return false;
    },
    model_value_detail::kindOf<T>(),
};

template <typename T>
bool ModelValue::toStringOf(const void* raw, std::string& out)
{
    const T& value = *static_cast<const T*>(raw);
    if constexpr (std::is_same_v<T, UString>) {
        out = value.toUtf8();
        return true;
    } else if constexpr (std::is_same_v<T, tallyx::BigDecimal>) {
        out = value.toString();
        return true;
    } else {
        return false;
    }
}

std::string to_string(const ModelValue& value);

} // namespace F2
