#include "f2/json/JsonDecimal.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace F2::json {

bool read_json_value(const JsonValue& value, tallyx::BigDecimal& target, ErrorContext*)
{
    switch (value.getType()) {
    case ValueType::String:
        target = tallyx::BigDecimal(std::string_view(value.getStringReference()));
        return true;
    case ValueType::Integer:
        target = tallyx::BigDecimal(value.getInteger());
        return true;
    case ValueType::UnsignedInteger: {
        // Above 2^63 - 1 the signed reading would turn an amount negative; take the digits.
        const unsigned long long number = value.getUnsignedInteger();
        if (number <= static_cast<unsigned long long>(INT64_MAX))
            target = tallyx::BigDecimal(static_cast<long long>(number));
        else
            target = tallyx::BigDecimal(std::string_view(std::to_string(number)));
        return true;
    }
    case ValueType::Number:
        target = tallyx::BigDecimal(value.getNumber(), 16, tallyx::BigDecimal::Round);
        return true;
    default:
        return false;
    }
}

} // namespace F2::json
