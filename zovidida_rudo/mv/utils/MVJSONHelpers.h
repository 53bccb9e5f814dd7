#pragma once

#include <string>

#include <rapidjson/document.h>

namespace F2 {

class MVJSONHelpers {
public:
    // Compact JSON text of the value: no spaces, no line breaks.
    static std::string toString(const rapidjson::Value& value);
};

} // namespace F2
