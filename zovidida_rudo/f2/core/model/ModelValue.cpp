#include "f2/core/model/ModelValue.h"

namespace F2 {

std::int32_t ModelValue::getInt32(std::int32_t defaultValue) const
{
    std::int64_t value = 0;
    bool fromFloat = false;
    if (!m_ops || !m_ops->toInt64(m_ops->address(*this), value, fromFloat))
        return defaultValue;
    if (fromFloat && (value < INT32_MIN || value > INT32_MAX))
        return defaultValue;
    // 64-bit integers keep their low 32 bits; that is how callers have always read them.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

std::int64_t ModelValue::getInt64(std::int64_t defaultValue) const
{
    std::int64_t value = 0;
    bool fromFloat = false;
    if (!m_ops || !m_ops->toInt64(m_ops->address(*this), value, fromFloat))
        return defaultValue;
    return value;
}

double ModelValue::getDouble(double defaultValue) const
{
    double value = 0;
    if (!m_ops || !m_ops->toDouble(m_ops->address(*this), value))
        return defaultValue;
    return value;
}

std::string ModelValue::getAsString(const std::string& defaultValue) const
{
    std::string value;
    if (!m_ops || !m_ops->toString(m_ops->address(*this), value))
        return defaultValue;
    return value;
}

bool ModelValue::getTimeSinceEpoch(std::chrono::nanoseconds& out) const
{
    return m_ops && m_ops->toTimeSinceEpoch(m_ops->address(*this), out);
}

} // namespace F2
