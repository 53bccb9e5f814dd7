#include "f2/core/model/ModelValue.h"

#include <cmath>
#include <cstring>

namespace F2 {

namespace {

using model_value_detail::Kind;

const std::string DEFAULT_STRING;

template <typename T>
const T& as(const void* raw) noexcept
{
    return *static_cast<const T*>(raw);
}

// The bits of an integer kind, sign-extended or zero-extended to 64 bits.
std::uint64_t integerBits(Kind kind, const void* raw) noexcept
{
    switch (kind) {
    case Kind::Char: return static_cast<std::uint64_t>(static_cast<std::int64_t>(as<char>(raw)));
    case Kind::SChar: return static_cast<std::uint64_t>(static_cast<std::int64_t>(as<signed char>(raw)));
    case Kind::UChar: return as<unsigned char>(raw);
    case Kind::Short: return static_cast<std::uint64_t>(static_cast<std::int64_t>(as<short>(raw)));
    case Kind::UShort: return as<unsigned short>(raw);
    case Kind::Int: return static_cast<std::uint64_t>(static_cast<std::int64_t>(as<int>(raw)));
    case Kind::UInt: return as<unsigned int>(raw);
    case Kind::Long: return static_cast<std::uint64_t>(static_cast<std::int64_t>(as<long>(raw)));
    case Kind::ULong: return as<unsigned long>(raw);
    case Kind::LongLong: return static_cast<std::uint64_t>(as<long long>(raw));
    case Kind::ULongLong: return as<unsigned long long>(raw);
    case Kind::Bool: return as<bool>(raw) ? 1U : 0U;
    default: return 0;
    }
}

// A floating value taken by an integer target only strictly inside its range (unsigned: from 0).
template <typename T, typename F>
bool floatingToInteger(F value, T& out) noexcept
{
    if (!std::isfinite(value))
        return false;
    const F lo = static_cast<F>(std::numeric_limits<T>::min());
    const F hi = static_cast<F>(std::numeric_limits<T>::max());
    if constexpr (std::is_signed_v<T>) {
        if (!(lo < value && value < hi))
            return false;
    } else {
        if (!(F(0) <= value && value < hi))
            return false;
    }
    out = static_cast<T>(value);
    return true;
}

std::int32_t compareDoubles(double a, double b) noexcept
{
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    return 0;
}

std::int32_t compareTexts(const std::string& a, const std::string& b) noexcept
{
    const int result = a.compare(b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

template <typename T>
std::int32_t compareOrdered(T a, T b) noexcept
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

template <typename T>
T ModelValue::getInteger(T defaultValue) const
{
    const Kind k = kind();
    if (model_value_detail::isIntegerKind(k))
        return static_cast<T>(integerBits(k, raw()));
    T out{};
    switch (k) {
    case Kind::Float: return floatingToInteger(as<float>(raw()), out) ? out : defaultValue;
    case Kind::Double: return floatingToInteger(as<double>(raw()), out) ? out : defaultValue;
    case Kind::Decimal: return floatingToInteger(m_ops->decimalToDouble(raw()), out) ? out : defaultValue;
    default: return defaultValue;
    }
}

template <typename F>
F ModelValue::getFloating(F defaultValue) const
{
    const Kind k = kind();
    if (model_value_detail::isIntegerKind(k)) {
        const std::uint64_t bits = integerBits(k, raw());
        if (model_value_detail::isUnsignedKind(k))
            return static_cast<F>(bits);
        return static_cast<F>(static_cast<std::int64_t>(bits));
    }
    switch (k) {
    case Kind::Float: return static_cast<F>(as<float>(raw()));
    case Kind::Double: return static_cast<F>(as<double>(raw()));
    case Kind::Decimal: return static_cast<F>(m_ops->decimalToDouble(raw()));
    default: return defaultValue;
    }
}

bool ModelValue::getBoolean(bool defaultValue) const
{
    const Kind k = kind();
    if (model_value_detail::isIntegerKind(k))
        return integerBits(k, raw()) != 0;
    switch (k) {
    case Kind::Float: return as<float>(raw()) != 0.0F; // NaN counts as true
    case Kind::Double: return as<double>(raw()) != 0.0;
    case Kind::Decimal: return !m_ops->decimalIsZero(raw());
    default: return defaultValue;
    }
}

std::int8_t ModelValue::getInt8(std::int8_t defaultValue) const { return getInteger(defaultValue); }
std::uint8_t ModelValue::getUInt8(std::uint8_t defaultValue) const { return getInteger(defaultValue); }
std::int16_t ModelValue::getInt16(std::int16_t defaultValue) const { return getInteger(defaultValue); }
std::uint16_t ModelValue::getUInt16(std::uint16_t defaultValue) const { return getInteger(defaultValue); }
std::int32_t ModelValue::getInt32(std::int32_t defaultValue) const { return getInteger(defaultValue); }
std::uint32_t ModelValue::getUInt32(std::uint32_t defaultValue) const { return getInteger(defaultValue); }
std::int64_t ModelValue::getInt64(std::int64_t defaultValue) const { return getInteger(defaultValue); }
std::uint64_t ModelValue::getUInt64(std::uint64_t defaultValue) const { return getInteger(defaultValue); }
float ModelValue::getFloat(float defaultValue) const { return getFloating(defaultValue); }
double ModelValue::getDouble(double defaultValue) const { return getFloating(defaultValue); }

std::string ModelValue::getAsString(const std::string& defaultValue) const
{
    const Kind k = kind();
    switch (k) {
    case Kind::Empty: return defaultValue;
    case Kind::StdString: return as<std::string>(raw());
    case Kind::CharPtr: {
        const char* text = as<char*>(raw());
        return text ? std::string(text) : std::string();
    }
    case Kind::ConstCharPtr: {
        const char* text = as<const char*>(raw());
        return text ? std::string(text) : std::string();
    }
    case Kind::Char:
    case Kind::SChar:
    case Kind::UChar:
    case Kind::Short:
    case Kind::UShort:
    case Kind::Int:
    case Kind::Bool:
        return fmt::format_int(static_cast<std::int32_t>(integerBits(k, raw()))).str();
    case Kind::UInt:
    case Kind::ULong:
    case Kind::ULongLong:
        return fmt::format_int(integerBits(k, raw())).str();
    case Kind::Long:
    case Kind::LongLong:
        return fmt::format_int(static_cast<std::int64_t>(integerBits(k, raw()))).str();
    case Kind::Float: return fmt::format("{}", as<float>(raw()));
    case Kind::Double: return fmt::format("{}", as<double>(raw()));
    default: {
        std::string out;
        if (m_ops->toString(raw(), out))
            return out;
        return defaultValue;
    }
    }
}

bool ModelValue::getTimeSinceEpoch(std::chrono::nanoseconds& out) const
{
    return m_ops && m_ops->toTimeSinceEpoch(raw(), out);
}

std::int32_t ModelValue::compare(const ModelValue& other) const
{
    if (isEmpty())
        return 0;
    if (other.m_ops && (m_ops == other.m_ops || m_ops->type() == other.m_ops->type()))
        return compareAsSameTypes(other);
    return compareAsDifferentTypes(other);
}

std::int32_t ModelValue::compareAsSameTypes(const ModelValue& other) const
{
    const Kind k = kind();
    switch (k) {
    case Kind::Empty: return 0;
    case Kind::LongLong: return compareOrdered(as<long long>(raw()), as<long long>(other.raw()));
    case Kind::ULongLong:
        return compareOrdered(as<unsigned long long>(raw()), as<unsigned long long>(other.raw()));
    case Kind::Float:
    case Kind::Double: return compareDoubles(getDouble(0), other.getDouble(0));
    case Kind::Decimal: return m_ops->decimalCompare(raw(), other.raw());
    case Kind::StdString:
    case Kind::CharPtr:
    case Kind::ConstCharPtr:
        return compareTexts(getAsString(DEFAULT_STRING), other.getAsString(DEFAULT_STRING));
    default:
        if (model_value_detail::isIntegerKind(k))
            return compareOrdered(getInt64(0), other.getInt64(0));
        return 0;
    }
}

std::int32_t ModelValue::compareAsDifferentTypes(const ModelValue& other) const
{
    const Kind mine = kind();
    const Kind theirs = other.kind();
    using namespace model_value_detail;
    if (isStringKind(mine) || isStringKind(theirs))
        return compareTexts(getAsString(DEFAULT_STRING), other.getAsString(DEFAULT_STRING));
    if (isFloatKind(mine) || isFloatKind(theirs) || mine == Kind::Decimal || theirs == Kind::Decimal)
        return compareDoubles(getDouble(0), other.getDouble(0));
    if (mine == Kind::LongLong) {
        const std::int64_t value = as<long long>(raw());
        if (isUnsignedKind(theirs)) {
            if (value < 0)
                return -1;
            return compareOrdered(static_cast<std::uint64_t>(value), other.getUInt64(0));
        }
        return compareOrdered(value, other.getInt64(0));
    }
    if (mine == Kind::ULongLong) {
        const std::uint64_t value = as<unsigned long long>(raw());
        if (isUnsignedKind(theirs))
            return compareOrdered(value, other.getUInt64(0));
        const std::int64_t v = other.getInt64(0);
        if (v < 0)
            return 1;
        return compareOrdered(value, static_cast<std::uint64_t>(v));
    }
    return compareOrdered(getInt64(0), other.getInt64(0));
}

std::string to_string(const ModelValue& value)
{
    const std::string text = value.getAsString(std::string());
    const char* name = value.type().name();
    if (text.empty())
        return name;
    return fmt::format("{}({})", name, text);
}

} // namespace F2
