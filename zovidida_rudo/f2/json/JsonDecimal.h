#pragma once

// Decimal numbers in JSON: read from a string, an integer or a number; written as their
// decimal text, so amounts travel without binary rounding.

#include <string>

#include "f2/json/ErrorContext.h"
#include "f2/json/JsonValue.h"
#include "tallycalc/src/utils/BigDecimal.h"

namespace F2::json {

bool read_json_value(const JsonValue& value, tallyx::BigDecimal& target, ErrorContext* context);

template <typename Writer>
bool write_json_value(Writer& writer, const tallyx::BigDecimal& source, ErrorContext*)
{
    const std::string text = source.toString();
    writer.writeString(text.data(), text.size());
    return true;
}

} // namespace F2::json
