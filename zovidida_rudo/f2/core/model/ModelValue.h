#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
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

template <typename T>
inline constexpr bool is_integer_v = std::is_integral_v<T> && !std::is_same_v<T, wchar_t>
    && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>;

template <typename T>
inline constexpr bool is_char_pointer_v = std::is_same_v<T, const char*> || std::is_same_v<T, char*>;

template <typename T>
struct is_nanosecond_time_point : std::false_type { };
template <typename Clock>
struct is_nanosecond_time_point<std::chrono::time_point<Clock, std::chrono::duration<std::int64_t, std::nano>>>
    : std::true_type { };

} // namespace model_value_detail

// A type-erased value: empty, or one copy of any copyable type together with its type.
// Values up to 32 bytes that move without throwing (numbers, std::string, durations, time
// points) are kept inline, so filling a message with a few arguments does not touch the heap.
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
    bool isInteger() const noexcept { return m_ops && m_ops->integer; }
    bool isString() const noexcept { return m_ops && m_ops->string; }
    const std::type_info& type() const noexcept { return m_ops ? m_ops->type() : typeid(void); }

    template <typename T>
    bool is() const noexcept
    {
        return m_ops && m_ops->type() == typeid(T);
    }
    // The held value when it is exactly of type T, else null.
    template <typename T>
    const T* get() const noexcept
    {
        return is<T>() ? static_cast<const T*>(m_ops->address(*this)) : nullptr;
    }

    std::int32_t getInt32(std::int32_t defaultValue) const;
    std::int64_t getInt64(std::int64_t defaultValue) const;
    double getDouble(double defaultValue) const;
    std::string getAsString(const std::string& defaultValue) const;
    // For a time point with a nanosecond count: that count since its clock's epoch.
    bool getTimeSinceEpoch(std::chrono::nanoseconds& out) const;

private:
    static constexpr std::size_t kInlineSize = 32;

    struct Ops {
        const std::type_info& (*type)() noexcept;
        void (*copy)(const ModelValue& from, ModelValue& to);
        void (*move)(ModelValue& from, ModelValue& to) noexcept;
        void (*destroy)(ModelValue& value) noexcept;
        const void* (*address)(const ModelValue& value) noexcept;
        // Conversions; each returns false when the type has none.
        // `fromFloat` tells that a floating-point or decimal value was truncated.
        bool (*toInt64)(const void* value, std::int64_t& out, bool& fromFloat);
        bool (*toDouble)(const void* value, double& out);
        bool (*toString)(const void* value, std::string& out);
        bool (*toTimeSinceEpoch)(const void* value, std::chrono::nanoseconds& out);
        bool integer;
        bool string;
    };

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
    static bool toInt64Of(const void* raw, std::int64_t& out, bool& fromFloat);
    template <typename T>
    static bool toDoubleOf(const void* raw, double& out);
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
    &toInt64Of<T>,
    &toDoubleOf<T>,
    &toStringOf<T>,
    [](const void* raw, std::chrono::nanoseconds& out) {
        if constexpr (model_value_detail::is_nanosecond_time_point<T>::value) {
            out = static_cast<const T*>(raw)->time_since_epoch();
            return true;
        } else {
            return false;
        }
    },
    model_value_detail::is_integer_v<T>,
    model_value_detail::is_char_pointer_v<T> || std::is_same_v<T, std::string>,
};

template <typename T>
bool ModelValue::toInt64Of(const void* raw, std::int64_t& out, bool& fromFloat)
{
    const T& value = *static_cast<const T*>(raw);
    if constexpr (model_value_detail::is_integer_v<T>) {
        out = static_cast<std::int64_t>(value);
        fromFloat = false;
        return true;
    } else if constexpr (std::is_floating_point_v<T> || std::is_same_v<T, tallyx::BigDecimal>) {
        double d;
        if constexpr (std::is_same_v<T, tallyx::BigDecimal>)
            d = value.toDouble();
        else
            d = static_cast<double>(value);
        // Truncated only when in range; NaN and out-of-range values fall back to the default.
        if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0))
            return false;
        out = static_cast<std::int64_t>(d);
        fromFloat = true;
        return true;
    } else {
        return false;
    }
}

template <typename T>
bool ModelValue::toDoubleOf(const void* raw, double& out)
{
    const T& value = *static_cast<const T*>(raw);
    if constexpr (model_value_detail::is_integer_v<T> || std::is_floating_point_v<T>) {
        out = static_cast<double>(value);
        return true;
    } else if constexpr (std::is_same_v<T, tallyx::BigDecimal>) {
        out = value.toDouble();
        return true;
    } else {
        return false;
    }
}

template <typename T>
bool ModelValue::toStringOf(const void* raw, std::string& out)
{
    const T& value = *static_cast<const T*>(raw);
    if constexpr (std::is_same_v<T, bool>) {
        out = value ? "1" : "0";
        return true;
    } else if constexpr (model_value_detail::is_integer_v<T>) {
        // A char is written as its number, never as a character.
        if constexpr (std::is_signed_v<T>)
            out = fmt::format_int(static_cast<long long>(value)).str();
        else
            out = fmt::format_int(static_cast<unsigned long long>(value)).str();
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        out = fmt::format("{}", value);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        out = value;
        return true;
    } else if constexpr (model_value_detail::is_char_pointer_v<T>) {
        out = value ? value : "";
        return true;
    } else if constexpr (std::is_same_v<T, UString>) {
        out = value.toUtf8();
        return true;
    } else if constexpr (std::is_same_v<T, tallyx::BigDecimal>) {
        out = value.toString();
        return true;
    } else {
        return false;
    }
}

} // namespace F2
