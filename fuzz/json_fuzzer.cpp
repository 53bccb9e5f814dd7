// JSON text reading, with a round trip as the oracle: text that reads cleanly is written,
// read again and must give the same value and the same text, in both written forms. The
// value is also replayed through the two incremental writers, which must agree with it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "f2/json/JsonConversions.h"
#include "f2/json/JsonSerialization.h"
#include "f2/json/JsonStreamWriter.h"
#include "f2/json/JsonValue.h"
#include "f2/json/JsonValueWriter.h"

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// NaN equals nothing, so values holding one compare by their text alone.
bool holdsNonFinite(const F2::json::JsonValue& value)
{
    switch (value.getType()) {
    case F2::json::ValueType::Number:
        return !std::isfinite(value.getNumber());
    case F2::json::ValueType::Object:
        for (const auto& member : value.getObject()) {
            if (holdsNonFinite(member.second))
                return true;
        }
        return false;
    case F2::json::ValueType::Array:
        for (const auto& element : value.getArray()) {
            if (holdsNonFinite(element))
                return true;
        }
        return false;
    default:
        return false;
    }
}

void roundTrip(const F2::json::JsonValue& value, bool pretty)
{
    const std::string text = F2::json::serializeJSONString(value, pretty);
    bool ok = false;
    std::string error;
    F2::json::JsonValue again = F2::json::deserializeJSON(text, &ok, &error);
    check(ok);
    check(F2::json::serializeJSONString(again, pretty) == text);
    if (!holdsNonFinite(value))
        check(again == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact-size copy, so a read one past the end is caught.
    auto buffer = std::make_unique<char[]>(size ? size : 1);
    std::memcpy(buffer.get(), data, size);

    bool ok = false;
    std::string error;
    F2::json::JsonValue value = F2::json::deserializeJSON(std::string_view(buffer.get(), size), &ok, &error);
    if (!ok) {
        check(size == 0 || !error.empty());
        return 0;
    }
    roundTrip(value, false);
    roundTrip(value, true);

    F2::json::ErrorContext context;
    F2::json::JsonValueWriter valueWriter;
    check(F2::json::write_json_value(valueWriter, value, &context));
    check(valueWriter.looksLikeValidJSON());
    const F2::json::JsonValue rebuilt = valueWriter.takeResult();
    check(F2::json::serializeJSONString(rebuilt) == F2::json::serializeJSONString(value));

    // The streaming writer has no form for NaN and the infinities.
    if (!holdsNonFinite(value)) {
        check(rebuilt == value);
        F2::json::StringOutputStream stream;
        {
            F2::json::JsonStreamWriter streamWriter(&stream);
            F2::json::write_json_value(streamWriter, value, &context);
            check(!streamWriter.failed());
        }
        check(stream.getString() == F2::json::serializeJSONString(value));
    }
    return 0;
}
