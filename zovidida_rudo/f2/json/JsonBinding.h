#pragma once

// Everything a record needs to travel as JSON: contexts, conversions, binders and the
// one-call entry point from text.

#include <string>

#include "f2/json/ErrorContext.h"
#include "f2/json/JsonBinders.h"
#include "f2/json/JsonConversions.h"
#include "f2/json/JsonDecimal.h"
#include "f2/json/JsonSerialization.h"
#include "f2/json/JsonStreamWriter.h"
#include "f2/json/JsonValueWriter.h"

namespace F2::json {

// Parses the text and reads it into target; on failure the parse or binding message goes
// to *error when given.
template <typename T>
bool deserialize(T& target, const std::string& json, std::string* error = nullptr)
{
    bool ok = false;
    JsonValue value = deserializeJSON(json, &ok, error);
    if (!ok)
        return false;
    ErrorContext context;
    if (read_json_value(value, target, &context))
        return true;
    if (error)
        *error = context.message;
    return false;
}

} // namespace F2::json
